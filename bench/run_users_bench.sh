#!/usr/bin/env bash
# Times listing 100,000 users as whole processes, median of RUNS runs each:
#   (a) sqlite3 FILE 'select * from users' >/dev/null   (the engine's own shell, every column)
#   (b) cUserMgr.GetUsers(0, "") reading FUserID, FName, FDescription, FType to the end
#   (c) the same reading all twelve fields
# and reports b/a, c/a and the peak memory of (b). Targets: b/a <= 1.0, c/a <= 1.5, (b) < 40 MB.
# Usage: bench/run_users_bench.sh BIN_DIR [RUNS]   (BIN_DIR holds the store_bench_* programs;
# cmake --preset bench builds them in Release, as figures worth reporting need)
set -euo pipefail

bin=${1:?usage: run_users_bench.sh BIN_DIR [RUNS]}
runs=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
store="$work/users.sqlite"

"$bin/store_bench_seed" "$store" 100000
commands=(
    "sqlite3 $store 'select * from users'"
    "$bin/store_bench_list4 $store"
    "$bin/store_bench_list12 $store"
)

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

medians=()
if command -v hyperfine >/dev/null; then
    hyperfine --warmup 2 --runs "$runs" --style basic --export-csv "$work/times.csv" \
        --output null "${commands[@]}" >&2
    # command,mean,stddev,median,...; the command may hold no comma.
    mapfile -t medians < <(awk -F, 'NR > 1 { print $4 }' "$work/times.csv")
else
    for command in "${commands[@]}"; do
        bash -c "$command" >/dev/null  # warm-up: the file in the page cache, libraries loaded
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
    /usr/bin/time -f %M -o "$work/rss" "$bin/store_bench_list4" "$store" >/dev/null
    peak_kib=$(( $(cat "$work/rss") > peak_kib ? $(cat "$work/rss") : peak_kib ))
done

awk -v a="${medians[0]}" -v b="${medians[1]}" -v c="${medians[2]}" -v rss="$peak_kib" 'BEGIN {
    printf "(a) sqlite3 select *          median %7.1f ms\n", a * 1000
    printf "(b) GetUsers, 4 fields        median %7.1f ms   b/a = %.2f (target <= 1.0)\n", b * 1000, b / a
    printf "(c) GetUsers, all 12 fields   median %7.1f ms   c/a = %.2f (target <= 1.5)\n", c * 1000, c / a
    printf "peak memory of (b)            %7.1f MB (target < 40 MB)\n", rss / 1024
}'
