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
pgb_dir=$(mktemp -d /tmp/orb-pgb.XXXXXX)
trap 'bash scripts/pgbouncer.sh stop "$pgb_dir"; bash scripts/postgres.sh stop "$pg_dir"' EXIT
postgres=$(bash scripts/postgres.sh start "$pg_dir")
eval "$postgres"
# PgBouncer in transaction pooling mode in front of it, as a firm runs its shared store.
pooler=$(bash scripts/pgbouncer.sh start "$pgb_dir" "$pg_dir")
eval "$pooler"
export ORB_TEST_POSTGRES_REQUIRED=1

# Every source as .clang-format lays it out.
bash scripts/format.sh --check

jobs=$(nproc)
# A preset of CMakePresets.json, built and tested; the build is warning-free, and stays so.
run_suite() {
    local preset=$1
    cmake --preset "$preset" -DORB_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset "$preset" --parallel "$jobs"
    ctest --preset "$preset" --parallel "$jobs"
}

run_suite default
# Every source of src/ through clang-tidy with the checks of .clang-tidy: a finding fails.
bash scripts/tidy.sh build
# The store's suites and the workstations' processes again through the pooler, where every
# transaction may get another server connection.
ORB_TEST_POSTGRES_URL=$ORB_TEST_PGBOUNCER_URL ORB_TEST_POSTGRES_POOLED=1 \
    ctest --preset default --parallel "$jobs" -R '^tst_(store_.*|reliability_processes)_postgresql$'
# The window on a real X display, driven by real key presses and clicks.
bash tests/e2e/drive_window.sh build/bin
# The windows read as a screen reader reads them, through the accessibility bus.
bash tests/e2e/read_accessible_tree.sh build/bin
# The Debian package, installed, used from /usr/bin and removed again.
bash scripts/package_check.sh build

if [ "${ORB_SKIP_FUZZ:-0}" != 1 ]; then
    # libFuzzer comes with clang: the fuzz targets are a build of their own. Each runs for
    # ORB_FUZZ_SECONDS from the inputs kept in fuzz/corpus, in a copy that is thrown away.
    cmake --preset fuzz -DORB_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset fuzz --parallel "$jobs"
    for target in quoted_literal password_rules; do
        corpus=$(mktemp -d)
        cp fuzz/corpus/"$target"/* "$corpus"/
        if ! build-fuzz/bin/fuzz_"$target" -max_total_time="${ORB_FUZZ_SECONDS:-60}" \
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
    run_suite sanitize
    bash tests/e2e/drive_window.sh build-asan/bin
    bash tests/e2e/read_accessible_tree.sh build-asan/bin
fi
