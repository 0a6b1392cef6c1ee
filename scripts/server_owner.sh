# Sourced by the scripts that start servers for the tests. PostgreSQL and PgBouncer refuse to
# run as root: as root they run as the postgres system user that Debian's package makes.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# Makes the folder, and as root gives it to that user.
owned_folder() {
    mkdir -p "$1"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$1"
    fi
}
