#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when a
# test fails.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps tests
# Every C++ file follows the root .clang-format (tools/formatcheck.sh).
"$FENROT_ROOT/tools/formatcheck.sh"
fenrot_build "$FENROT_ROOT/build"
cd "$FENROT_ROOT/build"
# Half the processors: the window suites wait on real input and timers (a
# 300 ms double click, focus changes), which a machine kept busier than its
# processors lets lapse; the whole run still takes under a minute.
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
ctest --output-on-failure -j "$jobs" "$@"

# The config.json reader under libFuzzer for a bounded time, built with clang
# in a folder of its own. New inputs go to the scratch corpus, never to the
# committed seeds; a crash, leak or hang fails the script.
FUZZ_DIR="$FENROT_ROOT/build-fuzz"
if [ -f "$FUZZ_DIR/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$FUZZ_DIR/CMakeCache.txt"; then
    rm -rf "$FUZZ_DIR"
fi
cmake -S "$FENROT_ROOT" -B "$FUZZ_DIR" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ \
    -DFENROT_FUZZ=ON >/dev/null
cmake --build "$FUZZ_DIR" -j "$(nproc)" --target fuzz_config
mkdir -p "$FUZZ_DIR/corpus"
LSAN_OPTIONS="suppressions=$FENROT_ROOT/tests/fuzz/lsan.supp" "$FUZZ_DIR/bin/fuzz_config" \
    -max_total_time=60 -timeout=10 -print_final_stats=1 \
    -dict="$FENROT_ROOT/tests/fuzz/config.dict" -artifact_prefix="$FUZZ_DIR/" \
    "$FUZZ_DIR/corpus" "$FENROT_ROOT/tests/fuzz/corpus"

# The drop, release and pointer roads under ThreadSanitizer (tools/tsan.sh).
"$FENROT_ROOT/tools/tsan.sh"

# The suites that create and delete nodes under AddressSanitizer and
# UndefinedBehaviorSanitizer (tools/asan.sh).
"$FENROT_ROOT/tools/asan.sh"
