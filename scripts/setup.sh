#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the screenshots need.
# Idempotent: prints nothing and touches nothing when everything is present.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
    libsqlite3-dev sqlite3 libsodium-dev libicu-dev
    libpq-dev postgresql pgbouncer
    libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc openssl
    clang libclang-rt-14-dev clang-tidy
    fonts-noto-cjk xvfb xauth xdotool
    at-spi2-core python3-pyatspi dbus
    time hyperfine faketime
    clang-format dpkg-dev file man-db lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
