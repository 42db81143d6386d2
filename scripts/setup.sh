#!/usr/bin/env bash
# Installs everything a fresh Debian machine lacks to build and test Korvalin.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
    build-essential cmake pkg-config git python3
    juce-modules-source
    libgtest-dev googletest libbenchmark-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxcomposite-dev libxext-dev libasound2-dev
    libpng-dev libjpeg-dev zlib1g-dev
    clang libclang-rt-dev
    xvfb xauth x11-utils imagemagick
    # The Windows x64 cross build and Wine, which runs its tests.
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev
    wine wine64 fonts-wine
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The machine's Node.js may come with its own npm rather than Debian's.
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
