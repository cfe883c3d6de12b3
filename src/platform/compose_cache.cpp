/*
 * Works out a folder path from the environment, makes the folder, checks what lies in it, and only
 * then calls setenv. The choice takes its environment reader and folder test as arguments, so it
 * can run on made-up ones; NameTheComposeCache passes the real ones. A refusal at any step leaves
 * the environment as it was.
 */
#include "platform/compose_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace plimbo::platform {

namespace {

// A folder the XDG rules allow: set, and absolute.
std::optional<std::string> Absolute(const char* folder) {
    if (folder == nullptr || folder[0] != '/') return std::nullopt;
    return std::string(folder);
}

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder, and first those it lies in where they are missing: the user's cache
// itself may be missing.
bool MakeFolder(const std::string& folder) {
    // EEXIST is also what a plain file or a link of that name gives; MakeComposeCacheFolder's
    // lstat sorts those out afterwards.
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
    const std::size_t slash = folder.rfind('/');
    if (errno != ENOENT || slash == 0 || slash == std::string::npos) return false;
    // With only /home/u there, /home/u/.cache/plimbo/compose climbs twice on ENOENT, makes .cache,
    // then plimbo and compose on the way back.
    return MakeFolder(folder.substr(0, slash)) &&
           (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

}  // namespace

std::optional<std::string> ComposeCacheToName(
    const std::function<const char*(const char*)>& getenv,
    const std::function<bool(const std::string&)>& isFolder, unsigned uid) {
    if (uid == 0) return std::nullopt;
    const char* named = getenv("XCOMPOSECACHE");
    if (named != nullptr && *named != '\0') return std::nullopt;
    const auto home = Absolute(getenv("HOME"));
    if (home && isFolder(*home + "/.compose-cache")) return std::nullopt;
    if (const auto cache = Absolute(getenv("XDG_CACHE_HOME"))) return *cache + "/plimbo/compose";
    if (home) return *home + "/.cache/plimbo/compose";
    return std::nullopt;
}

bool MakeComposeCacheFolder(const std::string& folder, unsigned uid) {
    if (!MakeFolder(folder)) return false;
    struct stat status {};
    // lstat, as stat would follow a link in the last place and report the folder behind it.
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != uid) {
        return false;
    }
    std::unique_ptr<DIR, CloseFolder> entries(opendir(folder.c_str()));
    if (!entries) return false;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Looked up within the open folder and without following links, so a link to a plain file
        // is refused too, as is a subfolder.
        if (fstatat(dirfd(entries.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            return false;
        }
    }
    return true;
}

void NameTheComposeCache() {
    const auto folder =
        ComposeCacheToName([](const char* name) { return std::getenv(name); }, IsFolder, geteuid());
    if (folder && MakeComposeCacheFolder(*folder, geteuid())) {
        setenv("XCOMPOSECACHE", folder->c_str(), 0);
    }
}

}  // namespace plimbo::platform
