#!/usr/bin/env bash
# Reads orb-usermgr's windows as a screen reader does: on a real X display (Xvfb), with the
# session's accessibility bus (at-spi2-core) and Qt's AT-SPI bridge on, the user list and the
# user properties dialog are read through python3-pyatspi, in Chinese and in English. Every
# text field, button, check box, option button, list and tree must have a name. The trees
# read are written to OUT_DIR (default: a temporary folder).
#
#   tests/e2e/read_accessible_tree.sh BIN_DIR [OUT_DIR]
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
if [ -z "${ORB_IN_SESSION_BUS:-}" ]; then
    # The bus daemon's notices (activations, its file limit) are not the test's output.
    ORB_IN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
fi
unset QT_QPA_PLATFORM
out_dir=${2:-}
work=$(mktemp -d)
[ -n "$out_dir" ] || out_dir=$work/trees
mkdir -p "$out_dir"

fail() {
    echo "read_accessible_tree: $*" >&2
    exit 1
}

pid=""
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The accessibility bus, started on the session bus's demand as in a desktop session (its
# registry comes with it); Qt asks the session bus where it is.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "the accessibility bus (at-spi2-core) did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

export ORB_SETTINGS_DIR=$work/settings
mkdir -p "$ORB_SETTINGS_DIR"
host=("$bin_dir/orb-usermgr" --store "$work/users.sqlite")
"$bin_dir/orb-usermgr" register >/dev/null
printf 'pw' | "${host[@]}" add-user bob --description 出纳 --password-stdin >/dev/null

read_window() {  # language, title, file
    # The system's Python, which python3-pyatspi is installed for.
    /usr/bin/python3 "$here/accessible_tree.py" orb-usermgr "$2" >"$3" ||
        { cat "$3" >&2; fail "$1: the window '$2' has controls without a name"; }
    echo "read_accessible_tree: $1: '$2': $(wc -l <"$3") accessible objects read"
}

for language in chs en; do
    export ORB_LANG=$language
    if [ "$language" = chs ]; then
        list_title='系统用户管理' dialog_title='用户属性 - bob' cancel_key=alt+e  # 退出(E)
    else
        list_title='System User Management' dialog_title='User Properties - bob' cancel_key=alt+c
    fi
    "${host[@]}" --user 1 2>"$work/stderr" &
    pid=$!
    list=$(timeout 20 xdotool search --sync --onlyvisible --name "^$list_title\$" | head -1) ||
        fail "$language: the user list did not open"
    sleep 0.5
    read_window "$language" "$list_title" "$out_dir/user_list.$language.txt"

    # bob (the second row), then 用户(U) → 属性(P).
    xdotool key --window "$list" Down
    sleep 0.2
    xdotool key --window "$list" alt+u
    sleep 0.4
    xdotool key p
    timeout 20 xdotool search --sync --onlyvisible --name "^$dialog_title\$" >/dev/null ||
        fail "$language: the properties dialog did not open"
    sleep 0.5
    read_window "$language" "$dialog_title" "$out_dir/user_properties.$language.txt"

    xdotool key "$cancel_key"
    for _ in $(seq 1 20); do
        [ "$(xdotool search --onlyvisible --name "^$dialog_title\$" 2>/dev/null | wc -l)" -eq 0 ] &&
            break
        sleep 0.25
    done
    xdotool key --window "$list" alt+u
    sleep 0.4
    xdotool key x
    for _ in $(seq 1 40); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -0 "$pid" 2>/dev/null && fail "$language: the window did not close"
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$language: exit status $status"; }
done
# A store that cannot be opened: the window does not open, and a message box says why in the
# chosen language, the place and the engine's words kept to its details; then a non-zero exit.
printf 'not a store' >"$work/damaged.sqlite"
for language in chs en cht; do
    export ORB_LANG=$language
    case $language in
    chs) title='诺凡提示' said='用户存储已损坏，或者该文件不是用户存储。' ;;
    en) title='Norvane Notice' said='The user store is damaged, or the file is not a user store.' ;;
    cht) title='諾凡提示' said='使用者存放區已損毀，或者該檔案不是使用者存放區。' ;;
    esac
    "$bin_dir/orb-usermgr" --store "$work/damaged.sqlite" --user 1 2>"$work/stderr" &
    pid=$!
    box=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -1) ||
        fail "$language: no message box for a store that cannot be opened"
    sleep 0.5
    read_window "$language" "$title" "$out_dir/store_open_failure.$language.txt"
    grep -qF "$said" "$out_dir/store_open_failure.$language.txt" ||
        { cat "$out_dir/store_open_failure.$language.txt" >&2; fail "$language: the reason is not said"; }
    ! grep -qF "damaged.sqlite" <(grep -v "^ *text: " "$out_dir/store_open_failure.$language.txt" | grep -i "label") ||
        fail "$language: the message names the file outside its details"
    xdotool windowactivate --sync "$box" 2>/dev/null || true
    xdotool key Return
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 1 ] || fail "$language: exit status $status, not 1"
done

echo "read_accessible_tree: every control named; trees in $out_dir"
