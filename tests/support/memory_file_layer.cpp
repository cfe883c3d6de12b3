// Files held in memory behind the file seam, for tests and fuzzing.
#include "support/memory_file_layer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plimbo {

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

bool MemoryFileLayer::Taken(std::string_view name) const {
    return Files.contains(name) || Folders.contains(name) || Specials.contains(name);
}

int MemoryFileLayer::OpenForReading(std::string_view name) {
    Log.push_back("open " + std::string(name));
    OpenName.reset();
    if (const int error = Failure(TFileStep::fsOpenForReading)) return error;
    // Like the real layer after its fstat: only a regular file opens.
    if (Folders.contains(name)) return EISDIR;
    if (Specials.contains(name)) return kNotRegularFile;
    if (!Files.contains(name)) return ENOENT;
    OpenName = std::string(name);
    Position = 0;
    return 0;
}

int MemoryFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (const int error = Failure(TFileStep::fsRead)) return error;
    if (!OpenName) return EBADF;
    const auto file = Files.find(*OpenName);
    if (file == Files.end()) return EBADF;
    const std::string& data = file->second;
    if (Position >= data.size()) return 0;
    count = std::min({buffer.size(), ReadChunk, data.size() - Position});
    std::memcpy(buffer.data(), data.data() + Position, count);
    Position += count;
    TotalRead += count;
    return 0;
}

int MemoryFileLayer::Remove(std::string_view name) {
    Log.push_back("remove " + std::string(name));
    if (const int error = Failure(TFileStep::fsRemove)) return error;
    if (Folders.contains(name)) return EISDIR;  // unlink never removes a folder
    if (const auto file = Files.find(name); file != Files.end()) {
        Files.erase(file);
        return 0;
    }
    if (const auto special = Specials.find(name); special != Specials.end()) {
        Specials.erase(special);
        return 0;
    }
    return ENOENT;
}

int MemoryFileLayer::CreateNew(std::string_view name) {
    Log.push_back("create " + std::string(name));
    OpenName.reset();
    if (const int error = Failure(TFileStep::fsCreateNew)) return error;
    if (Taken(name)) return EEXIST;
    Files[std::string(name)].clear();
    OpenName = std::string(name);
    return 0;
}

int MemoryFileLayer::Write(std::string_view bytes) {
    Log.push_back("write");
    if (!OpenName) return EBADF;
    std::string& data = Files[*OpenName];
    if (const int error = Failure(TFileStep::fsWrite)) {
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
    OpenName.reset();
    return Failure(TFileStep::fsClose);
}

int MemoryFileLayer::Rename(std::string_view from, std::string_view to) {
    Log.push_back("rename " + std::string(from) + " " + std::string(to));
    if (const int error = Failure(TFileStep::fsRename)) return error;
    const auto source = Files.find(from);
    if (source == Files.end()) return ENOENT;
    if (Folders.contains(to)) return EISDIR;
    std::string data = std::move(source->second);
    Files.erase(source);
    // Whatever had the name, a pipe too, is replaced.
    if (const auto special = Specials.find(to); special != Specials.end()) Specials.erase(special);
    Files[std::string(to)] = std::move(data);
    return 0;
}

int MemoryFileLayer::SyncFolder() {
    Log.push_back("sync folder");
    return Failure(TFileStep::fsSyncFolder);
}

}  // namespace plimbo
