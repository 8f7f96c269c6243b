# Sourced by run.sh and test.sh: installs the Debian packages the project
# needs when any of them is missing. Works as root or through sudo.
FENROT_PACKAGES=(
    build-essential cmake pkg-config libpng-dev zlib1g-dev
    qtbase5-dev qtbase5-dev-tools libqt5x11extras5-dev libqt5svg5
    qt5-image-formats-plugins libkf5windowsystem-dev
    libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev libx11-xcb-dev libsm-dev
    xvfb xauth x11-utils xdotool
    fonts-wqy-microhei oxygen-icon-theme
    xdg-utils libglib2.0-bin
    clang libclang-rt-14-dev
)

# Only the tests need these (test.sh asks for them with "tests"): programs the
# end-to-end tests run beside the organiser, and the format check's tool.
FENROT_TEST_PACKAGES=(
    openbox pcmanfm-qt xcompmgr dbus-daemon xclip
    trash-cli
    clang-format
)

fenrot_install_deps() {
    local missing=()
    local pkg
    local wanted=("${FENROT_PACKAGES[@]}")
    [ "${1:-}" = tests ] && wanted+=("${FENROT_TEST_PACKAGES[@]}")
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq || return 1
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" || return 1
}

# Makefiles rather than Ninja: with Ninja, automoc only notices the headers it
# has seen before, so a header added to a folder breaks incremental builds.
fenrot_build() {
    local build_dir=$1
    shift
    if [ -f "$build_dir/CMakeCache.txt" ] &&
        ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build_dir/CMakeCache.txt"; then
        rm -rf "$build_dir"
    fi
    cmake -S "$FENROT_ROOT" -B "$build_dir" -G "Unix Makefiles" "$@" >/dev/null || return 1
    cmake --build "$build_dir" -j "$(nproc)"
}
