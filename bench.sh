#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures beside a floor
# measured in the same run. Benchmarks that need an X server get their own.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps
fenrot_build "$FENROT_ROOT/build"
for bench in "$FENROT_ROOT"/build/bench/bench_*/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    # The repaint floors' windows stand beside the main window, on a screen
    # twice as wide, so that neither's shape changes what shows of the other.
    case "$(basename "$bench")" in
    bench_drag | bench_windowpaint) screen=3840x1080x24 ;;
    *) screen=1920x1080x24 ;;
    esac
    FENROT_XVFB_SCREEN=$screen "$FENROT_ROOT/tests/xvfb-run.sh" "$bench" "$@"
done
# The scripts start their own X servers.
for script in "$FENROT_ROOT"/bench/*.sh; do
    echo "== $(basename "$script")"
    "$script"
done
