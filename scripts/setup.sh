# Shared by play.sh and test.sh: installs the Debian packages that are missing.
# Usage: source scripts/setup.sh; plimbo_install_packages PACKAGE...

plimbo_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# What the game and its Debian packages need to build: debian/control's Build-Depends, the one
# list (the README installs it with apt-get build-dep), with what every Debian build has
# (build-essential) and debhelper for its debhelper-compat.
plimbo_build_depends() {
    sed -n '/^Build-Depends:/,/^[^ #]/{/^Build-Depends:/{s/^Build-Depends://;p;};/^ /p;}' \
        "$(dirname "${BASH_SOURCE[0]}")/../debian/control" |
        tr ',' '\n' | sed 's/[([|].*//; s/ //g; s/^debhelper-compat$/debhelper/; /^$/d'
}
mapfile -t PLIMBO_PACKAGE_BUILD_PACKAGES < <(echo build-essential; plimbo_build_depends)
# What ./play.sh builds besides: the tests and the benchmarks.
PLIMBO_BUILD_PACKAGES=("${PLIMBO_PACKAGE_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev
    libbenchmark-dev)
# What the tests need besides: a virtual X display to drive the real window, the fuzzers'
# compiler and the formatter.
PLIMBO_TEST_PACKAGES=(xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev
    clang-format)
# The window under a window manager, with a session bus to watch the screensaver calls.
PLIMBO_TEST_PACKAGES+=(openbox x11-utils dbus-daemon dbus-bin)
# The window under a Wayland compositor, headless (sway), and its screenshots (grim).
PLIMBO_TEST_PACKAGES+=(sway grim)
# A key of its own for a letter the keyboard lacks, before a test types it (xmodmap).
PLIMBO_TEST_PACKAGES+=(x11-xserver-utils)
# The library written through a mapping while the game plays from it.
PLIMBO_TEST_PACKAGES+=(python3)
# The benchmarks' watcher of the screen: XDamage, MIT-SHM (Xext) and XTest.
PLIMBO_TEST_PACKAGES+=(libxdamage-dev libxext-dev libxtst-dev)
# The kerning test's oracle, HarfBuzz: linked into that test alone, never into the game.
PLIMBO_TEST_PACKAGES+=(libharfbuzz-dev)
# A real sound server for the sound's window test and benchmark, with its recorder.
PLIMBO_TEST_PACKAGES+=(pulseaudio pulseaudio-utils)
# The Debian packages' checkers, a manual page reader to render theirs, and a reader of the
# copyright format.
PLIMBO_TEST_PACKAGES+=(lintian desktop-file-utils appstream man-db python3-debian)
