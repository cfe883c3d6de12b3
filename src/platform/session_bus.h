// Where SDL's D-Bus support (the screensaver, input methods) finds the desktop's session bus.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace plimbo::platform {

// What the game sets DBUS_SESSION_BUS_ADDRESS to before SDL starts; nothing to leave it be.
// With no session bus named, D-Bus looks where one usually lives ($XDG_RUNTIME_DIR/bus) and
// then forks to run dbus-launch, which may start a bus for the display. Where no dbus-launch
// is installed that last step can only fail, after some 3 ms of start-up: the game then names
// the usual place alone, and D-Bus finds the same bus there, or none, at once. `getenv` reads
// the environment; `uid` stands in for the user's folder under /run/user.
std::optional<std::string> SessionBusToName(const std::function<const char*(const char*)>& getenv,
                                            bool launcherInstalled, unsigned uid);

// Sets it when there is one to set. Before any thread starts: the environment changes.
void NameTheSessionBus();

}  // namespace plimbo::platform
