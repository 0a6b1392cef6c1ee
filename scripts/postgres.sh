#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and benchmarks, on a unix socket in its own
# folder (no TCP port), trusting local connections, without fsync: nothing in it outlives
# the run.
#   scripts/postgres.sh start DIR   makes the cluster in the empty folder DIR (whose parent the
#                                   server's user can enter, /tmp for one), starts it and
#                                   prints the line `export ORB_TEST_POSTGRES_URL=...`
#   scripts/postgres.sh stop DIR    stops it and removes DIR
#   scripts/postgres.sh standby PRIMARY DIR
#                                   a streaming standby of the cluster in PRIMARY, copied with
#                                   pg_basebackup into the empty folder DIR and started; prints
#                                   its URL like start
#   scripts/postgres.sh halt DIR    stops the server at once, as a crash does, keeping DIR
#   scripts/postgres.sh promote DIR makes the standby in DIR the primary
# ORB_POSTGRES_OPTIONS adds server options (for example "-c max_connections=5").
# PostgreSQL refuses to run as root: as root the cluster belongs to the postgres system user
# that Debian's package makes.
set -euo pipefail

bin=${ORB_POSTGRES_BIN:-/usr/lib/postgresql/15/bin}
action=${1:?usage: postgres.sh start|stop|halt|promote DIR, or standby PRIMARY DIR}
dir=${2:?usage: postgres.sh start|stop|halt|promote DIR, or standby PRIMARY DIR}

source "$(dirname "$0")/server_owner.sh"

case "$action" in
start)
    [ -x "$bin/initdb" ] || { echo "postgres.sh: no PostgreSQL server in $bin" >&2; exit 1; }
    owned_folder "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U orb -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    # listen_addresses '' keeps the server off the network: the socket in DIR is its only door.
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off ${ORB_POSTGRES_OPTIONS:-}" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    "$bin/createdb" -h "$dir" -U orb orbtest
    echo "export ORB_TEST_POSTGRES_URL='postgresql://orb@/orbtest?host=$dir'"
    ;;
standby)
    primary=$dir
    dir=${3:?usage: postgres.sh standby PRIMARY DIR}
    owned_folder "$dir"
    as_owner "$bin/pg_basebackup" -h "$primary" -U orb -D "$dir/data" -R -X stream --checkpoint=fast --no-sync \
        >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -c listen_addresses= ${ORB_POSTGRES_OPTIONS:-}" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "export ORB_TEST_POSTGRES_URL='postgresql://orb@/orbtest?host=$dir'"
    ;;
halt)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
promote)
    as_owner "$bin/pg_ctl" -D "$dir/data" -w -t 60 promote >/dev/null
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: postgres.sh start|stop|halt|promote DIR, or standby PRIMARY DIR" >&2
    exit 2
    ;;
esac
