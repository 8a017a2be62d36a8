#!/usr/bin/env bash
# Builds the Windows zip in a configured MinGW build folder, lists it, unpacks it and plays
# one short session with the unpacked ostrel.exe under Wine.
#
#   check_zip.sh MINGW_BUILD_DIR
#
# Needs unzip and wine (with a 64-bit loader). Wine runs in a private prefix with its debug
# output off.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 MINGW_BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/package_common.sh"
make_package "$(cd "$1" && pwd)" ZIP 'ostrel-*-win64.zip'
zip=$package
unzip -l "$zip"
folder=$(basename "$zip" .zip)
for name in ostrel.exe ostrel-perft.exe ostrel-bench.exe README.txt INSTALLING.txt LICENSE.txt; do
    unzip -l "$zip" "$folder/$name" >/dev/null || fail "the zip has no $folder/$name"
done

(cd "$work" && unzip -q "$zip")
export WINEPREFIX="$work/wine" WINEDEBUG=-all
echo "-- a session with ostrel.exe from the zip under Wine"
reply=$(cd "$work/$folder" && printf 'new\ne2e4\nquit\n' | wine ostrel.exe 2>"$work/wine.err") ||
    { cat "$work/wine.err"; fail "ostrel.exe ended with status $?"; }
printf '%s\n' "$reply" | sed -n 's/^/    /; l'
grep -q $'^move e7e5\r' <<<"$reply" || fail "no reply move e7e5"
version=$(cd "$work/$folder" && wine ostrel-perft.exe --version 2>/dev/null | tr -d '\r')
echo "    ostrel-perft.exe --version: $version"
[[ "$version" == "ostrel-perft "* ]] || fail "ostrel-perft.exe --version"
echo "PASS: zip listed and ostrel.exe from it played a session"
