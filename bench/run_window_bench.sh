#!/usr/bin/env bash
# Times opening the windows as whole processes, offscreen, median of RUNS runs each:
#   1. 100,000 users: sqlite3 FILE 'select * from users' against orb-usermgr opening the user
#      list until its first painted frame (target <= 1.5 times; peak memory < 100 MB);
#   2. 100 users: orb-usermgr to first paint against a trivial Qt dialog (target <= 3 times);
#   3. an object of 10,000 entries (four levels) with a grant: the permission dialog opened to
#      its first paint and saved, against a minimal program that builds the same checkable
#      tree (target <= 2 times).
# Usage: bench/run_window_bench.sh BIN_DIR [RUNS]   (cmake --preset bench: build-bench/bin)
set -euo pipefail

bin=${1:?usage: run_window_bench.sh BIN_DIR [RUNS]}
runs=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen ORB_SETTINGS_DIR="$work" ORB_LANG=chs
export XDG_RUNTIME_DIR="$work"

big="$work/big.sqlite"
small="$work/small.sqlite"
"$bin/store_bench_seed" "$big" 100000
"$bin/store_bench_seed" "$small" 99
# Object 9: 10,000 entries, parents before children, four levels; user 1 holds most bits.
sqlite3 "$small" <<'SQL'
INSERT INTO objects (FObjectID, FName, FOrder) VALUES (9, '大目录', 9);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO purviews (FObjectID, FPurviewID, FParentPurviewID, FName, FAccessMask, FOrder)
SELECT 9, 1000 + i, CASE WHEN i <= 10 THEN NULL ELSE 1000 + (i + 9) / 10 END, '权限' || i,
       1 << (i % 30), i FROM n;
INSERT INTO grants (FUserID, FObjectID, FAcctID, FAccessMask, FAcctAuth) VALUES (2, 9, 0, 1073741823, 0);
SQL

median_ms() {
    local command=$1 i start
    bash -c "$command" >/dev/null 2>&1  # warm-up
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        bash -c "exec $command" >/dev/null 2>&1
        awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { print (e - s) * 1000 }'
    done | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

peak_mb() {
    /usr/bin/time -f %M -o "$work/rss" bash -c "exec $1" >/dev/null 2>&1
    tail -n 1 "$work/rss" | awk '{ printf "%.1f", $1 / 1024 }'
}

open_list="env ORB_EXIT_AFTER_FIRST_PAINT=1 $bin/orb-usermgr --store"
a=$(median_ms "sqlite3 $big 'select * from users'")
b=$(median_ms "$open_list $big")
b_mb=$(peak_mb "$open_list $big")
c=$(median_ms "$bin/window_bench_trivial")
d=$(median_ms "$open_list $small")
e=$(median_ms "$bin/warrant_bench_floor 10000")
f=$(median_ms "$bin/warrant_bench_open $small 2 9")

awk -v a="$a" -v b="$b" -v mb="$b_mb" -v c="$c" -v d="$d" -v e="$e" -v f="$f" 'BEGIN {
    printf "100,000 users: sqlite3 select *        %7.1f ms\n", a
    printf "               user list to 1st paint  %7.1f ms   %.2f x (target <= 1.5), peak %s MB (target < 100)\n", b, b / a, mb
    printf "100 users:     trivial Qt dialog       %7.1f ms\n", c
    printf "               user list to 1st paint  %7.1f ms   %.2f x (target <= 3)\n", d, d / c
    printf "10,000 entries: minimal checkable tree %7.1f ms\n", e
    printf "                permission dialog+save %7.1f ms   %.2f x (target <= 2)\n", f, f / e
}'
