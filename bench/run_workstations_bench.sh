#!/usr/bin/env bash
# Many workstations on one shared store behind PgBouncer in transaction pooling mode, against a
# server with max_connections=30: for each N, N store_bench_workstation processes at once, each
# opening a session and running ROUNDS rounds of list users, change its own user, save its
# grant. Prints, for each action, the median and the 95th percentile against the same action
# run by one workstation alone, and checks that every action succeeded and that the audit
# trail holds exactly one record for each acknowledged change.
# Each workstation waits about ORB_BENCH_THINK_MS (default 1000) before each action, as the
# person at it does; 0 runs every action back to back, which on a small machine measures how
# N processes share its cores more than the store.
# With ORB_BENCH_SERVERS=K (K >= 1), the workstations hold no database credentials: K
# middle-tier servers (orb-usermgr serve, TLS on loopback) hold the store, and every
# workstation signs in to them as its own user, who may maintain and authorize users; the
# session is then the sign-in (the password hash's time, in turns on the servers' cores).
# Usage: bench/run_workstations_bench.sh BIN_DIR [ROUNDS] [N...]   (defaults: 5 rounds; N = 30
# 120 300; BIN_DIR holds store_bench_* and orb-usermgr, built in Release by cmake --preset bench)
set -euo pipefail
cd "$(dirname "$0")/.."

bin=$(realpath "${1:?usage: run_workstations_bench.sh BIN_DIR [ROUNDS] [N...]}")
rounds=${2:-5}
shift $(($# >= 2 ? 2 : $#))
counts=("$@")
think=${ORB_BENCH_THINK_MS:-1000}
servers=${ORB_BENCH_SERVERS:-0}
[ ${#counts[@]} -gt 0 ] || counts=(30 120 300)

pg_dir=$(mktemp -d /tmp/orb-pg.XXXXXX)
pgb_dir=$(mktemp -d /tmp/orb-pgb.XXXXXX)
work=$(mktemp -d /tmp/orb-bench.XXXXXX)
server_pids=()
cleanup() {
    for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    bash scripts/pgbouncer.sh stop "$pgb_dir"
    bash scripts/postgres.sh stop "$pg_dir"
    rm -rf "$work"
}
trap cleanup EXIT
ORB_POSTGRES_OPTIONS="-c max_connections=30" bash scripts/postgres.sh start "$pg_dir" >/dev/null
eval "$(ORB_PGBOUNCER_POOL_SIZE=20 bash scripts/pgbouncer.sh start "$pgb_dir" "$pg_dir")"
store=$ORB_TEST_PGBOUNCER_URL
direct="postgresql://orb@/orbtest?host=$pg_dir"

# Each N gets users of its own, so every change of every run changes something (a save that
# changes nothing leaves no audit record); the lone workstation comes last.
total=1
for n in "${counts[@]}"; do total=$((total + n)); done
"$bin/store_bench_seed" "$store" "$total" >/dev/null

# The servers, each on the pooled store; the workstations reach them as one list.
if [ "$servers" -gt 0 ]; then
    export QT_QPA_PLATFORM=offscreen ORB_SETTINGS_DIR="$work" XDG_RUNTIME_DIR="$work"
    "$bin/orb-usermgr" register >/dev/null
    source bench/certificates.sh
    bench_make_certificates "$work"
    # Every seeded user (password "bench") may maintain and authorize users, to sign in.
    psql -X -q "$direct" -c "INSERT INTO grants (FUserID, FObjectID, FAcctID, FAccessMask, FAcctAuth)
        SELECT FUserID, 1, 0, 384, 0 FROM users WHERE FUserID > 1"
    addresses=()
    for k in $(seq 1 "$servers"); do
        "$bin/orb-usermgr" serve --store "$store" --listen 127.0.0.1:0 \
            --tls-cert "$work/server.pem" --tls-key "$work/server.key" \
            >"$work/serve-$k.out" 2>"$work/serve-$k.err" &
        server_pids+=($!)
        for _ in $(seq 1 100); do grep -q serving "$work/serve-$k.out" && break; sleep 0.1; done
        addresses+=("$(sed -n 's/.* on \(.*\)$/\1/p' "$work/serve-$k.out")")
    done
    store="grpc:$(IFS=,; echo "${addresses[*]}")"
    export ORB_BENCH_SERVER_CA="$work/ca.pem" ORB_BENCH_PASSWORD=bench
    echo "workstations through $servers server(s): ${store#grpc:}"
fi

# Every action's times of one run, by action: "ACTION MS" lines.
percentiles() {  # action file -> "median p95"
    awk -v a="$1" '$1 == a && $3 == "ok" { print $2 }' "$2" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) { print "- -"; exit }
             m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
             p = v[int(0.95 * NR + 0.999)]; if (p == "") p = v[NR]; printf "%.1f %.1f\n", m, p }'
}
audited() {
    psql -X -At "$direct" -c "SELECT count(*) FROM audit WHERE FAction IN ('change-user', 'save-grant')"
}

# One workstation alone: the reference.
before=$(audited)
"$bin/store_bench_workstation" "$store" "$(printf 'user%06d' "$total")" $((rounds * 4)) "$think" \
    >"$work/alone.txt"
first=1
printf '%-8s %6s %8s %8s %8s %8s %8s %8s\n' N failed action median p95 alone_med alone_p95 p95/alone
for n in "${counts[@]}"; do
    before=$(audited)
    pids=()
    mkdir -p "$work/ready-$n" "$work/signed-$n"
    # Started together; they begin once every one of them is up.
    for i in $(seq 1 "$n"); do
        user=$(printf 'user%06d' $((first + i - 1)))
        ORB_BENCH_READY_FILE="$work/ready-$n/$i" ORB_BENCH_GO_FILE="$work/go-$n" \
            ORB_BENCH_SIGNED_FILE="$work/signed-$n/$i" ORB_BENCH_ROUNDS_FILE="$work/rounds-$n" \
            "$bin/store_bench_workstation" "$store" "$user" "$rounds" "$think" \
            >"$work/ws-$n-$i.txt" 2>"$work/ws-$n-$i.err" &
        pids+=($!)
    done
    for _ in $(seq 3000); do
        [ "$(find "$work/ready-$n" -type f | wc -l)" -ge "$n" ] && break
        sleep 0.1
    done
    touch "$work/go-$n"
    for _ in $(seq 6000); do
        [ "$(find "$work/signed-$n" -type f | wc -l)" -ge "$n" ] && break
        sleep 0.1
    done
    touch "$work/rounds-$n"
    failed=0
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=$((failed + 1))
    done
    first=$((first + n))
    cat "$work"/ws-"$n"-*.txt >"$work/all-$n.txt"
    acknowledged=$(awk '($1 == "change" || $1 == "grant") && $3 == "ok"' "$work/all-$n.txt" | wc -l)
    failures=$(awk '$3 == "failed"' "$work/all-$n.txt" | wc -l)
    records=$(($(audited) - before))
    for action in session list change grant; do
        read -r median p95 <<<"$(percentiles "$action" "$work/all-$n.txt")"
        read -r alone_median alone_p95 <<<"$(percentiles "$action" "$work/alone.txt")"
        ratio=$(awk -v p="$p95" -v a="$alone_median" 'BEGIN { if (a > 0 && p != "-") printf "%.2f", p / a; else print "-" }')
        printf '%-8s %6s %8s %8s %8s %8s %8s %8s\n' "$n" "$((failed + failures))" "$action" \
            "$median" "$p95" "$alone_median" "$alone_p95" "$ratio"
    done
    if [ "$records" -ne "$acknowledged" ]; then
        echo "N=$n: $acknowledged acknowledged changes but $records audit records" >&2
        exit 1
    fi
    echo "N=$n: $acknowledged acknowledged changes, $records audit records, $((failed + failures)) failures"
    if [ $((failed + failures)) -ne 0 ]; then
        head -n 5 "$work"/ws-"$n"-*.err >&2 || true
    fi
    for k in $(seq 1 "$servers"); do
        awk -v k="$k" '/VmHWM/ { printf "server %s peak memory: %.1f MB\n", k, $2 / 1024 }' \
            "/proc/${server_pids[$((k - 1))]}/status"
    done
done
