#!/usr/bin/env bash
# The Debian package: its files, its desktop entries, its conffile and its dependencies.
# usage: deb_test.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/out/vantrel_*.deb)

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
icons="./usr/share/icons/hicolor/scalable/apps"
expected="./etc/xdg/autostart/vantrel.desktop
./usr/bin/vantrel
./usr/share/applications/vantrel.desktop
$icons/vantrel-keyboard.svg
$icons/vantrel-lock.svg
$icons/vantrel-warning.svg
$icons/vantrel.svg"
[ "$files" = "$(sort <<<"$expected")" ] || fail "package files:
$files"

dpkg-deb -x "$deb" "$work/root"
for entry in usr/share/applications/vantrel.desktop etc/xdg/autostart/vantrel.desktop; do
    desktop-file-validate "$work/root/$entry" || fail "$entry does not validate"
    grep -qx "Exec=/usr/bin/vantrel run" "$work/root/$entry" || fail "$entry: wrong Exec"
done

dpkg-deb -e "$deb" "$work/control"
grep -qx "/etc/xdg/autostart/vantrel.desktop" "$work/control/conffiles" || fail "no conffile"

depends=$(dpkg-deb -f "$deb" Depends)
# What the executable links (found by dpkg-shlibdeps) and what it starts.
for package in libicu72 libx11-6 libxtst6 libxkbcommon-x11-0 libglib2.0-0 libxres1 xdg-utils; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = vantrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
echo "deb test passed"
