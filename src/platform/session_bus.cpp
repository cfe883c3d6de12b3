/*
 * Works out a D-Bus address for the session bus and puts it in the environment when none is named
 * and no dbus-launch is found. SessionBusToName makes the decision from the values passed in,
 * while NameTheSessionBus gathers those from the process and applies the result.
 */
#include "platform/session_bus.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace plimbo::platform {

namespace {

// A value in a D-Bus address: bytes other than these are written as %XX.
std::string Escaped(std::string_view value) {
    // With letters and digits, the bytes D-Bus lets stand unescaped; a space becomes %20 and a
    // colon %3a.
    static constexpr std::string_view kPlain = "-_/.\\*";
    std::string escaped;
    for (const char c : value) {
        // Through unsigned char, or a byte above 127 could turn negative and print as more than
        // two hex digits. The buffer holds just the percent sign, two digits and the terminator.
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                  (byte >= 'a' && byte <= 'z');
        if (alphanumeric || kPlain.find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02x", byte);
            escaped += hex;
        }
    }
    return escaped;
}

bool Executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// D-Bus runs the launcher from its own folder or from the PATH.
bool LauncherInstalled() {
    if (Executable("/usr/bin/dbus-launch")) return true;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        // Without a further colon find returns npos, and the minimum makes the rest of the string
        // the last folder.
        const std::size_t end = std::min(folders.find(':'), folders.size());
        const std::string_view folder = folders.substr(0, end);
        if (!folder.empty() && Executable(std::string(folder) + "/dbus-launch")) return true;
        // Skips the colon too; the minimum keeps the last folder from removing more than is left.
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return false;
}

}  // namespace

std::optional<std::string> SessionBusToName(const std::function<const char*(const char*)>& getenv,
                                            bool launcherInstalled, unsigned uid) {
    // Only a null counts as unnamed: a variable set to an empty string is left alone.
    if (getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr || launcherInstalled) return std::nullopt;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    // An empty XDG_RUNTIME_DIR is treated as unset. User 1000 then gets
    // unix:path=/run/user/1000/bus.
    const std::string folder = runtime != nullptr && *runtime != '\0'
                                   ? std::string(runtime)
                                   : "/run/user/" + std::to_string(uid);
    return "unix:path=" + Escaped(folder + "/bus");
}

void NameTheSessionBus() {
    const auto address = SessionBusToName([](const char* name) { return std::getenv(name); },
                                          LauncherInstalled(), getuid());
    // The final 0 tells setenv not to replace a value that is already there.
    if (address) setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 0);
}

}  // namespace plimbo::platform
