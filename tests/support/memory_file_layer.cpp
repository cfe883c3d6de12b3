// Files held in memory behind the file seam, for tests and fuzzing.
#include "support/memory_file_layer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plimbo {

// Holds one fault at a time: a new call replaces the earlier one, along with what was left of its
// skip count.
void TMemoryFileLayer::FailAt(TFileStep step, int error, int skip) {
    fault_ = TFault{step, error, skip};
}

// Each call for the chosen step uses up one skip, so an operation must ask just once. With skip 2,
// the first two calls return 0 and the third and all later ones return the error.
int TMemoryFileLayer::Failure(TFileStep step) {
    if (!fault_ || fault_->Step != step) return 0;
    if (fault_->Skip > 0) {
        --fault_->Skip;
        return 0;
    }
    return fault_->Error;
}

bool TMemoryFileLayer::Taken(std::string_view name) const {
    return Files.contains(name) || Folders.contains(name) || Specials.contains(name);
}

int TMemoryFileLayer::OpenForReading(std::string_view name) {
    Log.push_back("open " + std::string(name));
    // Dropped before anything can fail, so after a refused open a Read gives EBADF instead of
    // carrying on with the previous file.
    openName_.reset();
    if (const int error = Failure(TFileStep::OpenForReading)) return error;
    // Like the real layer after its fstat: only a regular file opens.
    if (Folders.contains(name)) return EISDIR;
    if (Specials.contains(name)) return kNotRegularFile;
    if (!Files.contains(name)) return ENOENT;
    openName_ = std::string(name);
    position_ = 0;
    return 0;
}

// The end of the file is success with a count of 0. Reads leave no entry in Log.
int TMemoryFileLayer::Read(std::span<char> buffer, std::size_t& count) {
    count = 0;
    if (const int error = Failure(TFileStep::Read)) return error;
    if (!openName_) return EBADF;
    const auto file = Files.find(*openName_);
    // The file is looked up by name on each read, so one removed or renamed since it was opened
    // gives EBADF.
    if (file == Files.end()) return EBADF;
    const std::string& data = file->second;
    // Also keeps the subtraction below from wrapping if the contents have become shorter than the
    // position.
    if (position_ >= data.size()) return 0;
    // With ReadChunk 4 and a large buffer, a file of 10 bytes arrives as 4, 4 and 2, then 0.
    count = std::min({buffer.size(), ReadChunk, data.size() - position_});
    std::memcpy(buffer.data(), data.data() + position_, count);
    position_ += count;
    totalRead_ += count;
    return 0;
}

int TMemoryFileLayer::Remove(std::string_view name) {
    Log.push_back("remove " + std::string(name));
    if (const int error = Failure(TFileStep::Remove)) return error;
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

int TMemoryFileLayer::CreateNew(std::string_view name) {
    Log.push_back("create " + std::string(name));
    openName_.reset();
    if (const int error = Failure(TFileStep::CreateNew)) return error;
    // A name in use is refused whatever holds it, so existing contents are not overwritten.
    if (Taken(name)) return EEXIST;
    // The empty file exists from here on, even if no write follows.
    Files[std::string(name)].clear();
    openName_ = std::string(name);
    return 0;
}

int TMemoryFileLayer::Write(std::string_view bytes) {
    Log.push_back("write");
    if (!openName_) return EBADF;
    std::string& data = Files[*openName_];
    if (const int error = Failure(TFileStep::Write)) {
        // Rounded down: a failing write of 5 bytes leaves 2 behind.
        data += bytes.substr(0, bytes.size() / 2);
        return error;
    }
    data += bytes;
    return 0;
}

int TMemoryFileLayer::Flush() {
    Log.push_back("flush");
    if (const int error = Failure(TFileStep::Flush)) return error;
    return openName_ ? 0 : EBADF;
}

int TMemoryFileLayer::Close() {
    Log.push_back("close");
    // Closed even when the step is set to fail, so later writes give EBADF.
    openName_.reset();
    return Failure(TFileStep::Close);
}

int TMemoryFileLayer::Rename(std::string_view from, std::string_view to) {
    Log.push_back("rename " + std::string(from) + " " + std::string(to));
    if (const int error = Failure(TFileStep::Rename)) return error;
    const auto source = Files.find(from);
    if (source == Files.end()) return ENOENT;
    // Checked before anything moves, so a refused rename leaves both names as they were.
    if (Folders.contains(to)) return EISDIR;
    // The contents are taken out and the old entry erased before the new one is stored; in the
    // other order, renaming a file to its own name would delete it.
    std::string data = std::move(source->second);
    Files.erase(source);
    // Whatever had the name, a pipe too, is replaced.
    if (const auto special = Specials.find(to); special != Specials.end()) Specials.erase(special);
    Files[std::string(to)] = std::move(data);
    return 0;
}

int TMemoryFileLayer::SyncFolder() {
    // Changes no contents; the entry lets a test check when it came among the other steps.
    Log.push_back("sync folder");
    return Failure(TFileStep::SyncFolder);
}

}  // namespace plimbo
