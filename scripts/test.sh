#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; the store's tests run on SQLite and on a
# throwaway PostgreSQL cluster. Between the two runs the fuzz targets run for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

# The PostgreSQL cluster lives in a temporary folder, reached by its socket there only, and is
# stopped and removed however the run ends. The store tests on PostgreSQL fail rather than
# skip when it is missing here.
pg_dir=$(mktemp -d /tmp/orb-pg.XXXXXX)  # short: a socket path has at most 107 bytes
trap 'bash scripts/postgres.sh stop "$pg_dir"' EXIT
postgres=$(bash scripts/postgres.sh start "$pg_dir")
eval "$postgres"
export ORB_TEST_POSTGRES_REQUIRED=1

jobs=$(nproc)
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr
# The window on a real X display, driven by real key presses and clicks.
bash tests/e2e/drive_window.sh build/bin
# The Debian package, installed, used from /usr/bin and removed again.
bash scripts/package_check.sh build

if [ "${ORB_SKIP_FUZZ:-0}" != 1 ]; then
    # libFuzzer comes with clang: the fuzz targets are a build of their own. Each runs for
    # ORB_FUZZ_SECONDS from the inputs kept in fuzz/corpus, in a copy that is thrown away.
    CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build-fuzz --parallel "$jobs"
    for target in quoted_literal password_rules; do
        corpus=$(mktemp -d)
        cp fuzz/corpus/"$target"/* "$corpus"/
        if ! build-fuzz/fuzz_"$target" -max_total_time="${ORB_FUZZ_SECONDS:-60}" \
            -print_final_stats=1 "$corpus" >"$corpus.log" 2>&1; then
            tail -n 60 "$corpus.log"
            echo "fuzz_$target: failed; the input that did it is in the log above" >&2
            exit 1
        fi
        echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$corpus.log" | cut -d' ' -f2) inputs, nothing broken"
        rm -rf "$corpus" "$corpus.log"
    done
fi

if [ "${ORB_SKIP_SANITIZERS:-0}" != 1 ]; then
    # Leaks inside system libraries (fontconfig, the dynamic loader) are not ours; the
    # suppressions file names each one.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DORB_SANITIZE=ON
    bash tests/e2e/drive_window.sh build-asan/bin
fi
