#!/usr/bin/env bash
# Builds and runs every test: unit tests and the host test program in Release,
# the unit tests again under AddressSanitizer + UndefinedBehaviorSanitizer, and
# the tests where threads meet under ThreadSanitizer; and the Windows x64
# plug-in, cross-built and tested under Wine (scripts/test-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${KORVALIN_JOBS:-$(nproc)}"
export CTEST_OUTPUT_ON_FAILURE=1

configure() # folder, extra cmake arguments...
{
    local folder="$1"
    shift
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release "$@" > "$folder.configure.log" 2>&1 \
        || { cat "$folder.configure.log"; return 1; }
}

run_release()
{
    echo "== Release: unit tests and host tests"
    # The benchmark is built (not run) so that it keeps compiling.
    configure build/test-release -DKORVALIN_BUILD_BENCH=ON
    cmake --build build/test-release -j "$jobs"
    # The host tests open the editor in a real window: give them a display of their own.
    (cd build/test-release && xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j "$jobs")
}

run_address_sanitizer()
{
    # One clang build serves both the sanitized unit tests and the libFuzzer
    # targets (it adds coverage instrumentation to the plug-in and JUCE).
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer (clang): unit tests and the SDK-only host"
    configure build/test-asan -DKORVALIN_SANITIZE=address -DKORVALIN_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
    # The SDK-only host and the bundle it loads too: it hands the component raw state blocks.
    cmake --build build/test-asan --target korvalin_tests korvalin_state_fuzz korvalin_presets_fuzz \
        korvalin_vst3_host -j "$jobs"
    (cd build/test-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest -j "$jobs")
}

run_windows()
{
    echo "== Windows x64 (MinGW-w64 cross build): module tables and host tests under Wine"
    scripts/test-windows.sh build/test-windows
}

run_thread_sanitizer()
{
    echo "== ThreadSanitizer: tests where threads meet"
    configure build/test-tsan -DKORVALIN_SANITIZE=thread
    cmake --build build/test-tsan --target korvalin_tests -j "$jobs"
    (cd build/test-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -j "$jobs" -R 'Threads')
}

# Runs one libFuzzer target over its seed corpus. A fixed seed and run count
# make the stage repeatable: the same commit fuzzes the same inputs on every
# machine. Longer searches are run by hand (see the README).
run_fuzzer()
{
    local target="$1" corpus="$2" runs="$3"
    local seed="${KORVALIN_FUZZ_SEED:-1}"
    runs="${KORVALIN_FUZZ_RUNS:-$runs}"
    echo "== libFuzzer + AddressSanitizer: ${target}, seed ${seed}, ${runs} runs"
    # New inputs go to a scratch folder; the seeds in the repository stay as they are.
    local scratch="build/test-asan/corpus-${target}"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build/test-asan/tests/fuzz/${target}" "$scratch" "tests/fuzz/${corpus}" \
        -seed="$seed" -runs="$runs" -max_total_time="${KORVALIN_FUZZ_SECONDS:-600}" \
        -timeout=20 -rss_limit_mb=4096 -artifact_prefix=build/test-asan/ -print_final_stats=1
}

run_fuzzers()
{
    run_fuzzer korvalin_state_fuzz state-corpus 20000
    run_fuzzer korvalin_presets_fuzz presets-corpus 10000
}

scripts/setup.sh
mkdir -p build
# The tests' own programs keep HOME in temporary folders; this keeps what they
# start (the X server's shader cache, Wine) out of the user's home as well.
export HOME="$PWD/build/test-home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
run_release
run_windows
run_address_sanitizer
run_fuzzers
run_thread_sanitizer
echo "== All tests passed"
