#!/usr/bin/env bash
# Builds Korvalin.vst3 in Release and installs it into ~/.vst3, where Linux
# VST3 hosts look for plug-ins.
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
