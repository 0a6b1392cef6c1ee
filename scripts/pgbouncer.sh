#!/usr/bin/env bash
# A throwaway PgBouncer in transaction pooling mode in front of a PostgreSQL server, as a firm
# puts one in front of its shared store, on a unix socket in its own folder (no TCP port).
#   scripts/pgbouncer.sh start DIR SERVER_SOCKET_DIR   starts it in the empty folder DIR (whose
#                         parent the server's user can enter, /tmp for one) and prints the line
#                         `export ORB_TEST_PGBOUNCER_URL=...` (the database orbtest through it)
#   scripts/pgbouncer.sh stop DIR                       stops it and removes DIR
# ORB_PGBOUNCER_POOL_SIZE sets the server connections per database (default 20).
# Every database of the server is reachable through it by name. PgBouncer refuses to run as
# root: as root it runs as the postgres system user, like the server.
set -euo pipefail

action=${1:?usage: pgbouncer.sh start DIR SERVER_SOCKET_DIR | stop DIR}
dir=${2:?usage: pgbouncer.sh start DIR SERVER_SOCKET_DIR | stop DIR}

source "$(dirname "$0")/server_owner.sh"

case "$action" in
start)
    server=${3:?usage: pgbouncer.sh start DIR SERVER_SOCKET_DIR}
    command -v pgbouncer >/dev/null || [ -x /usr/sbin/pgbouncer ] \
        || { echo "pgbouncer.sh: PgBouncer is not installed" >&2; exit 1; }
    owned_folder "$dir"
    printf '"orb" ""\n' >"$dir/userlist.txt"
    cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=$server port=5432

[pgbouncer]
listen_addr =
listen_port = 6432
unix_socket_dir = $dir
auth_type = trust
auth_file = $dir/userlist.txt
pool_mode = transaction
default_pool_size = ${ORB_PGBOUNCER_POOL_SIZE:-20}
max_client_conn = 2000
max_db_connections = 0
query_wait_timeout = 60
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
admin_users = orb
INI
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"/*; fi
    as_owner /usr/sbin/pgbouncer -d "$dir/pgbouncer.ini" >/dev/null 2>&1 \
        || { cat "$dir/pgbouncer.log" >&2 2>/dev/null; exit 1; }
    for _ in $(seq 100); do
        [ -S "$dir/.s.PGSQL.6432" ] && break
        sleep 0.1
    done
    [ -S "$dir/.s.PGSQL.6432" ] || { cat "$dir/pgbouncer.log" >&2; exit 1; }
    echo "export ORB_TEST_PGBOUNCER_URL='postgresql://orb@/orbtest?host=$dir&port=6432'"
    ;;
stop)
    if [ -f "$dir/pgbouncer.pid" ]; then
        kill "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -f "$dir/pgbouncer.pid" ] || break
            sleep 0.1
        done
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: pgbouncer.sh start DIR SERVER_SOCKET_DIR | stop DIR" >&2
    exit 2
    ;;
esac
