// Files held in memory behind the file seam, for tests and fuzzing: any step can be
// made to fail with a chosen errno.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scores/file_layer.h"

namespace plimbo {

// The steps of the file seam, one per operation.
enum class TFileStep {
    OpenForReading,
    Read,
    Remove,
    CreateNew,
    Write,
    Flush,
    Close,
    Rename,
    SyncFolder
};

class TMemoryFileLayer final : public TFileLayer {
  public:
    // File contents by name, names that are folders, and names that are neither files
    // nor folders (pipes, devices, sockets).
    std::map<std::string, std::string, std::less<>> Files;
    std::set<std::string, std::less<>> Folders;
    std::set<std::string, std::less<>> Specials;
    // Each read hands out at most this many bytes (small values split line ends).
    std::size_t ReadChunk = 65536;
    // Every operation in order, e.g. "create highscr.$$$", "write", "rename a b".
    std::vector<std::string> Log;

    // From its (skip + 1)-th call on, step fails with error. A failing write first
    // stores half of its bytes, like a disk that fills up part way.
    void FailAt(TFileStep step, int error, int skip = 0);
    // Bytes handed out by Read since construction.
    std::size_t BytesRead() const { return totalRead_; }

    int OpenForReading(std::string_view name) override;
    int Read(std::span<char> buffer, std::size_t& count) override;
    int Remove(std::string_view name) override;
    int CreateNew(std::string_view name) override;
    int Write(std::string_view bytes) override;
    int Flush() override;
    int Close() override;
    int Rename(std::string_view from, std::string_view to) override;
    int SyncFolder() override;

  private:
    // The errno the current call of step must fail with, or 0.
    int Failure(TFileStep step);
    bool Taken(std::string_view name) const;

    struct TFault {
        TFileStep Step;
        int Error;
        int Skip;
    };
    std::optional<TFault> fault_;
    std::optional<std::string> openName_;
    std::size_t position_ = 0;
    std::size_t totalRead_ = 0;
};

}  // namespace plimbo
