// The file operations the high-score table needs, behind a seam so that tests can
// make any step fail.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace plimbo {

// Not an errno: the name is a pipe, a device or a socket, which is never read.
inline constexpr int kNotRegularFile = -1;

// The platform's text for an error of the file layer: strerror's, or "Not a regular file".
std::string FileErrorText(int error);

// Every operation returns 0 when it worked, else the errno it failed with (or
// kNotRegularFile). A layer holds at most one open file at a time: the one last opened or
// created.
class TFileLayer {
  public:
    virtual ~TFileLayer() = default;

    // Opens the file name for reading, following a link. Only a regular file opens: a
    // folder fails with EISDIR, a pipe, device or socket with kNotRegularFile, and neither
    // waits for a writer nor is read.
    virtual int OpenForReading(std::string_view name) = 0;
    // Reads up to buffer.size() bytes of the open file; count 0 means end of file.
    virtual int Read(std::span<char> buffer, std::size_t& count) = 0;
    // Takes the name out of the folder; a link goes, never what it points to. ENOENT when
    // there is no such name.
    virtual int Remove(std::string_view name) = 0;
    // Makes a new file of that name and opens it for writing. Fails with EEXIST when the
    // name is taken, by a link too: nothing is ever written through a link.
    virtual int CreateNew(std::string_view name) = 0;
    // Writes all of bytes to the open file.
    virtual int Write(std::string_view bytes) = 0;
    // Brings what has been written to the open file onto the disk (fsync).
    virtual int Flush() = 0;
    // Closes the open file; the file is closed afterwards even when this fails.
    virtual int Close() = 0;
    // Gives the file from the name to, replacing a file of that name in one step.
    virtual int Rename(std::string_view from, std::string_view to) = 0;
    // Brings the folder's names onto the disk, so that a rename outlasts a power cut.
    virtual int SyncFolder() = 0;
};

// The real files, with POSIX calls. Names are taken inside the folder given at
// construction; the default is the working folder.
class TPosixFileLayer final : public TFileLayer {
  public:
    explicit TPosixFileLayer(std::filesystem::path folder = {});
    ~TPosixFileLayer() override;
    TPosixFileLayer(const TPosixFileLayer&) = delete;
    TPosixFileLayer& operator=(const TPosixFileLayer&) = delete;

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
    std::string PathOf(std::string_view name) const;
    int Open(std::string_view name, int flags);

    std::filesystem::path folder_;
    int descriptor_ = -1;
};

}  // namespace plimbo
