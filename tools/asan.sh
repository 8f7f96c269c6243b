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
. "$FENROT_ROOT/tools/sanitizer.sh"
fenrot_install_deps tests
ASAN_DIR="$FENROT_ROOT/build-asan"
# Unoptimised: with both sanitizers an optimised build takes several times
# as long to compile, and these suites wait on timers, not on the processor.
fenrot_sanitizer_configure "$ASAN_DIR" -DFENROT_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
ASAN_SUITES=()
for suite in "$FENROT_ROOT"/tests/tst_{,x11_}{pointer,remove,clipboard,cellcommands,carousel,drop}*.cpp; do
    [ -f "$suite" ] && ASAN_SUITES+=("$(basename "$suite" .cpp)")
done
# Both sanitizers write to one file per process; the first memory error ends
# that process, undefined behaviour is reported and the run goes on. Leaks
# are not looked for: what the toolkit's platform plugins leave at exit is
# reported from libraries unloaded by then, which no suppression can name.
fenrot_sanitizer_stage "$ASAN_DIR" asan-reports "AddressSanitizer or UndefinedBehaviorSanitizer" \
    "${ASAN_SUITES[@]}" -- \
    ASAN_OPTIONS="log_path=$ASAN_DIR/asan-reports/report detect_leaks=0" \
    UBSAN_OPTIONS="log_path=$ASAN_DIR/asan-reports/report print_stacktrace=1"
