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

# What the game needs to build and run.
PLIMBO_BUILD_PACKAGES=(cmake make g++ pkg-config libsdl2-dev libsdl2-ttf-dev
    fonts-dejavu-core fonts-dejavu-extra libgtest-dev libgmock-dev libbenchmark-dev)
# The sound library's makers: scores (abc2midi) played by a General MIDI SoundFont
# (fluidsynth, TimGM6mb), loudness by EBU R128 (libebur128). Needed to build only.
PLIMBO_BUILD_PACKAGES+=(abcmidi libfluidsynth-dev timgm6mb-soundfont libebur128-dev)
# What the tests need besides: a virtual X display to drive the real window, the fuzzers'
# compiler and the formatter.
PLIMBO_TEST_PACKAGES=(xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev
    clang-format)
