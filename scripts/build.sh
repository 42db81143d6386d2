#!/usr/bin/env bash
# Builds Korvalin.vst3 in Release and installs it into ~/.vst3, where Linux
# VST3 hosts look for plug-ins; then cross-builds the Windows x64 Korvalin.vst3
# into build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${KORVALIN_JOBS:-$(nproc)}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVALIN_BUILD_TESTS=OFF
cmake --build build/release --target Korvalin_VST3 -j "$jobs"

destination="${HOME}/.vst3"
mkdir -p "$destination"
rm -rf "$destination/Korvalin.vst3"
cp -R build/release/Korvalin_artefacts/Release/VST3/Korvalin.vst3 "$destination/"
echo "Installed $destination/Korvalin.vst3"

build_windows_plugin()
{
    # The Windows x64 plug-in, cross-built with MinGW-w64; it is not installed here.
    scripts/build-windows.sh build/windows
}
build_windows_plugin
