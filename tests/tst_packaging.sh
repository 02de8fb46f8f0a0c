#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a desktop and Debian get of the game. scripts/package builds the packages from the upstream tarball; tarmelon
# holds the files the install rules name (the program in games/); its desktop entry and metadata are valid and name
# each other; lintian has nothing to say of any package. A second build, in a directory whose path differs in length
# and depth, gives the same tarball and binary packages. Usage: tst_packaging.sh SOURCE_DIR
set -euo pipefail
ROOT=$1 source=$1 id=org.tarmelon.Tarmelon
# A release tarball has no debian/ to build with.
[ -f "$source/debian/control" ] || { echo "Skipped for want of debian/: the Debian package is not built."; exit 77; }
scratch=$(mktemp -d /tmp/tarmelon-packaging.XXXXXX) failures=0
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The build-time tests ran already in this build; here only the packages count.
for dir in a a-longer-name/and-deeper; do
    DEB_BUILD_OPTIONS=nocheck "$source/scripts/package" "$scratch/$dir" >"$scratch/build.log" 2>&1 \
        || { cat "$scratch/build.log"; fail "building in $dir"; exit 1; }
done
for deb in "$scratch"/a/*.deb "$scratch"/a/*.orig.tar.xz; do
    cmp -s "$deb" "$scratch/a-longer-name/and-deeper/${deb##*/}" || fail "${deb##*/} differs between the builds"
done

expected=$(printf '%s\n' games/tarmelon share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/doc/tarmelon/{copyright,changelog.Debian.gz,NEWS.gz} share/man/{,ru/}man6/tarmelon.6.gz \
    share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/$id.png | sort)
dpkg-deb -x "$scratch"/a/tarmelon_*.deb "$scratch/root"
packed=$(cd "$scratch/root/usr" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$packed" = "$expected" ] || fail "packed files differ: $(diff <(echo "$expected") <(echo "$packed") | grep '^[<>]')"

desktop=$scratch/root/usr/share/applications/$id.desktop
metainfo=$scratch/root/usr/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# Allowed: the id's capitals (renaming it would break installs); <developer>, unknown to Debian 12's AppStream.
remarks=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1 | grep '^[EWIP]:' \
    | grep -v -e ': cid-contains-uppercase-letter ' -e ': unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "appstreamcli: $remarks"
# A desktop matches entry, icon and metadata by these names (tst_wayland and tst_gnome start the game from the entry).
grep -qx "Icon=$id" "$desktop" || fail "the entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "metainfo launches no $id.desktop"
# GNOME's own application search, over the package's files alone, finds the entry by its name and by the words a
# player looking for a puzzle types, in Russian and in English, whichever the desktop's language.
for locale in ru_RU.UTF-8 C.UTF-8; do
    missed=$(env -i HOME="$scratch" XDG_DATA_HOME="$scratch/none" XDG_DATA_DIRS="$scratch/root/usr/share" \
        LC_ALL=$locale /usr/bin/python3 -c '
import sys
from gi.repository import Gio
print(*(w for w in sys.argv[2:] if sys.argv[1] not in (a for g in Gio.DesktopAppInfo.search(w) for a in g)))' \
        "$id.desktop" игра головоломка логическая game puzzle logic Тармелон Tarmelon тарм tarm)
    [ -z "$missed" ] || fail "under $locale GNOME's search does not find the game by: $missed"
done
. "$source/scripts/packages.sh"
lintian_packages "$scratch"/a/*.changes || fail "lintian"
[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "desktop entry, metadata, icons, manual pages and packages: all present and valid, the same from two builds"
