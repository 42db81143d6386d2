#!/usr/bin/env bash
# Installs what the Windows x64 cross build lacks (MinGW-w64 and the packages
# of the Linux build) and builds the Windows Korvalin.vst3 in Release into
# build/windows; copying it to a Windows machine is left to the user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
scripts/build-windows.sh build/windows
