#!/usr/bin/env bash
# Cross-builds the Windows x64 Korvalin.vst3 (Release) with MinGW-w64:
# BUILD_DIR/Korvalin_artefacts/Release/VST3/Korvalin.vst3, whose
# Contents/x86_64-win/Korvalin.vst3 is the DLL a Windows host loads.
#
#   scripts/build-windows.sh [BUILD_DIR [extra cmake arguments...]]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build/windows}"
shift || true
jobs="${KORVALIN_JOBS:-$(nproc)}"

mkdir -p "$build_dir"
scripts/build-windows-deps.sh "$build_dir"
cmake -S . -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release \
    -DKORVALIN_BUILD_TESTS=OFF \
    "$@" > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target Korvalin_VST3 -j "$jobs"
echo "Built $build_dir/Korvalin_artefacts/Release/VST3/Korvalin.vst3 (Windows x64)"
