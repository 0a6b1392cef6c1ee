#!/usr/bin/env bash
# A million users, every command and the window as whole processes against its anchor, each
# printed as a ratio with its peak memory and whether it meets its target:
#   users --json            against sqlite3 -json of the same columns   <= 1.2 x, < 32 MB
#   users                   against sqlite3 -column of the same columns <= 1.5 x, < 64 MB
#   grants/set-user/delete-user/verify-password NAME
#                           against the same command on 10 users        <= +30 ms
#   the window, first paint against its first paint on 100 users        <= 1.5 x, < 64 MB
#                           (SQLite and PostgreSQL)
#   typing the start of a name in the window, each key press           <= 50 ms
#   End in the window, the last user shown                              <= 100 ms
#                           (each key to the list painted, SQLite and PostgreSQL)
#   GetUsers on PostgreSQL, 12 fields, against psql -Atc 'select * from users'
#                                                                       <= 1.0 x, < 64 MB
# Times are medians of RUNS runs after a warm-up. PostgreSQL is ORB_TEST_POSTGRES_URL's
# server (a schema of its own, dropped afterwards), else a throwaway cluster.
# Usage: bench/run_million_bench.sh BIN_DIR [RUNS] [USERS]
#   (cmake --preset bench && cmake --build --preset bench: BIN_DIR is build-bench/bin)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:?usage: run_million_bench.sh BIN_DIR [RUNS] [USERS]}")
runs=${2:-3}
users=${3:-1000000}
work=$(mktemp -d /tmp/orb-bench.XXXXXX)
source bench/postgres_schema.sh
cleanup() {
    [ -n "${hundred_pg:-}" ] && psql -q "$ORB_TEST_POSTGRES_URL" -c "DROP SCHEMA IF EXISTS ${schema}_hundred CASCADE" >/dev/null 2>&1
    bench_postgres_stop
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen ORB_SETTINGS_DIR="$work" ORB_LANG=chs XDG_RUNTIME_DIR="$work"
"$bin/orb-usermgr" register >/dev/null

big="$work/big.sqlite"
small="$work/small.sqlite"
echo "seeding $users users in SQLite..." >&2
"$bin/store_bench_seed" "$big" "$users"
"$bin/store_bench_seed" "$small" 9
hundred="$work/hundred.sqlite"
"$bin/store_bench_seed" "$hundred" 99

bench_postgres_start
echo "seeding $users users in PostgreSQL..." >&2
"$bin/store_bench_seed" "$shared" "$users"
psql -q "$ORB_TEST_POSTGRES_URL" -c "CREATE SCHEMA ${schema}_hundred" >/dev/null
hundred_pg="${shared%"$schema"}${schema}_hundred"
"$bin/store_bench_seed" "$hundred_pg" 99
# As autovacuum leaves a table that has settled: its visibility map set, its statistics read.
psql -q "$shared" -c "VACUUM ANALYZE" >/dev/null

source bench/timing.sh

# label, command, anchor, kind (ratio|plus), limit, memory limit in MB (0: none)
report() {
    local label=$1 command=$2 anchor=$3 kind=$4 limit=$5 mb_limit=$6
    local t a mb
    t=$(median_ms "$command")
    a=$(median_ms "$anchor")
    mb=$(peak_mb "$command")
    awk -v l="$label" -v t="$t" -v a="$a" -v k="$kind" -v lim="$limit" -v mb="$mb" -v mbl="$mb_limit" 'BEGIN {
        if (k == "ratio") { v = t / a; shown = sprintf("%.2f x (<= %s)", v, lim); ok = v <= lim }
        else { v = t - a; shown = sprintf("%+.0f ms (<= +%s)", v, lim); ok = v <= lim }
        mem = sprintf("%7.1f MB", mb); if (mbl > 0) { mem = mem sprintf(" (< %s)", mbl); ok = ok && mb < mbl }
        printf "%-28s %9.0f ms  anchor %9.0f ms  %-22s %-18s %s\n", l, t, a, shown, mem, ok ? "met" : "NOT MET"
    }'
}

json_columns="FUserID, FName, FType, FDescription, FForbidden, FSafeMode, FAcctAuth, FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime"
table_columns="FUserID, FName, FType, FDescription, FForbidden, FSafeMode"
host="$bin/orb-usermgr --store"
printf '%s users, median of %s runs\n' "$users" "$runs"
report "users --json" "$host $big users --json" "sqlite3 -json $big 'select $json_columns from users'" ratio 1.2 32
report "users" "$host $big users" "sqlite3 -column $big 'select $table_columns from users'" ratio 1.5 64
report "grants NAME" "$host $big grants user000007" "$host $small grants user000007" plus 30 0
report "set-user NAME" "$host $big set-user user000007 --description x" "$host $small set-user user000007 --description x" plus 30 0
report "verify-password NAME" "printf bench | $host $big verify-password user000007" "printf bench | $host $small verify-password user000007" plus 30 0
# Each run deletes another user of the million; the anchor deletes one of a fresh copy of the
# small store (copying its few pages takes well under a millisecond).
echo 500000 >"$work/next"
delete_big="n=\$(cat $work/next); echo \$((n + 1)) >$work/next; $host $big delete-user \$(printf user%06d \$n)"
delete_small="cp $small $work/copy.sqlite; $host $work/copy.sqlite delete-user user000007"
report "delete-user NAME" "$delete_big" "$delete_small" plus 30 0
open_list="env ORB_EXIT_AFTER_FIRST_PAINT=1 $host"
report "window, first paint SQLite" "$open_list $big" "$open_list $hundred" ratio 1.5 64
report "window, first paint PG" "$open_list '$shared'" "$open_list '$hundred_pg'" ratio 1.5 64
report "GetUsers on PostgreSQL" "$bin/store_bench_list12 '$shared'" "psql -Atc 'select * from users' '$shared'" ratio 1.0 64
# Keys in the window's list, each to the list painted: typing the start of a name (a name near
# the end, a prefix nobody has, a search that wraps round, one in the middle), then End; the
# slowest of each.
for engine in SQLite PG; do
    store=$big
    [ "$engine" = PG ] && store=$shared
    "$bin/window_bench_keys" "$store" user999999 zzz admin user5 '<Home>' '<End>' '<Home>' '<End>' \
        >"$work/keys" 2>/dev/null
    awk -F'\t' -v e="$engine" '
        $1 ~ /^</ { if ($1 == "<End>" && $2 > end) end = $2; next }
        { if ($2 > max) { max = $2; at = $1 } }
        END {
            printf "%-28s %9.1f ms  (slowest key, \"%s\"; <= 50 ms per key)                %s\n",
                "type-ahead " e, max, at, max <= 50 ? "met" : "NOT MET"
            printf "%-28s %9.1f ms  (the last user shown; <= 100 ms)                      %s\n",
                "End key " e, end, end <= 100 ? "met" : "NOT MET"
        }' "$work/keys"
done
