#!/usr/bin/env bash
# Runs one command under a virtual X server of its own, so suites that need a
# real X server can run side by side. FENROT_XVFB_SCREEN sets its screen
# (default 1920x1080x24).
set -u
exec 3>&1
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 "${FENROT_XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset +extension XFIXES +extension SHAPE \
    5>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
# A runner that stops this script (a timeout, ^C) must not leave the server
# or the command behind.
child_pid=
cleanup() {
    [ -n "$child_pid" ] && kill "$child_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
    echo "xvfb-run.sh: the virtual X server did not start" >&2
    kill "$xvfb_pid" 2>/dev/null
    exit 1
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
# In the background, so that a signal's trap runs at once, not after it.
"$@" <&0 &
child_pid=$!
wait "$child_pid"
rc=$?
child_pid=
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $rc
