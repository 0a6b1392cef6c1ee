#!/usr/bin/env bash
# Times listing 100,000 users through cUserMgr.GetUsers(0, "") on a shared PostgreSQL store
# against the same list from an SQLite file, as whole processes, median of RUNS runs each,
# reading the user list's 4 fields and all 12; reports the ratios and the peak memory of the
# PostgreSQL runs. The server is ORB_TEST_POSTGRES_URL's (the store goes into a schema of its
# own, dropped afterwards); without it a throwaway cluster is started on a socket and stopped.
# Usage: bench/run_pg_users_bench.sh BIN_DIR [RUNS]   (BIN_DIR holds the store_bench_* programs;
# cmake --preset bench builds them in Release, as figures worth reporting need)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:?usage: run_pg_users_bench.sh BIN_DIR [RUNS]}")
runs=${2:-9}
work=$(mktemp -d /tmp/orb-bench.XXXXXX)
source bench/postgres_schema.sh
cleanup() {
    bench_postgres_stop
    rm -rf "$work"
}
trap cleanup EXIT

bench_postgres_start
file="$work/users.sqlite"

"$bin/store_bench_seed" "$file" 100000
"$bin/store_bench_seed" "$shared" 100000
commands=(
    "$bin/store_bench_list4 $file"
    "$bin/store_bench_list4 '$shared'"
    "$bin/store_bench_list12 $file"
    "$bin/store_bench_list12 '$shared'"
)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

medians=()
if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "$runs" --style basic --export-csv "$work/times.csv" \
        --output null "${commands[@]}" >&2
    # command,mean,stddev,median,...; the commands hold no comma.
    mapfile -t medians < <(awk -F, 'NR > 1 { print $4 }' "$work/times.csv")
else
    for command in "${commands[@]}"; do
        bash -c "$command" >/dev/null  # warm-up: caches filled, libraries loaded
        for ((i = 0; i < runs; i++)); do
            start=$EPOCHREALTIME
            bash -c "exec $command" >/dev/null
            awk -v start="$start" -v end="$EPOCHREALTIME" 'BEGIN { print end - start }'
        done | median >"$work/median"
        medians+=("$(cat "$work/median")")
    done
fi

peak_kib=0
for ((i = 0; i < 3; i++)); do
    /usr/bin/time -f %M -o "$work/rss" "$bin/store_bench_list4" "$shared" >/dev/null
    peak_kib=$(( $(cat "$work/rss") > peak_kib ? $(cat "$work/rss") : peak_kib ))
done

awk -v a="${medians[0]}" -v b="${medians[1]}" -v c="${medians[2]}" -v d="${medians[3]}" \
    -v rss="$peak_kib" 'BEGIN {
    printf "GetUsers, 4 fields,  SQLite file        median %7.1f ms\n", a * 1000
    printf "GetUsers, 4 fields,  PostgreSQL shared  median %7.1f ms   %.2f x SQLite\n", b * 1000, b / a
    printf "GetUsers, 12 fields, SQLite file        median %7.1f ms\n", c * 1000
    printf "GetUsers, 12 fields, PostgreSQL shared  median %7.1f ms   %.2f x SQLite\n", d * 1000, d / c
    printf "peak memory, 4 fields, PostgreSQL       %7.1f MB\n", rss / 1024
}'
