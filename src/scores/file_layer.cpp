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
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

std::string FileErrorText(int error) {
    if (error == kNotRegularFile) return "Not a regular file";
    return std::strerror(error);
}

PosixFileLayer::PosixFileLayer(std::filesystem::path folder) : Folder(std::move(folder)) {}

PosixFileLayer::~PosixFileLayer() {
    if (Descriptor >= 0) ::close(Descriptor);
}

std::string PosixFileLayer::PathOf(std::string_view name) const {
    if (Folder.empty()) return std::string(name);
    return (Folder / std::filesystem::path(std::string(name))).string();
}

int PosixFileLayer::Open(std::string_view name, int flags) {
    Close();
    const std::string path = PathOf(name);
    const int fd = Retried([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); });
    if (fd < 0) return errno;
    Descriptor = fd;
    return 0;
}

int PosixFileLayer::OpenForReading(std::string_view name) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    if (const int error = Open(name, O_RDONLY | O_NONBLOCK)) return error;
    struct stat status {};
    int error = 0;
    if (::fstat(Descriptor, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = kNotRegularFile;
    }
    if (error != 0) Close();
    return error;
}

int PosixFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (Descriptor < 0) return EBADF;
    const ssize_t got = Retried([&] { return ::read(Descriptor, buffer.data(), buffer.size()); });
    if (got < 0) return errno;
    count = static_cast<std::size_t>(got);
    return 0;
}

int PosixFileLayer::Remove(std::string_view name) {
    return ::unlink(PathOf(name).c_str()) < 0 ? errno : 0;
}

int PosixFileLayer::CreateNew(std::string_view name) {
    return Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
}

int PosixFileLayer::Write(std::string_view bytes) {
    if (Descriptor < 0) return EBADF;
    while (!bytes.empty()) {
        const ssize_t put =
            Retried([&] { return ::write(Descriptor, bytes.data(), bytes.size()); });
        if (put < 0) return errno;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

int PosixFileLayer::Flush() {
    if (Descriptor < 0) return EBADF;
    return Retried([&] { return ::fsync(Descriptor); }) < 0 ? errno : 0;
}

int PosixFileLayer::Close() {
    if (Descriptor < 0) return 0;
    // The descriptor is gone after close() even when it reports an error.
    const int result = ::close(std::exchange(Descriptor, -1));
    return result < 0 ? errno : 0;
}

int PosixFileLayer::Rename(std::string_view from, std::string_view to) {
    return ::rename(PathOf(from).c_str(), PathOf(to).c_str()) < 0 ? errno : 0;
}

int PosixFileLayer::SyncFolder() {
    const std::string path = Folder.empty() ? std::string(".") : Folder.string();
    const int fd =
        Retried([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return errno;
    const int error = Retried([&] { return ::fsync(fd); }) < 0 ? errno : 0;
    ::close(fd);
    return error;
}

}  // namespace plimbo
