// The file operations the high-score table needs, behind a seam so that tests can
// make any step fail.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace plimbo {

// Every operation returns 0 when it worked, else the errno it failed with.
// A layer holds at most one open file at a time: the one last opened or created.
class FileLayer {
  public:
    virtual ~FileLayer() = default;

    // Opens the file name for reading.
    virtual int OpenForReading(std::string_view name) = 0;
    // Reads up to buffer.size() bytes of the open file; count 0 means end of file.
    virtual int Read(std::span<char> buffer, std::size_t& count) = 0;
    // Creates the file name for writing; an existing file of that name is emptied.
    virtual int CreateForWriting(std::string_view name) = 0;
    // Writes all of bytes to the open file.
    virtual int Write(std::string_view bytes) = 0;
    // Brings what has been written to the open file onto the disk (fsync).
    virtual int Flush() = 0;
    // Closes the open file; the file is closed afterwards even when this fails.
    virtual int Close() = 0;
    // Gives the file from the name to, replacing a file of that name in one step.
    virtual int Rename(std::string_view from, std::string_view to) = 0;
};

// The real files, with POSIX calls. Names are taken inside the folder given at
// construction; the default is the working folder.
class PosixFileLayer final : public FileLayer {
  public:
    explicit PosixFileLayer(std::filesystem::path folder = {});
    ~PosixFileLayer() override;
    PosixFileLayer(const PosixFileLayer&) = delete;
    PosixFileLayer& operator=(const PosixFileLayer&) = delete;

    int OpenForReading(std::string_view name) override;
    int Read(std::span<char> buffer, std::size_t& count) override;
    int CreateForWriting(std::string_view name) override;
    int Write(std::string_view bytes) override;
    int Flush() override;
    int Close() override;
    int Rename(std::string_view from, std::string_view to) override;

  private:
    std::string PathOf(std::string_view name) const;
    int Open(std::string_view name, int flags);

    std::filesystem::path Folder;
    int Descriptor = -1;
};

}  // namespace plimbo
