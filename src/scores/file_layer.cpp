// The real files behind the high-score table's file seam, with POSIX calls.
#include "scores/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plimbo {

namespace {

// Retries a call that a signal broke off; returns its result, with errno set when negative.
template <class Call>
auto Retried(Call&& call) {
    // The type follows the call, so that an int from open and an ssize_t from read or write both
    // pass through unchanged.
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string FileErrorText(int error) {
    // This value is no errno and must be caught before strerror sees it.
    if (error == kNotRegularFile) return "Not a regular file";
    return std::strerror(error);
}

TPosixFileLayer::TPosixFileLayer(std::filesystem::path folder) : folder_(std::move(folder)) {}

TPosixFileLayer::~TPosixFileLayer() {
    // A close error is lost here; a caller that needs it calls Close first, as the save does.
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::string TPosixFileLayer::PathOf(std::string_view name) const {
    if (folder_.empty()) return std::string(name);
    return (folder_ / std::filesystem::path(std::string(name))).string();
}

int TPosixFileLayer::Open(std::string_view name, int flags) {
    // Closing first keeps to one open file. If the open then fails, descriptor_ stays -1 and later
    // reads and writes return EBADF.
    Close();
    const std::string path = PathOf(name);
    const int fd = Retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); });
    if (fd < 0) return errno;
    descriptor_ = fd;
    return 0;
}

int TPosixFileLayer::OpenForReading(std::string_view name) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    if (const int error = Open(name, O_RDONLY | O_NONBLOCK)) return error;
    struct stat status {};
    int error = 0;
    // Asks about the open descriptor, not the name, so the answer holds for the very file that
    // Read will use.
    if (::fstat(descriptor_, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = kNotRegularFile;
    }
    // The error was saved beforehand, since closing may change errno. A refused file does not stay
    // open.
    if (error != 0) Close();
    return error;
}

int TPosixFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (descriptor_ < 0) return EBADF;
    // One read may bring fewer bytes than the buffer holds; only a count of 0 means the end, so
    // callers keep reading until then.
    const ssize_t got = Retried([&] { return ::read(descriptor_, buffer.data(), buffer.size()); });
    if (got < 0) return errno;
    count = static_cast<std::size_t>(got);
    return 0;
}

int TPosixFileLayer::Remove(std::string_view name) {
    return ::unlink(PathOf(name).c_str()) < 0 ? errno : 0;
}

int TPosixFileLayer::CreateNew(std::string_view name) {
    // The name must be free, which is why SaveHighScoreFile calls Remove before this.
    return Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

int TPosixFileLayer::Write(std::string_view bytes) {
    if (descriptor_ < 0) return EBADF;
    // write may take only part: if 6 of 10 bytes go, the next round offers the other 4. Empty
    // input succeeds without a call.
    while (!bytes.empty()) {
        const ssize_t put =
            Retried([&] { return ::write(descriptor_, bytes.data(), bytes.size()); });
        if (put < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

int TPosixFileLayer::Flush() {
    if (descriptor_ < 0) return EBADF;
    return Retried([&] { return ::fsync(descriptor_); }) < 0 ? errno : 0;
}

int TPosixFileLayer::Close() {
    // Nothing open counts as success, so Open can call this every time.
    if (descriptor_ < 0) return 0;
    // The descriptor is gone after close() even when it reports an error.
    const int result = ::close(std::exchange(descriptor_, -1));
    return result < 0 ? errno : 0;
}

int TPosixFileLayer::Rename(std::string_view from, std::string_view to) {
    return ::rename(PathOf(from).c_str(), PathOf(to).c_str()) < 0 ? errno : 0;
}

int TPosixFileLayer::SyncFolder() {
    const std::string path = folder_.empty() ? std::string(".") : folder_.string();
    // Uses a descriptor of its own, so a file held in descriptor_ stays open.
    const int fd =
        Retried([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    // The error is taken before the close below, which could overwrite errno.
    const int error = Retried([&] { return ::fsync(fd); }) < 0 ? errno : 0;
    ::close(fd);
    return error;
}

}  // namespace plimbo
