#!/usr/bin/env bash
# Moves a store of USERS users (default 100,000) with some history from SQLite to PostgreSQL
# with copy-store, as a firm that outgrows one workstation does, and prints the time and peak
# memory of the copy; then checks that sampled passwords verify on the copy (and a wrong one
# does not) and that the audit trail reads the same on both sides.
# PostgreSQL is ORB_TEST_POSTGRES_URL's server (a schema of its own, dropped afterwards),
# else a throwaway cluster.
# Usage: bench/run_copy_store_bench.sh BIN_DIR [USERS]
#   (cmake --preset bench && cmake --build --preset bench: BIN_DIR is build-bench/bin)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:?usage: run_copy_store_bench.sh BIN_DIR [USERS]}")
users=${2:-100000}
work=$(mktemp -d /tmp/orb-bench.XXXXXX)
source bench/postgres_schema.sh
cleanup() {
    bench_postgres_stop
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen ORB_SETTINGS_DIR="$work" ORB_LANG=chs XDG_RUNTIME_DIR="$work"
"$bin/orb-usermgr" register >/dev/null

source_store="$work/users.sqlite"
echo "seeding $users users in SQLite..." >&2
"$bin/store_bench_seed" "$source_store" "$users"
host=("$bin/orb-usermgr" --store "$source_store")
# Some history to carry over: changes, grants, a deletion.
"${host[@]}" set-user user000001 --description 出纳 >/dev/null
"${host[@]}" grant user000002 --object 1 --allow 用户维护 >/dev/null
"${host[@]}" copy-grants user000002 user000003 >/dev/null
"${host[@]}" set-user user000004 --disabled >/dev/null
"${host[@]}" delete-user user000005 >/dev/null

bench_postgres_start
/usr/bin/time -f "%e %M" -o "$work/time" "${host[@]}" copy-store --to "$shared" >"$work/copied"
read -r seconds kilobytes <"$work/time"
printf 'copy-store of %s users, SQLite to PostgreSQL: %.1f s, peak %.0f MB\n' \
    "$users" "$seconds" "$(echo "$kilobytes / 1024" | bc -l)"

# The floor: the same users alone through sqlite3 -csv and psql's \copy into the users table
# of an empty store of this program (its keys, indexes and triggers), in a schema of its own.
columns="FUserID, FName, FType, FDescription, FPassword, FForbidden, FSafeMode, FAcctAuth,
 FCreator, FcreateTime, FLastUpdatedUser, FLastUpdatedTime, FNameKey, FNameSkeleton, FVersion"
columns=$(tr -d '\n' <<<"$columns")
psql -X -q "$ORB_TEST_POSTGRES_URL" -c "CREATE SCHEMA ${schema}_floor"
floor_store="${shared%"$schema"}${schema}_floor"
"$bin/orb-usermgr" --store "$floor_store" users >/dev/null
psql -X -q "$floor_store" -c "DELETE FROM users"
start=$EPOCHREALTIME
sqlite3 -csv "$source_store" "SELECT $columns FROM users" |
    psql -X -q "$floor_store" -c "\copy users ($columns) from stdin csv"
floor=$(awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", e - s }')
psql -X -q "$ORB_TEST_POSTGRES_URL" -c "DROP SCHEMA ${schema}_floor CASCADE" 2>/dev/null
awk -v c="$seconds" -v f="$floor" 'BEGIN {
    printf "sqlite3 -csv | psql \\copy users of the same rows: %.1f s; copy-store %.2f x (<= 1.5)\n", f, c / f }'

target=("$bin/orb-usermgr" --store "$shared")
# Compared before the password checks below, which the copy's trail records: both trails end
# with the copy's record, each written in its own moment, and the rest is the same.
cmp <("${host[@]}" audit --json | sed '$d') <("${target[@]}" audit --json | sed '$d') ||
    { echo "the audit trail differs on the copy" >&2; exit 1; }
for name in user000001 user000777 "$(printf 'user%06d' $((users / 2)))" "$(printf 'user%06d' "$users")"; do
    printf bench | "${target[@]}" verify-password "$name" >/dev/null ||
        { echo "the password of $name does not verify on the copy" >&2; exit 1; }
done
if printf wrong | "${target[@]}" verify-password user000777 >/dev/null 2>&1; then
    echo "a wrong password verifies on the copy" >&2
    exit 1
fi
echo "sampled passwords verify on the copy, a wrong one does not; the audit trail is the same"
