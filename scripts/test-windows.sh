#!/usr/bin/env bash
# Tests the Windows x64 plug-in: cross-builds it with the Windows host test
# programs, checks the module's export and import tables, and runs the JUCE host
# test program and the SDK-only host on the Windows bundle, and the editor's
# picture tests, under Wine, headless, in a Wine prefix inside the build folder.
#
#   scripts/test-windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build/test-windows}"
jobs="${KORVALIN_JOBS:-$(nproc)}"
prefix="$build_dir/wineprefix"

scripts/build-windows.sh "$build_dir" -DKORVALIN_BUILD_TESTS=ON
cmake --build "$build_dir" -j "$jobs"

# Make the prefix once, before tests share it in parallel, and let a crashing
# program fail its test instead of waiting on Wine's crash dialog. Stop the
# prefix's Wine server when done.
stop_wine() { WINEPREFIX="$(realpath "$prefix")" wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
tests/windows/wine-run.sh "$prefix" wineboot --init
tests/windows/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\WineDbg' \
    /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null
# Xvfb has no window manager: Wine would wait 6 s on every managed window it
# hides for a withdrawal that never comes, so its windows go unmanaged.
tests/windows/wine-run.sh "$prefix" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /t REG_SZ /d N /f > /dev/null
# End the set-up's Wine session, begun without a display, so that the tests'
# session begins under the display below. In a session without one, JUCE gets no
# message window (messages posted from other threads never arrive, and a
# MessageManagerLock taken off the message thread waits forever) and no DXGI
# (its windows crash in VBlankDispatcher::reconfigureDisplays).
stop_wine
WINEPREFIX="$(realpath "$prefix")" wineserver -w

# JUCE's hosting makes windows (the message window, editors): the tests get a
# display of their own, as on Linux.
(cd "$build_dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j "$jobs" --output-on-failure)
