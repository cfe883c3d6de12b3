/*
 * Checks which session bus address SessionBusToName gives for made-up environments, handed over as
 * a lookup function so that the process's own variables play no part.
 */
#include "platform/session_bus.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace plimbo::platform {
namespace {

TEST(SessionBus, NamedOnlyWhereTheSearchForOneCouldOnlyFail) {
    struct Case {
        std::map<std::string, std::string> environment;
        bool launcherInstalled;
        // Empty where no address is to be named: one is already set, or the launcher is installed.
        std::optional<std::string> named;
    };
    const Case cases[] = {
        {{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/7/bus"}}, false, std::nullopt},
        {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, true, std::nullopt},
        {{{"XDG_RUNTIME_DIR", "/run/user/7"}}, false, "unix:path=/run/user/7/bus"},
        {{}, false, "unix:path=/run/user/1000/bus"},
        {{{"XDG_RUNTIME_DIR", ""}}, false, "unix:path=/run/user/1000/bus"},
        // An odd folder cannot add keys or addresses of its own.
        {{{"XDG_RUNTIME_DIR", "/tmp/a b,guid=1;tcp:host=x%"}},
         false,
         "unix:path=/tmp/a%20b%2cguid%3d1%3btcp%3ahost%3dx%25/bus"},
    };
    for (const Case& c : cases) {
        // An unset variable gives null but an empty one gives "", so the row with an empty
        // XDG_RUNTIME_DIR tests a case of its own.
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it != c.environment.end() ? it->second.c_str() : nullptr;
        };
        // The 1000 shows up only in the fallback, /run/user/1000/bus; the 7 comes from
        // XDG_RUNTIME_DIR.
        EXPECT_EQ(SessionBusToName(getenv, c.launcherInstalled, 1000), c.named)
            << (c.named ? *c.named : "none");
    }
}

}  // namespace
}  // namespace plimbo::platform
