// The real files behind the high-score table's file seam, with POSIX calls.
#include "scores/file_layer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace plimbo {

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
    int fd = -1;
    do {
        fd = ::open(PathOf(name).c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    Descriptor = fd;
    return 0;
}

int PosixFileLayer::OpenForReading(std::string_view name) {
    return Open(name, O_RDONLY);
}

int PosixFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (Descriptor < 0) return EBADF;
    ssize_t got = -1;
    do {
        got = ::read(Descriptor, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return errno;
    count = static_cast<std::size_t>(got);
    return 0;
}

int PosixFileLayer::CreateForWriting(std::string_view name) {
    return Open(name, O_WRONLY | O_CREAT | O_TRUNC);
}

int PosixFileLayer::Write(std::string_view bytes) {
    if (Descriptor < 0) return EBADF;
    while (!bytes.empty()) {
        const ssize_t put = ::write(Descriptor, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

int PosixFileLayer::Flush() {
    if (Descriptor < 0) return EBADF;
    int result = -1;
    do {
        result = ::fsync(Descriptor);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? errno : 0;
}

int PosixFileLayer::Close() {
    if (Descriptor < 0) return 0;
    // The descriptor is gone after close() even when it reports an error.
    const int result = ::close(std::exchange(Descriptor, -1));
    return result < 0 ? errno : 0;
}

int PosixFileLayer::Rename(std::string_view from, std::string_view to) {
    return std::rename(PathOf(from).c_str(), PathOf(to).c_str()) < 0 ? errno : 0;
}

}  // namespace plimbo
