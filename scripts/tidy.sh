#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy on every source of src/, from the compile commands of a
# configured build folder; any finding fails.
#   scripts/tidy.sh [BUILD_FOLDER]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$PWD/src/.*\.cpp" >"$log" 2>&1; then
    grep -E -A3 '(warning|error):' "$log" | sed 's/\x1b\[[0-9;]*m//g' >&2 || cat "$log" >&2
    echo "tidy: clang-tidy found the problems above" >&2
    exit 1
fi
echo "tidy: $(grep -c '^clang-tidy' "$log" || true) sources, no finding"
