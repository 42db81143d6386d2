#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine, headless and quiet, in the Wine
# prefix given as the first argument (kept in the build folder, so nothing
# lands in the user's own ~/.wine).
#
#   tests/windows/wine-run.sh WINEPREFIX program.exe [arguments...]
set -euo pipefail

export WINEPREFIX="$(realpath -m "${1:?usage: $0 WINEPREFIX program [arguments...]}")"
shift
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts when the prefix is first made.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"

exec /usr/lib/wine/wine64 "$@"
