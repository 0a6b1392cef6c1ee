#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error) and its desktop entry with
# desktop-file-validate, installs it as an administrator would, uses it from /usr/bin,
# removes it, and checks that it registered the component on install and unregistered it on
# removal, leaving the rest of the machine's registry file as it was.
#   scripts/package_check.sh [BUILD_FOLDER]   (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
registry=/etc/xdg/orb-usermgr/registry.conf
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# A folder already configured (the test run's) keeps its settings, its prefix included: the
# package installs under /usr whatever the prefix. A new one builds the product alone.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORB_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
package=$(realpath "$build"/orb-usermgr_*.deb)
echo "package_check: built $package"

if dpkg-deb --contents "$package" | grep -q '\./usr/local/'; then
    echo "package_check: the package installs under /usr/local" >&2
    exit 1
fi
# lintian runs as a user (it refuses root); errors fail the check, warnings are shown.
lintian_log=$(mktemp)
if [ "$(id -u)" -eq 0 ]; then
    chmod a+r "$package" "$lintian_log"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp \
        lintian --tag-display-limit 0 "$package" >"$lintian_log" 2>&1 || true
else
    lintian --tag-display-limit 0 "$package" >"$lintian_log" 2>&1 || true
fi
cat "$lintian_log"
if grep -q '^E: ' "$lintian_log"; then
    echo "package_check: lintian found errors in the package" >&2
    exit 1
fi
rm -f "$lintian_log"
desktop-file-validate packaging/orb-usermgr.desktop
echo "package_check: lintian and desktop-file-validate find no error"

scratch=$(mktemp -d)
cleanup() {
    rm -rf "$scratch"
    # The machine's registry as it was before the check, whatever happened.
    if [ -f "$registry" ]; then
        $sudo sed -i '/^; kept by the administrator$/,/^@=kept$/d' "$registry"
        [ -s "$registry" ] || $sudo rm -f "$registry" "$registry.lock"
    fi
}
trap cleanup EXIT

# Another program's line in the machine's registry, which install and removal must keep.
$sudo mkdir -p "$(dirname "$registry")"
printf '; kept by the administrator\n[HKEY_CLASSES_ROOT\\Other.Program]\n@=kept\n' |
    $sudo tee -a "$registry" >/dev/null
before=$($sudo grep -v '^$' "$registry" || true)

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -qq "$package" >/dev/null
grep -q 'ORBUserMgr.cUserMgr' "$registry" || { echo "package_check: not registered in $registry" >&2; exit 1; }

# As a user of the machine: the registry of /etc/xdg only, a store of their own.
run() {
    env -u ORB_SETTINGS_DIR XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
        QT_QPA_PLATFORM=offscreen "$@"
}
# The English catalogue comes from the installed data folder.
run /usr/bin/orb-usermgr --store "$scratch/users.sqlite" --lang en users | grep -q 'System Administrator' ||
    { echo "package_check: 'users' from /usr/bin did not list the administrator in English" >&2; exit 1; }
run /usr/bin/orb-usermgr --store "$scratch/users.sqlite" --lang en --screenshot "$scratch/window.png" >/dev/null
[ -s "$scratch/window.png" ] || { echo "package_check: no screenshot" >&2; exit 1; }
man -w orb-usermgr >/dev/null
# The server runs from its libexec folder, and its contract is there for other clients.
serve_usage=$(run /usr/bin/orb-usermgr serve 2>&1 || true)  # without options: its usage, exit 2
grep -q 'usage: orb-usermgr serve' <<<"$serve_usage" ||
    { echo "package_check: orb-usermgr serve does not run: $serve_usage" >&2; exit 1; }
test -f /usr/share/orb-usermgr/proto/orb_usermgr.proto ||
    { echo "package_check: the server's contract is not installed" >&2; exit 1; }
run /usr/bin/orb-usermgr serve --help | grep -q 'stall-timeout' ||
    { echo "package_check: orb-usermgr serve --help says nothing" >&2; exit 1; }
# The service is installed, not enabled, and its settings are a conffile.
systemd-analyze verify /lib/systemd/system/orb-usermgr-server.service 2>/dev/null ||
    grep -q '^ExecStart=/usr/libexec/orb-usermgr/orb-usermgr-server ' \
        /lib/systemd/system/orb-usermgr-server.service ||
    { echo "package_check: the server's systemd unit is not installed" >&2; exit 1; }
test ! -e /etc/systemd/system/multi-user.target.wants/orb-usermgr-server.service ||
    { echo "package_check: the server's service was enabled on install" >&2; exit 1; }
dpkg-query --showformat='${Conffiles}' --show orb-usermgr | grep -q '/etc/orb-usermgr/server.conf' ||
    { echo "package_check: /etc/orb-usermgr/server.conf is not a conffile" >&2; exit 1; }
echo "package_check: installed; users and a screenshot work from /usr/bin"

$sudo apt-get remove -y -qq orb-usermgr >/dev/null
if grep -q -i 'ORBUserMgr' "$registry"; then
    echo "package_check: the registration stayed in $registry after removal" >&2
    exit 1
fi
after=$($sudo grep -v '^$' "$registry" || true)
if [ "$before" != "$after" ]; then
    printf 'package_check: removal changed other lines of %s:\n%s\n' "$registry" "$after" >&2
    exit 1
fi
echo "package_check: removed; the registration is gone and the rest of $registry is as it was"
