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
    "$FENROT_ROOT/tests/xvfb-run.sh" "$bench" "$@"
done
# The scripts start their own X servers.
for script in "$FENROT_ROOT"/bench/*.sh; do
    echo "== $(basename "$script")"
    "$script"
done
