#!/usr/bin/env bash
# Lays out every C++ source of the repository as .clang-format says, or with --check only
# lists the files that differ and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
    differing=()
    for file in "${sources[@]}"; do
        if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
            differing+=("$file")
        fi
    done
    if [ ${#differing[@]} -gt 0 ]; then
        printf 'format: not laid out as .clang-format says (run scripts/format.sh):\n' >&2
        printf '  %s\n' "${differing[@]}" >&2
        exit 1
    fi
    echo "format: ${#sources[@]} sources as .clang-format lays them out"
else
    clang-format -i "${sources[@]}"
fi
