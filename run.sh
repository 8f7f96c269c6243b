#!/usr/bin/env bash
# Installs what is missing, builds and starts the organiser. Without a display
# it starts on a virtual X server, saves a screenshot and prints its name.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps
fenrot_build "$FENROT_ROOT/build"
bin="$FENROT_ROOT/build/bin"

if [ -n "${DISPLAY:-}" ]; then
    exec "$bin/fenrot" "$@"
fi

shot="$FENROT_ROOT/build/screenshot.png"
export QT_QPA_PLATFORM=xcb
"$FENROT_ROOT/tests/xvfb-run.sh" bash -c '
    "$1/fenrot" "${@:3}" &
    pid=$!
    # Wait for its window rather than a fixed time; a program that ends
    # first (another instance running, no data root) is reported.
    for _ in $(seq 120); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            echo "run.sh: fenrot ended before showing its window (exit code $?)" >&2
            exit 1
        fi
        xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
        sleep 0.25
    done
    sleep 1 # the first frames
    "$1/fenrotshot" "$2"
    rc=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $rc
' run "$bin" "$shot" "$@"
echo "Screenshot: $shot"
