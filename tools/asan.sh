#!/usr/bin/env bash
# The roads that create and delete nodes (pointer input, removal, clipboard
# and cut watch, cell commands, carousel, drops) under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build folder of their own (./test.sh runs
# this after the ThreadSanitizer stage). The toolkit is not built with them;
# the program's own memory use is checked throughout. Every process of the
# run writes its reports beside the build; any report fails the script.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps tests
ASAN_DIR="$FENROT_ROOT/build-asan"
if [ -f "$ASAN_DIR/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$ASAN_DIR/CMakeCache.txt"; then
    rm -rf "$ASAN_DIR"
fi
# Unoptimised: with both sanitizers an optimised build takes several times
# as long to compile, and these suites wait on timers, not on the processor.
cmake -S "$FENROT_ROOT" -B "$ASAN_DIR" -G "Unix Makefiles" -DFENROT_SANITIZE=address,undefined \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
ASAN_SUITES=()
for suite in "$FENROT_ROOT"/tests/tst_{,x11_}{pointer,remove,clipboard,cellcommands,carousel,drop}*.cpp; do
    [ -f "$suite" ] && ASAN_SUITES+=("$(basename "$suite" .cpp)")
done
ASAN_HELPERS=()
for helper in "$FENROT_ROOT"/tests/helpers/*.cpp; do
    ASAN_HELPERS+=("$(basename "$helper" .cpp)")
done
# One target at a time, as in tools/tsan.sh: two links of one library must not meet.
for target in "${ASAN_SUITES[@]}" "${ASAN_HELPERS[@]}"; do
    cmake --build "$ASAN_DIR" -j "$(nproc)" --target "$target"
done
rm -rf "$ASAN_DIR/asan-reports"
mkdir -p "$ASAN_DIR/asan-reports"
status=0
(
    cd "$ASAN_DIR"
    suites=$(IFS='|'; echo "${ASAN_SUITES[*]}")
    # A report of either sanitizer goes to a file of its own per process; the
    # first memory error ends that process, undefined behaviour is reported
    # and the run goes on. Leaks are not looked for: what the toolkit's
    # platform plugins leave at exit is reported from libraries unloaded by
    # then, which no suppression can name.
    ASAN_OPTIONS="log_path=$ASAN_DIR/asan-reports/asan detect_leaks=0" \
        UBSAN_OPTIONS="log_path=$ASAN_DIR/asan-reports/ubsan print_stacktrace=1" \
        ctest --output-on-failure -j "$(nproc)" -R "^($suites)\$"
) || status=$?
if compgen -G "$ASAN_DIR/asan-reports/*" >/dev/null; then
    echo "AddressSanitizer or UndefinedBehaviorSanitizer reported:" >&2
    cat "$ASAN_DIR"/asan-reports/* >&2
    exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "AddressSanitizer, UndefinedBehaviorSanitizer: no reports (${ASAN_SUITES[*]})"
