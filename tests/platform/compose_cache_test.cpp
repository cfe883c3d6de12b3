/*
 * Tests the choice of a cache path apart from the making of its folder. The choice takes its
 * environment lookup, folder test and user id as arguments, so a table of cases drives it without
 * reading the real environment or disk. The making works on real folders in a temporary tree named
 * after the process id, where later steps reuse what earlier ones left.
 */
#include "platform/compose_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace plimbo::platform {
namespace {

TEST(ComposeCache, NamedOnlyWhereXlibWouldKeepNoneOfItsOwn) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::set<std::string> folders;
        unsigned uid;
        // nullopt when no path is to be named.
        std::optional<std::string> named;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ann"}}, {}, 1000, "/home/ann/.cache/plimbo/compose"},
        {{{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "/fast/ann"}},
         {},
         1000,
         "/fast/ann/plimbo/compose"},
        // The user's own choices stand.
        {{{"HOME", "/home/ann"}, {"XCOMPOSECACHE", "/home/ann/xc"}}, {}, 1000, std::nullopt},
        {{{"HOME", "/home/ann"}}, {"/home/ann/.compose-cache"}, 1000, std::nullopt},
        // Empty is as unset to Xlib; a relative cache folder is not one by the XDG rules.
        {{{"HOME", "/home/ann"}, {"XCOMPOSECACHE", ""}, {"XDG_CACHE_HOME", "cache"}},
         {},
         1000,
         "/home/ann/.cache/plimbo/compose"},
        {{}, {}, 1000, std::nullopt},
        {{{"HOME", "."}}, {}, 1000, std::nullopt},
        // Xlib keeps no cache for root, so none is made.
        {{{"HOME", "/root"}}, {}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // A missing name gives null and an empty value gives "", so the cases can tell unset from
        // empty. The pointer is into the case's own map, which outlives the call.
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it != c.environment.end() ? it->second.c_str() : nullptr;
        };
        const auto isFolder = [&](const std::string& path) { return c.folders.contains(path); };
        EXPECT_EQ(ComposeCacheToName(getenv, isFolder, c.uid), c.named)
            << (c.named ? *c.named : "none");
    }
}

TEST(ComposeCache, TheFolderIsMadeForTheUserAloneAndNeverThroughALink) {
    namespace fs = std::filesystem;
    const fs::path top = fs::temp_directory_path() / ("plimbo-compose-" + std::to_string(getpid()));
    fs::remove_all(top);
    fs::create_directory(top);
    // New files belong to the effective user, so this id matches the owner of all that is made
    // below.
    const unsigned uid = geteuid();

    // None of the three levels exists yet, so one call has to make them all.
    const fs::path made = top / "cache/plimbo/compose";
    ASSERT_TRUE(MakeComposeCacheFolder(made.string(), uid));
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((top / "cache").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(MakeComposeCacheFolder(made.string(), uid)) << "a folder made before";

    fs::create_directory(top / "elsewhere");
    // A check that followed the link would find a real folder of the same user.
    fs::create_directory_symlink(top / "elsewhere", top / "linked");
    EXPECT_FALSE(MakeComposeCacheFolder((top / "linked").string(), uid));
    std::ofstream(top / "file") << "not a folder";
    EXPECT_FALSE(MakeComposeCacheFolder((top / "file").string(), uid));
    EXPECT_FALSE(MakeComposeCacheFolder((top / "file/compose").string(), uid));
    // The folder's owner stays the same; asking for the next id makes it a stranger's without
    // needing root.
    EXPECT_FALSE(MakeComposeCacheFolder(made.string(), uid + 1)) << "someone else's";

    // Xlib would wait for ever to read a cache that is a pipe.
    std::ofstream(made / "cache") << "a cache";
    // An ordinary file inside is accepted, so the refusal after mkfifo comes from the pipe.
    EXPECT_TRUE(MakeComposeCacheFolder(made.string(), uid));
    ASSERT_EQ(mkfifo((made / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(MakeComposeCacheFolder(made.string(), uid));
    fs::remove_all(top);
}

}  // namespace
}  // namespace plimbo::platform
