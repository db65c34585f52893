#!/usr/bin/env bash
# Runs one command on a session bus of its own, with the accessibility bus on it, and no
# display: the D-Bus services need none. Everything started here ends with the command.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
for tool in dbus-run-session gdbus; do
    command -v "$tool" >/dev/null || { echo "run-on-session-bus: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 143' TERM INT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY

# The accessibility bus is started before the command, as a desktop session would.
inner='dbus-update-activation-environment XDG_RUNTIME_DIR GSETTINGS_BACKEND 2>/dev/null
gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress >/dev/null || true
exec "$@"'
dbus-run-session -- bash -c "$inner" run-on-session-bus "$@"
