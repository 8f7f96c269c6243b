#!/usr/bin/env bash
# The drop, release and pointer roads under ThreadSanitizer, in a build folder
# of their own (./test.sh runs this as its last stage). The toolkit is not
# built with the sanitizer: its locks, queued calls and thread ends are made
# visible to it and its own accesses left out (tests/tsan). Every process of
# the run writes its reports beside the build; any report fails the script.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps tests
TSAN_DIR="$FENROT_ROOT/build-tsan"
if [ -f "$TSAN_DIR/CMakeCache.txt" ] &&
    ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$TSAN_DIR/CMakeCache.txt"; then
    rm -rf "$TSAN_DIR"
fi
cmake -S "$FENROT_ROOT" -B "$TSAN_DIR" -G "Unix Makefiles" -DFENROT_SANITIZE=thread >/dev/null
TSAN_SUITES=()
for suite in "$FENROT_ROOT"/tests/tst_x11_{drop,release,remove,pointer}*.cpp; do
    [ -f "$suite" ] && TSAN_SUITES+=("$(basename "$suite" .cpp)")
done
TSAN_HELPERS=()
for helper in "$FENROT_ROOT"/tests/helpers/*.cpp; do
    TSAN_HELPERS+=("$(basename "$helper" .cpp)")
done
# One target at a time: make builds the targets of one command side by side,
# each with its own copy of what they share, and two links of one library meet.
for target in "${TSAN_SUITES[@]}" "${TSAN_HELPERS[@]}"; do
    cmake --build "$TSAN_DIR" -j "$(nproc)" --target "$target"
done
rm -rf "$TSAN_DIR/tsan-reports"
mkdir -p "$TSAN_DIR/tsan-reports"
status=0
(
    cd "$TSAN_DIR"
    suites=$(IFS='|'; echo "${TSAN_SUITES[*]}")
    # The program draws nothing with OpenGL: without the toolkit's GL probe
    # the Mesa driver is never loaded, whose unloading at exit the sanitizer
    # takes for a fatal error once its calls are left out.
    QT_XCB_GL_INTEGRATION=none \
        TSAN_OPTIONS="suppressions=$FENROT_ROOT/tests/tsan/tsan.supp log_path=$TSAN_DIR/tsan-reports/report second_deadlock_stack=1" \
        ctest --output-on-failure -j "$(nproc)" -R "^($suites)\$"
) || status=$?
if compgen -G "$TSAN_DIR/tsan-reports/report*" >/dev/null; then
    echo "ThreadSanitizer reported:" >&2
    cat "$TSAN_DIR"/tsan-reports/report* >&2
    exit 1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "ThreadSanitizer: no reports (${TSAN_SUITES[*]})"
