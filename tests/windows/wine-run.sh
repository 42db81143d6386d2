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
# No Mono or Gecko installer prompts when the prefix is first made, and no
# desktop menu entries written for the prefix's programs.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine links the profile's folders to the home folder and writes there: give it
# one of its own beside the prefix, so the user's own home is never touched.
export HOME="$WINEPREFIX-home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$WINEPREFIX" "$HOME"

exec /usr/lib/wine/wine64 "$@"
