#!/usr/bin/env bash
# `make install` / `make uninstall`: system-wide into a DESTDIR and per user into a home, the
# exact set of files, valid desktop entries naming the installed executable, and an uninstall
# that removes those files and nothing else.
# usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export LC_ALL=C
files_in() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }
sorted() { sort <<<"$1"; }

check_entries() { # root prefix autostart-dir
    local root=$1 prefix=$2 autostart=$3
    for entry in "$root$prefix/share/applications/vantrel.desktop" "$root$autostart/vantrel.desktop"; do
        desktop-file-validate "$entry" || fail "$entry does not validate"
        grep -qx "Exec=$prefix/bin/vantrel run" "$entry" || fail "$entry: $(grep Exec "$entry")"
    done
    [ -x "$root$prefix/bin/vantrel" ] || fail "no executable at $prefix/bin"
}

icons="share/icons/hicolor/scalable/apps"
export HOME="$work/home"
mkdir -p "$HOME"

# System-wide, staged under DESTDIR; something else already installed there stays.
dest="$work/dest"
mkdir -p "$dest/usr/local/share/applications"
echo other >"$dest/usr/local/share/applications/other.desktop"
make -s -C "$src" install BUILD="$build" DESTDIR="$dest" >/dev/null
expected="etc/xdg/autostart/vantrel.desktop
usr/local/bin/vantrel
usr/local/$icons/vantrel-keyboard.svg
usr/local/$icons/vantrel-lock.svg
usr/local/$icons/vantrel-warning.svg
usr/local/$icons/vantrel.svg
usr/local/share/applications/other.desktop
usr/local/share/applications/vantrel.desktop"
[ "$(files_in "$dest")" = "$(sorted "$expected")" ] || fail "installed:
$(files_in "$dest")"
check_entries "$dest" /usr/local /etc/xdg/autostart
make -s -C "$src" uninstall BUILD="$build" DESTDIR="$dest" >/dev/null
[ "$(files_in "$dest")" = "usr/local/share/applications/other.desktop" ] ||
    fail "left after uninstall:
$(files_in "$dest")"

# Per user: under ~/.local, started at this user's login from ~/.config/autostart.
make -s -C "$src" install BUILD="$build" PREFIX="$HOME/.local" >/dev/null
expected=".config/autostart/vantrel.desktop
.local/bin/vantrel
.local/$icons/vantrel-keyboard.svg
.local/$icons/vantrel-lock.svg
.local/$icons/vantrel-warning.svg
.local/$icons/vantrel.svg
.local/share/applications/vantrel.desktop"
[ "$(files_in "$HOME")" = "$(sorted "$expected")" ] || fail "installed per user:
$(files_in "$HOME")"
check_entries "" "$HOME/.local" "$HOME/.config/autostart"
make -s -C "$src" uninstall BUILD="$build" PREFIX="$HOME/.local" >/dev/null
[ -z "$(files_in "$HOME")" ] || fail "left after per-user uninstall:
$(files_in "$HOME")"
echo "install test passed"
