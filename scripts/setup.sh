#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Korvalin.
# Safe to run again: it only installs what is missing.
#
#   scripts/setup.sh            everything: the Linux and Windows builds and all tests
#   scripts/setup.sh --linux    only what the Linux plug-in needs (scripts/install.sh)
#   scripts/setup.sh --windows  the Linux build's packages and the MinGW-w64 cross
#                               toolchain (scripts/install-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The Linux plug-in: compiler, CMake, Debian's JUCE and the libraries it links,
# and git, which applies the project's mends to a copy of JUCE (patches/juce).
linux_build=(
    build-essential cmake pkg-config git
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxcomposite-dev libxext-dev libasound2-dev
    libpng-dev libjpeg-dev zlib1g-dev
)

# The Windows x64 plug-in, cross-built with MinGW-w64. libpng and libjpeg are
# built from Debian's source packages (apt-get source needs dpkg-dev) with Ninja;
# the module tables are read with MinGW's objdump.
windows_build=(
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    libz-mingw-w64-dev dpkg-dev ninja-build
)

# The tests: GoogleTest (also compiled from source for Windows), the benchmark
# library, clang's sanitizers and libFuzzer (llvm-symbolizer puts function names
# in their reports), a virtual X display with ImageMagick's import for
# screenshots, and Wine for the Windows tests.
tests=(
    python3
    libgtest-dev googletest libbenchmark-dev
    clang libclang-rt-dev llvm
    xvfb xauth x11-utils imagemagick
    wine wine64 fonts-wine
)

case "${1:-}" in
    --linux) packages=("${linux_build[@]}") ;;
    --windows) packages=("${linux_build[@]}" "${windows_build[@]}") ;;
    "") packages=("${linux_build[@]}" "${windows_build[@]}" "${tests[@]}") ;;
    *) echo "usage: $0 [--linux | --windows]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The fonts come from the npm registry. The machine's Node.js may come with its
# own npm rather than Debian's.
if ! command -v npm > /dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The fonts compiled into the plug-in, at the versions pinned in the lock file.
npm ci --prefix resources/fonts --ignore-scripts --no-audit --no-fund
