#!/usr/bin/env bash
# Runs one command on a private desktop: Xvfb on a free display, openbox (which keeps
# _NET_ACTIVE_WINDOW), a session bus of its own and the accessibility bus on it. Everything
# started here is stopped when the command ends.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
for tool in Xvfb openbox dbus-run-session xdpyinfo xprop; do
    command -v "$tool" >/dev/null || { echo "run-under-xvfb: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Xvfb picks a free display number itself and writes it to fd 3. -noreset: the readiness
# probe below is the last client when it closes, and the reset that follows would refuse
# openbox (and, with no window manager holding a connection, every test's next client).
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "run-under-xvfb: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory
unset DBUS_SESSION_BUS_ADDRESS

# No key or mouse bindings: a click on the bare root window must not open a menu that
# grabs the keyboard, and no key typed by a test may be a window manager shortcut.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
openbox_pid=$!
# Before openbox interns the atom xprop says "no such atom on any window": only a window id
# counts. No pipe into `grep -q`: under pipefail, xprop killed by SIGPIPE once grep has its
# match reads as "not started".
wm_ready() {
    local out
    out=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    [[ $out == *"window id #"* ]]
}
# A loaded machine was seen taking over 10 s.
for _ in $(seq 300); do
    wm_ready && break
    sleep 0.1
done
# Tests without a window manager fail far from the cause; say it here instead.
if ! wm_ready; then
    echo "run-under-xvfb: openbox did not start" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

# Services the session bus starts on demand (the accessibility bus launcher) need the
# display; the accessibility bus is started before the command so that every application
# finds it.
inner='dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR GSETTINGS_BACKEND 2>/dev/null
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null || true
exec "$@"'
status=0
dbus-run-session -- bash -c "$inner" run-under-xvfb "$@" || status=$?
# A failure that comes from the test desktop itself shows here.
if [ "$status" -ne 0 ]; then
    kill -0 "$openbox_pid" 2>/dev/null || echo "run-under-xvfb: openbox had exited" >&2
    [ -s "$work/openbox.log" ] && { echo "run-under-xvfb: openbox said:" >&2; cat "$work/openbox.log" >&2; }
fi
exit "$status"
