#!/usr/bin/env bash
# Start-up beside a desktop program: the time from starting fenrot with 2,000
# stored files to its last changed frame, against the time pcmanfm-qt
# --desktop takes to show the same 2,000 files on the desktop, measured the
# same way: each started on a private X server under openbox, in turns
# (fenrot, pcmanfm-qt, ...; 5 rounds), while the screen is grabbed over and
# over until it has stayed unchanged for the settle period
# (tools/fenrotframewatch); the time of the last change counts, the settle
# period not. Medians of the rounds and their ratio, beside the goal.
# Beside them, in the same turns, the floor of bench_startup: a bare
# see-through window as large as the screen, shown and painted once after
# the least load of fenrot's config.json, each node painted with one blit; it
# tells how much of the goal any program that shows these nodes with the
# toolkit has left.
# HOME and the XDG folders lie in a temporary folder. fenrot's config.json is
# the program's own: a first run adopts the 2,000 files found in a cell
# folder and saves them.
#
#   bench/startup_vs_desktop.sh [FILES] [ROUNDS]     (default 2000 5)
# FENROT_BIN names the folder of the built programs (default build/bin);
# FENROT_KEEP=1 keeps the temporary folder (the program's log) for a look.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN=${FENROT_BIN:-$FENROT_ROOT/build/bin}
FILES=${1:-2000}
ROUNDS=${2:-5}
SETTLE_MS=2000
LIMIT_MS=90000
GOAL=0.5

for tool in Xvfb openbox pcmanfm-qt dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "startup_vs_desktop: $tool is missing" >&2; exit 1; }
done
for program in fenrot fenrotnotice fenrotframewatch; do
    [ -x "$BIN/$program" ] || { echo "startup_vs_desktop: $BIN/$program is not built" >&2; exit 1; }
done
FLOOR=${FENROT_FLOOR:-$BIN/../bench/bench_startup/bench_startup}
[ -x "$FLOOR" ] || { echo "startup_vs_desktop: $FLOOR is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/fenrot-startup-XXXXXX")
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [ -n "${FENROT_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
export XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p "$HOME/Desktop" "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
    "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_DOCUMENTS_DIR="$HOME/Documents"\n' \
    >"$XDG_CONFIG_HOME/user-dirs.dirs"
# As after the first run: no guide, and the data root in the settings.
data=$work/data
mkdir -p "$data/config"
printf '[General]\nfirstStart=false\n' >"$XDG_CONFIG_HOME/zelnorFenrot.ini"
printf '[General]\nzelnorFenrotDir=%s\n' "${data//\//\\\\}" >"$XDG_CONFIG_HOME/ZELNOR.ini"

# The same files for both: on the desktop for pcmanfm-qt, in a cell folder
# for fenrot.
cell=$data/config/bench
mkdir -p "$cell"
for ((i = 0; i < FILES; ++i)); do
    name=$(printf 'file %04d.txt' "$i")
    printf 'stored file %d\n' "$i" >"$HOME/Desktop/$name"
    printf 'stored file %d\n' "$i" >"$cell/$name"
done

# The program from a folder of its own: its log lies beside it.
mkdir -p "$work/program"
cp "$BIN/fenrot" "$BIN/fenrotnotice" "$work/program/"

fifo=$work/display
mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset +extension XFIXES \
    +extension SHAPE 5>"$fifo" >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 display <"$fifo" || { echo "startup_vs_desktop: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display
export QT_QPA_PLATFORM=xcb
DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 \
    3>"$work/dbus.pid")
export DBUS_SESSION_BUS_ADDRESS
pids+=("$(cat "$work/dbus.pid")")
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The first run finds the files in the cell folder and makes them members of
# the cell; closing, it saves them in config.json.
"$work/program/fenrot" >/dev/null 2>&1 &
first=$!
for ((wait = 0; wait < 600; ++wait)); do
    grep -qs 'treeList size' "$work"/program/logs/*.log && break
    sleep 0.1
done
sleep 1
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
stored=0
[ -f "$data/config/config.json" ] &&
    stored=$(grep -c '"configfullpath": "/config/bench/file ' "$data/config/config.json")
if [ "$stored" -ne "$FILES" ]; then
    echo "startup_vs_desktop: the first run stored $stored of $FILES files" >&2
    exit 1
fi

watch() {
    "$BIN/fenrotframewatch" "$SETTLE_MS" "$LIMIT_MS" "$@"
}
median() {
    tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# One start of each to warm the caches, not counted.
watch "$work/program/fenrot" >/dev/null
watch pcmanfm-qt --desktop >/dev/null
watch "$FLOOR" --floor "$data/config/config.json" >/dev/null
fenrot_ms=()
desktop_ms=()
floor_ms=()
for ((round = 1; round <= ROUNDS; ++round)); do
    fenrot_ms+=("$(watch "$work/program/fenrot")")
    desktop_ms+=("$(watch pcmanfm-qt --desktop)")
    floor_ms+=("$(watch "$FLOOR" --floor "$data/config/config.json")")
done
fenrot_median=$(echo "${fenrot_ms[*]}" | median)
desktop_median=$(echo "${desktop_ms[*]}" | median)
floor_median=$(echo "${floor_ms[*]}" | median)
echo "start-up to the last changed frame, $FILES files, median of $ROUNDS rounds in turns" \
    "(settle ${SETTLE_MS} ms, not counted)"
echo "  fenrot (stored):        ${fenrot_median} ms   (${fenrot_ms[*]})"
echo "  pcmanfm-qt --desktop:   ${desktop_median} ms   (${desktop_ms[*]})"
awk -v a="$fenrot_median" -v b="$desktop_median" -v goal="$GOAL" \
    'BEGIN { printf "  ratio %.2fx (goal <= %.1fx)\n", a / b, goal }'
awk -v a="$floor_median" -v b="$desktop_median" -v c="$fenrot_median" -v list="${floor_ms[*]}" \
    'BEGIN { printf "  floor (the least load, a blit a node): %d ms   (%s)\n" \
        "  floor %.2fx pcmanfm-qt; fenrot %.2fx the floor\n", a, list, a / b, c / a }'
