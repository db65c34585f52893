#!/usr/bin/env bash
# Runs one command as a client of a private headless sway. sway refuses to run as root, so
# as root (CI) it runs as a system user of its own, created here when missing, with a
# private runtime directory (0700, owned by that user). The command keeps our own user:
# root reaches the socket anyway, and an ordinary user runs sway as itself. Everything
# started here is stopped when the command ends.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
command -v sway >/dev/null || { echo "run-under-sway: sway is missing (scripts/install-deps)" >&2; exit 1; }

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
sway_pid=
cleanup() {
    if [ -n "$sway_pid" ]; then
        # sway may sit out a TERM (it is ignored when inherited so): KILL after a grace.
        kill "$sway_pid" 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$sway_pid" 2>/dev/null || break; sleep 0.05; done
        kill -KILL "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

runtime="$work/runtime"
mkdir -m 700 "$runtime"
cp "$here/sway.conf" "$work/sway.conf"
# SWAY_XWAYLAND=1: with XWayland, its display exported to the command as DISPLAY.
[ "${SWAY_XWAYLAND:-0}" = 1 ] && sed -i 's/^xwayland disable$/xwayland enable/' "$work/sway.conf"
as_compositor=()
if [ "$(id -u)" -eq 0 ]; then
    user=vantrel-sway
    # Another run may create the user at the same moment.
    id -u "$user" >/dev/null 2>&1 ||
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
            "$user" 2>/dev/null || id -u "$user" >/dev/null
    chmod 711 "$work"
    chmod 644 "$work/sway.conf"
    chown "$user:" "$runtime"
    as_compositor=(setpriv "--reuid=$user" "--regid=$user" --init-groups)
fi

"${as_compositor[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    WLR_HEADLESS_OUTPUTS=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 </dev/null &
sway_pid=$!

socket=
for _ in $(seq 100); do
    for candidate in "$runtime"/wayland-*; do
        case "$candidate" in *.lock) continue ;; esac
        [ -S "$candidate" ] && socket=$(basename "$candidate") && break 2
    done
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$socket" ] || { echo "run-under-sway: sway did not start" >&2; cat "$work/sway.log" >&2; exit 1; }

export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
# The Wayland socket comes before the configuration is read and the output made; the IPC
# answers only once sway's loop runs, so the command does not meet a compositor still starting.
for _ in $(seq 100); do
    SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$SWAYSOCK" ] && timeout 10 swaymsg -s "$SWAYSOCK" -t get_outputs >/dev/null 2>&1 && break
    SWAYSOCK=
    sleep 0.05
done
[ -n "$SWAYSOCK" ] || { echo "run-under-sway: sway does not answer" >&2; cat "$work/sway.log" >&2; exit 1; }
export SWAYSOCK
unset DISPLAY WAYLAND_SOCKET
if [ "${SWAY_XWAYLAND:-0}" = 1 ]; then
    # sway's own children know the display it gave XWayland.
    # Its access control lets in only sway's user: the command's user too. (A script, as
    # sway's command line splits at ';'.)
    printf '#!/bin/sh\nxhost +si:localuser:%s >/dev/null\necho "$DISPLAY" >"$XDG_RUNTIME_DIR/xwayland-display"\n' \
        "$(id -un)" >"$work/xwayland-setup"
    chmod 755 "$work/xwayland-setup"
    swaymsg -s "$SWAYSOCK" exec "$work/xwayland-setup" >/dev/null
    for _ in $(seq 100); do
        [ -s "$runtime/xwayland-display" ] && break
        sleep 0.05
    done
    DISPLAY=$(cat "$runtime/xwayland-display" 2>/dev/null) || true
    [ -n "$DISPLAY" ] || { echo "run-under-sway: no XWayland display" >&2; exit 1; }
    export DISPLAY
fi
status=0
"$@" || status=$?
exit "$status"
