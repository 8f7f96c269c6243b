#!/usr/bin/env bash
# Checks that every C++ file of the tree follows the root .clang-format
# (./test.sh runs this before building). Each line clang-format reports names
# a file and a place that `clang-format -i` would change; any fails the check.
set -eu
FENROT_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$FENROT_ROOT"
find . \( -path './build*' -o -path './.git' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run -Werror --ferror-limit=1
