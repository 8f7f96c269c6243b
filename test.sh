#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when a
# test fails.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")" && pwd)
. "$FENROT_ROOT/tools/deps.sh"
fenrot_install_deps
fenrot_build "$FENROT_ROOT/build"
cd "$FENROT_ROOT/build"
ctest --output-on-failure -j "$(nproc)" "$@"
