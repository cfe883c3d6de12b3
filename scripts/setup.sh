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

# What the game and its Debian packages need to build: the README's Install the game gives this
# list as one apt-get line, which tests/package/package_test.sh checks against it.
PLIMBO_PACKAGE_BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libfreetype-dev)
# The pictures: rendered from art/*.svg by rsvg-convert, the large ones brought to 256 colours
# by pngquant, read back with libspng and reduced to the screen's scale with pixman; the fonts
# that the game embeds and the artwork is set in.
PLIMBO_PACKAGE_BUILD_PACKAGES+=(librsvg2-bin pngquant libspng-dev libpixman-1-dev fonts-comic-neue
    fonts-kaushanscript fonts-liberation2)
# Xlib: which keys are held when the window gets the focus back; RandR: the screen's size
# before SDL has started.
PLIMBO_PACKAGE_BUILD_PACKAGES+=(libx11-dev libxrandr-dev)
# The sound library's makers: scores (abc2midi) played by a General MIDI SoundFont
# (fluidsynth, Fluid R3), loudness by EBU R128 (libebur128). Needed to build only.
PLIMBO_PACKAGE_BUILD_PACKAGES+=(abcmidi libfluidsynth-dev fluid-soundfont-gm libebur128-dev)
# The packages: Debian's build flags (dpkg-buildflags) and CPack's search for the libraries
# the program needs (dpkg-shlibdeps, file).
PLIMBO_PACKAGE_BUILD_PACKAGES+=(dpkg-dev file)
# What ./play.sh builds besides: the tests and the benchmarks.
PLIMBO_BUILD_PACKAGES=("${PLIMBO_PACKAGE_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev
    libbenchmark-dev)
# What the tests need besides: a virtual X display to drive the real window, the fuzzers'
# compiler and the formatter.
PLIMBO_TEST_PACKAGES=(xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev
    clang-format)
# The window under a window manager, with a session bus to watch the screensaver calls.
PLIMBO_TEST_PACKAGES+=(openbox x11-utils dbus-daemon dbus-bin)
# A key of its own for a letter the keyboard lacks, before a test types it (xmodmap).
PLIMBO_TEST_PACKAGES+=(x11-xserver-utils)
# The benchmarks' watcher of the screen: XDamage, MIT-SHM (Xext) and XTest.
PLIMBO_TEST_PACKAGES+=(libxdamage-dev libxext-dev libxtst-dev)
# The kerning test's oracle, HarfBuzz: linked into that test alone, never into the game.
PLIMBO_TEST_PACKAGES+=(libharfbuzz-dev)
# A real sound server for the sound's window test and benchmark, with its recorder.
PLIMBO_TEST_PACKAGES+=(pulseaudio pulseaudio-utils)
# The Debian packages' checkers, and a manual page reader to render theirs.
PLIMBO_TEST_PACKAGES+=(lintian desktop-file-utils appstream man-db)
