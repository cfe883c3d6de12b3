// Files held in memory behind the file seam, for tests and fuzzing.
#include "scores/memory_file_layer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plimbo {

// Holds one fault at a time; a second call replaces the first. With skip 2, two calls of that step
// pass, and the third and all later ones fail, because the fault is not cleared once it strikes.
void MemoryFileLayer::FailAt(TFileStep step, int error, int skip) {
    Fault = TFault{step, error, skip};
}

int MemoryFileLayer::Failure(TFileStep step) {
    if (!Fault || Fault->Step != step) return 0;
    if (Fault->Skip > 0) {
        --Fault->Skip;
        return 0;
    }
    return Fault->Error;
}

int MemoryFileLayer::OpenForReading(std::string_view name) {
    // Logged before the fault check, so the log shows failed attempts too.
    Log.push_back("open " + std::string(name));
    // Whatever was open is let go first, so a failed open leaves no file open.
    OpenName.reset();
    if (const int error = Failure(TFileStep::fsOpenForReading)) return error;
    // Like POSIX, a folder opens for reading and fails at the first read.
    if (!Files.contains(name) && !Folders.contains(name)) return ENOENT;
    OpenName = std::string(name);
    Position = 0;
    return 0;
}

int MemoryFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (const int error = Failure(TFileStep::fsRead)) return error;
    if (!OpenName) return EBADF;
    if (Folders.contains(*OpenName)) return EISDIR;
    // Looked up by name on each read, so a file renamed away while open gives EBADF.
    const auto file = Files.find(*OpenName);
    if (file == Files.end()) return EBADF;
    const std::string& data = file->second;
    if (Position >= data.size()) return 0;
    // ReadChunk forces short reads: with a chunk of 4 and a larger buffer, 10 bytes arrive as 4, 4
    // and 2, then count 0.
    count = std::min({buffer.size(), ReadChunk, data.size() - Position});
    std::memcpy(buffer.data(), data.data() + Position, count);
    Position += count;
    TotalRead += count;
    return 0;
}

int MemoryFileLayer::CreateForWriting(std::string_view name) {
    Log.push_back("create " + std::string(name));
    OpenName.reset();
    if (const int error = Failure(TFileStep::fsCreateForWriting)) return error;
    if (Folders.contains(name)) return EISDIR;
    // Creates the entry or empties the one already there.
    Files[std::string(name)].clear();
    OpenName = std::string(name);
    return 0;
}

int MemoryFileLayer::Write(std::string_view bytes) {
    Log.push_back("write");
    if (!OpenName) return EBADF;
    std::string& data = Files[*OpenName];
    if (const int error = Failure(TFileStep::fsWrite)) {
        // A failing write still leaves the first half behind, as a full disk might: of 7 bytes, 3
        // are kept.
        data += bytes.substr(0, bytes.size() / 2);
        return error;
    }
    data += bytes;
    return 0;
}

int MemoryFileLayer::Flush() {
    Log.push_back("flush");
    if (const int error = Failure(TFileStep::fsFlush)) return error;
    return OpenName ? 0 : EBADF;
}

int MemoryFileLayer::Close() {
    Log.push_back("close");
    // Comes before the fault check, so the file is closed even when the step is made to fail.
    OpenName.reset();
    return Failure(TFileStep::fsClose);
}

int MemoryFileLayer::Rename(std::string_view from, std::string_view to) {
    Log.push_back("rename " + std::string(from) + " " + std::string(to));
    if (const int error = Failure(TFileStep::fsRename)) return error;
    const auto source = Files.find(from);
    if (source == Files.end()) return ENOENT;
    if (Folders.contains(to)) return EISDIR;
    // The contents are moved out before erase destroys their entry. Storing them afterwards
    // replaces any file named to, and also works when both names are the same.
    std::string data = std::move(source->second);
    Files.erase(source);
    Files[std::string(to)] = std::move(data);
    return 0;
}

}  // namespace plimbo
