#!/usr/bin/env bash
# Sets everything up, builds, and opens the user management window on the embedded store
# (arguments are passed to orb-usermgr, e.g. --lang en, or a command such as users).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)" --target orb-usermgr orb_translations >/dev/null
# As an installer does: the component registered where hosts look for it.
build/bin/orb-usermgr register >/dev/null
exec build/bin/orb-usermgr "$@"
