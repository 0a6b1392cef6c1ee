#!/usr/bin/env bash
# The middle-tier server's cost, each action as a whole process through the server (TLS on
# loopback, certificates made here) against the same action on the store directly:
#   users --json (every user)                      <= 1.5 x, < 64 MB client and server
#   set-user NAME, verify-password NAME, grants    <= 2 x (median, one workstation)
#   sign-in                                        the time of the password hash, said
# Times are medians of RUNS runs after a warm-up, on SQLite and on PostgreSQL.
# Usage: bench/run_server_bench.sh BIN_DIR [RUNS] [USERS]
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:?usage: run_server_bench.sh BIN_DIR [RUNS] [USERS]}")
runs=${2:-5}
users=${3:-1000000}
work=$(mktemp -d /tmp/orb-bench.XXXXXX)
source bench/postgres_schema.sh
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    bench_postgres_stop
    rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen ORB_SETTINGS_DIR="$work" ORB_LANG=chs XDG_RUNTIME_DIR="$work"
"$bin/orb-usermgr" register >/dev/null

source bench/certificates.sh
bench_make_certificates "$work"

source bench/timing.sh

# label, through the server, directly, ratio limit, memory limit in MB (0: none)
report() {
    local label=$1 remote=$2 direct=$3 limit=$4 mb_limit=$5 t a mb
    t=$(median_ms "$remote")
    a=$(median_ms "$direct")
    mb=$(peak_mb "$remote")
    awk -v l="$label" -v t="$t" -v a="$a" -v lim="$limit" -v mb="$mb" -v mbl="$mb_limit" 'BEGIN {
        v = t / a; ok = v <= lim
        mem = sprintf("%7.1f MB", mb); if (mbl > 0) { mem = mem sprintf(" (< %s)", mbl); ok = ok && mb < mbl }
        printf "%-30s %8.0f ms  direct %8.0f ms  %5.2f x (<= %s)  client %-16s %s\n", l, t, a, v, lim, mem, ok ? "met" : "NOT MET"
    }'
}

bench_store() {
    local engine=$1 location=$2
    printf 'secret' | "$bin/orb-usermgr" --store "$location" set-user admin --password-stdin >/dev/null
    "$bin/orb-usermgr" serve --store "$location" --listen 127.0.0.1:0 --tls-cert "$work/server.pem" \
        --tls-key "$work/server.key" >"$work/serve.out" 2>"$work/serve.err" &
    server_pid=$!
    for _ in $(seq 1 100); do grep -q serving "$work/serve.out" && break; sleep 0.1; done
    local address
    address=$(sed -n 's/.* on \(.*\)$/\1/p' "$work/serve.out")
    local remote="$bin/orb-usermgr --server $address --server-ca $work/ca.pem"
    local direct="$bin/orb-usermgr --store '$location'"
    local t
    t=$(median_ms "printf secret | $remote sign-in admin")
    printf '%s, %s users, median of %s runs\n' "$engine" "$users" "$runs"
    printf '%-30s %8.0f ms  (the Argon2id check of the password, and one session)\n' "sign-in" "$t"
    printf secret | $remote sign-in admin >/dev/null
    awk '/VmHWM/ { printf "%-30s %8.1f MB\n", "server peak, signing in", $2 / 1024 }' "/proc/$server_pid/status"
    # The peak from here on is the listing's: Argon2's 64 MiB of each sign-in is given back.
    echo 5 >"/proc/$server_pid/clear_refs"
    report "users --json" "$remote users --json" "$direct users --json" 1.5 64
    awk '/VmHWM/ { printf "%-30s %8.1f MB (< 64)\n", "server peak, listing", $2 / 1024 }' "/proc/$server_pid/status"
    report "set-user NAME" "$remote set-user user000007 --description x" "$direct set-user user000007 --description x" 2.0 0
    report "grants NAME" "$remote grants user000007" "$direct grants user000007" 2.0 0
    report "verify-password NAME" "printf bench | $remote verify-password user000007" "printf bench | $direct verify-password user000007" 2.0 0
    kill "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}

echo "seeding $users users in SQLite..." >&2
"$bin/store_bench_seed" "$work/big.sqlite" "$users"
bench_store SQLite "$work/big.sqlite"

bench_postgres_start
echo "seeding $users users in PostgreSQL..." >&2
"$bin/store_bench_seed" "$shared" "$users"
bench_store PostgreSQL "$shared"
