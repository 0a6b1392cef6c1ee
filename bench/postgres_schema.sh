# Sourced by the benchmarks that use PostgreSQL, from the repository's top folder.
# bench_postgres_start: a schema of the benchmark's own on ORB_TEST_POSTGRES_URL's server, or
# on a throwaway cluster (in a folder of its own: the server's user must reach it) when that
# is unset; $shared is then the store's URL. bench_postgres_stop drops the schema, or stops
# the cluster; it is safe to call when nothing was started.
schema=orb_bench_$$

bench_postgres_start() {
    if [ -z "${ORB_TEST_POSTGRES_URL:-}" ]; then
        pg_dir=$(mktemp -d /tmp/orb-pg.XXXXXX)
        eval "$(bash scripts/postgres.sh start "$pg_dir")"
    fi
    psql -q "$ORB_TEST_POSTGRES_URL" -c "CREATE SCHEMA $schema" >/dev/null
    local separator='?'
    [[ "$ORB_TEST_POSTGRES_URL" == *\?* ]] && separator='&'
    shared="${ORB_TEST_POSTGRES_URL}${separator}options=-csearch_path%3D$schema"
}

bench_postgres_stop() {
    if [ -n "${pg_dir:-}" ]; then
        bash scripts/postgres.sh stop "$pg_dir"
    elif [ -n "${ORB_TEST_POSTGRES_URL:-}" ]; then
        psql -q "$ORB_TEST_POSTGRES_URL" -c "DROP SCHEMA IF EXISTS $schema CASCADE" >/dev/null 2>&1 || true
    fi
}
