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
    sleep 4
    "$1/fenrotshot" "$2"
    rc=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $rc
' run "$bin" "$shot" "$@"
echo "Screenshot: $shot"
