#!/usr/bin/env bash
# Drives orb-usermgr's window on a real X display (Xvfb) with real key presses and clicks,
# as a person would: the menu by its access key, a right click, a double click, F1. Each
# session must end with the process exiting 0.
#
#   tests/e2e/drive_window.sh BIN_DIR
#
# Runs itself under xvfb-run when no display is set.
set -euo pipefail

bin_dir=$(cd "$1" && pwd)
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ORB_SETTINGS_DIR=$work/settings ORB_LANG=chs
mkdir -p "$ORB_SETTINGS_DIR"
host=("$bin_dir/orb-usermgr" --store "$work/users.sqlite")
"$bin_dir/orb-usermgr" register >/dev/null
printf 'pw' | "${host[@]}" add-user bob --password-stdin >/dev/null
printf 'pw' | "${host[@]}" add-user clerk --password-stdin >/dev/null  # no grant at all

# Rows of the list, in window coordinates: the header ends above the first row.
row_x=60
row_y=(0 88 106 124)  # admin, bob, clerk

fail() {
    echo "drive_window: $*" >&2
    exit 1
}

pid=""
list=""
open_list() {
    "${host[@]}" --user "$1" 2>"$work/stderr" &
    pid=$!
    list=$(timeout 20 xdotool search --sync --onlyvisible --name '^系统用户管理$' | head -1) ||
        fail "the user list did not open"
    sleep 0.5
}

visible_count() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l
}

# The window must not show a window whose title matches, for a moment.
expect_no_window() {
    for _ in 1 2 3 4 5 6; do
        [ "$(visible_count "$1")" -eq 0 ] || fail "$2"
        sleep 0.25
    done
}

expect_exit_zero() {
    for _ in $(seq 1 40); do
        if ! kill -0 "$pid" 2>/dev/null; then
            local status=0
            wait "$pid" || status=$?
            [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$1: exit status $status"; }
            echo "drive_window: $1: exit 0"
            return
        fi
        sleep 0.25
    done
    kill "$pid" 2>/dev/null || true
    fail "$1: the window did not close"
}

exit_by_menu() {
    xdotool key --window "$list" alt+u
    sleep 0.4
    xdotool key x
}

# 1. 用户(U) then 退出(X).
open_list 1
exit_by_menu
expect_exit_zero "Alt+U, X"

# 2. Left-click bob, right-click the administrator, then 授权(A): nothing may open.
open_list 1
xdotool mousemove --window "$list" "$row_x" "${row_y[2]}" click 1
sleep 0.3
xdotool mousemove --window "$list" "$row_x" "${row_y[1]}" click 3
sleep 0.4
xdotool key a
expect_no_window '授权用户' "authorize opened for the administrator after a right click"
xdotool key Escape
sleep 0.2
exit_by_menu
expect_exit_zero "right click on the administrator"

# 3. A user without rights double-clicks bob: no properties dialog.
open_list 3
xdotool mousemove --window "$list" "$row_x" "${row_y[2]}" click --repeat 2 --delay 80 1
expect_no_window '用户属性' "a user without rights opened the properties by double click"
exit_by_menu
expect_exit_zero "double click without rights"
printf 'pw' | "${host[@]}" verify-password bob >/dev/null || fail "bob's password changed"

# 4. F1, then close the help with Escape while the list is open.
open_list 1
xdotool key --window "$list" F1
# A title of its own, so it is not taken for the list.
for _ in $(seq 1 20); do
    [ "$(visible_count '^系统用户管理 - 帮助$')" -eq 1 ] && break
    sleep 0.25
done
[ "$(visible_count '^系统用户管理 - 帮助$')" -eq 1 ] || fail "F1 opened no help"
sleep 0.5
help=$(xdotool search --onlyvisible --name '^系统用户管理 - 帮助$' | head -1)
# Typed where a person types: the help has the focus.
xdotool windowfocus --sync "$help" 2>/dev/null || true
xdotool key Next
xdotool key Escape
for _ in $(seq 1 20); do
    [ "$(visible_count '^系统用户管理 - 帮助$')" -eq 0 ] && break
    sleep 0.25
done
[ "$(visible_count '^系统用户管理 - 帮助$')" -eq 0 ] || fail "the help could not be closed"
[ "$(visible_count '^系统用户管理$')" -eq 1 ] || fail "the list did not stay open"
exit_by_menu
expect_exit_zero "F1, then the help closed"

# 5. An operator nobody is, started as a desktop entry starts it (standard error read by
# nobody): the refusal comes in a message box, in the chosen language, and Enter closes it.
"${host[@]}" --user 99999 --lang en 2>"$work/stderr" </dev/null &
pid=$!
refusal=$(timeout 20 xdotool search --sync --onlyvisible --name '^Norvane Notice$' | head -1) ||
    fail "the refusal was not shown in a window"
sleep 0.3
xdotool windowfocus --sync "$refusal" 2>/dev/null || true
xdotool key Return
status=0
for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.25
done
wait "$pid" || status=$?
[ "$status" -eq 1 ] || fail "a refused operator: exit status $status"
grep -q "not an existing user" "$work/stderr" || fail "a refused operator: nothing on standard error"
echo "drive_window: a refused operator: told in a message box, exit 1"

# 6. Through a middle-tier server: the window first asks who logs in; a wrong password is said
# and typed again; then the list opens, its title saying who is logged in where.
printf 'secret' | "${host[@]}" set-user admin --password-stdin >/dev/null
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$bin_dir/orb-usermgr" serve --store "$work/users.sqlite" --listen "unix:$work/s.sock" \
    >"$work/serve.out" 2>"$work/serve.err" &
server=$!
for _ in $(seq 1 40); do grep -q serving "$work/serve.out" && break; sleep 0.25; done
"$bin_dir/orb-usermgr" --server "unix:$work/s.sock" 2>"$work/stderr" &
pid=$!
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^登录到用户管理服务器$' | head -1) ||
    fail "the log-in dialog did not open"
sleep 0.3
xdotool type --window "$dialog" admin
xdotool key --window "$dialog" Tab
xdotool type --window "$dialog" wrong
xdotool key --window "$dialog" Return
notice=$(timeout 20 xdotool search --sync --onlyvisible --name '^诺凡提示$' | head -1) ||
    fail "a wrong password was not said"
xdotool windowfocus --sync "$notice" 2>/dev/null || true
xdotool key Return
sleep 0.3
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type --window "$dialog" secret
xdotool key --window "$dialog" Return
list=$(timeout 20 xdotool search --sync --onlyvisible --name "^系统用户管理 - 已登录到 unix:$work/s.sock 的 admin\$" |
    head -1) || fail "the list did not say who is logged in where"
sleep 0.5
exit_by_menu
expect_exit_zero "logged in through a server"
kill "$server"
wait "$server" || fail "the server did not stop cleanly"
grep -q "sign-in" <("${host[@]}" audit) || fail "the sign-in through the window is not on record"

echo "drive_window: 6 sessions, every one ended as it should"
