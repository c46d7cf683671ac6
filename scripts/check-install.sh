#!/usr/bin/env bash
# Checks the installation from outside the build tree:
#  1. `make install` into a staging folder; the installed vorlinde-render and
#     viewer (offscreen) run on the installed sample tour from another folder;
#     the desktop entry, AppStream description and MIME type validate.
#  2. With --package (CI does this): the Debian package installs with dpkg -i,
#     its programs run, and dpkg -r removes it without leaving files behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
package=0
for arg in "$@"; do
  case $arg in
    --package) package=1 ;;
    *) build=$(cd "$arg" && pwd) ;;
  esac
done
stage=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$stage" "$work"' EXIT
unset VORLINDE_RESOURCE_LIBRARY LD_LIBRARY_PATH
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$work/config
fail() { echo "check-install: $*" >&2; exit 1; }

# Runs the programs installed under PREFIX (inside the current folder $work).
run_programs() {
  local prefix=$1 tour=$1/share/vorlinde/samples/tour.vtw
  rm -f "$work/view.png" "$work/window.png"
  "$prefix/bin/vorlinde-render" "$tour" -o view.png --size 320x200 || fail "$prefix/bin/vorlinde-render failed"
  [ -s view.png ] || fail "vorlinde-render wrote no picture"
  "$prefix/bin/vtwtool" decompile "$tour" > tour.txt || fail "$prefix/bin/vtwtool failed"
  "$prefix/bin/vorlinde" --no-about --screenshot=window.png "$tour" || fail "$prefix/bin/vorlinde failed"
  [ -s window.png ] || fail "the viewer took no screenshot"
}

echo "== staged install"
make -C "$root" --no-print-directory install BUILD="$build" PREFIX=/usr DESTDIR="$stage" >/dev/null
cd "$work"
run_programs "$stage/usr"
share=$stage/usr/share
desktop-file-validate "$share/applications/org.vorlinde.Vorlinde.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$share/metainfo/org.vorlinde.Vorlinde.metainfo.xml" || fail "AppStream description invalid"
update-mime-database "$share/mime" 2>/dev/null
cp "$share/vorlinde/samples/tour.vtw" "$work/by-name.vtw"
cp "$share/vorlinde/samples/tour.vtw" "$work/by-content"
for file in by-name.vtw by-content; do
  type=$(XDG_DATA_DIRS="$share:/usr/share" xdg-mime query filetype "$work/$file" 2>/dev/null)
  [ "$type" = application/x-vorlinde-world ] || fail "$file is typed '$type'"
done
[ -s "$share/icons/hicolor/48x48/apps/org.vorlinde.Vorlinde.png" ] || fail "no 48x48 icon"
echo "staged install: programs run, desktop files valid, .vtw typed application/x-vorlinde-world"

[ $package -eq 1 ] || exit 0
echo "== Debian package"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
make -C "$root" --no-print-directory package BUILD="$build" >/dev/null
deb=$(ls -t "$build"/vorlinde_*.deb | head -1)
$SUDO dpkg -i "$deb"
run_programs /usr
files=$(dpkg -L vorlinde | while read -r f; do [ -f "$f" ] && echo "$f"; done)
$SUDO dpkg -r vorlinde
for file in $files; do
  [ ! -e "$file" ] || fail "$file is left after dpkg -r"
done
echo "Debian package: installs, runs and removes cleanly ($(echo "$files" | wc -l) files)"
