#!/usr/bin/env bash
# The drop, release and pointer roads under ThreadSanitizer, in a build folder
# of their own (./test.sh runs this after the fuzz stage). The toolkit is not
# built with the sanitizer: its locks, queued calls and thread ends are made
# visible to it and its own accesses left out (tests/tsan). Every process of
# the run writes its reports beside the build; any report fails the script.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$FENROT_ROOT/tools/deps.sh"
. "$FENROT_ROOT/tools/sanitizer.sh"
fenrot_install_deps tests
TSAN_DIR="$FENROT_ROOT/build-tsan"
fenrot_sanitizer_configure "$TSAN_DIR" -DFENROT_SANITIZE=thread
TSAN_SUITES=()
for suite in "$FENROT_ROOT"/tests/tst_x11_{drop,release,remove,pointer}*.cpp; do
    [ -f "$suite" ] && TSAN_SUITES+=("$(basename "$suite" .cpp)")
done
# The program draws nothing with OpenGL: without the toolkit's GL probe the
# Mesa driver is never loaded, whose unloading at exit the sanitizer takes for
# a fatal error once its calls are left out.
fenrot_sanitizer_stage "$TSAN_DIR" tsan-reports ThreadSanitizer "${TSAN_SUITES[@]}" -- \
    QT_XCB_GL_INTEGRATION=none \
    TSAN_OPTIONS="suppressions=$FENROT_ROOT/tests/tsan/tsan.supp log_path=$TSAN_DIR/tsan-reports/report second_deadlock_stack=1"
