#!/usr/bin/env bash
# Builds the Debian package in a configured Linux build folder and uses it as a user would:
# installs it with apt, plays a short session with the installed engine by name, reads the
# installed manual pages with man's warnings on, runs lintian on the package, has xboard
# find and play the engine through its plugin entry (xboard_autoinstall.sh), and removes the
# package again.
#
#   check_deb.sh BUILD_DIR
#
# Needs root, apt, man-db, lintian, and for the xboard part xboard, xvfb, xauth and fairymax.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/package_common.sh"
make_package "$(cd "$1" && pwd)" DEB 'ostrel_*.deb'
build=$(dirname "$package")
deb=$package
dpkg-deb --field "$deb" Package Version Architecture Depends

echo "-- lintian"
status=0
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v 'root privileges' "$work/lintian.txt" | sed 's/^/    /' || echo "    (no tags)"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (status $status)"

echo "-- install"
(cd "$build" && apt-get install -y "./$(basename "$deb")") >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
trap 'apt-get purge -y ostrel >/dev/null 2>&1 || true' EXIT

echo "-- a session with the installed engine"
mkdir "$work/tmp"
reply=$(printf 'new\ne2e4\nquit\n' | PATH="$PATH:/usr/games" TMPDIR="$work/tmp" ostrel) ||
    fail "ostrel ended with status $?"
printf '%s\n' "$reply" | sed 's/^/    /'
grep -qx $'move e7e5\r' <<<"$reply" || fail "no reply move e7e5"
[ "$(tr -d '\r' <"$work/tmp/log.txt" | grep -v '^$' | tail -n 3)" = $'new\ne2e4\nquit' ] ||
    fail "the log lacks the session"

echo "-- manual pages"
for page in ostrel ostrel-perft ostrel-bench; do
    file=/usr/share/man/man6/$page.6.gz
    [ -f "$file" ] || fail "$file is not installed"
    warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "$page renders no NAME"
    echo "    $page: no warnings"
done

echo "-- xboard"
bash "$here/xboard_autoinstall.sh" "$work/xboard" || fail "xboard_autoinstall.sh"

echo "-- remove"
apt-get purge -y ostrel >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "purge"; }
trap - EXIT
[ ! -e /usr/games/ostrel ] && [ ! -e /usr/share/games/plugins/xboard/ostrel.eng ] ||
    fail "files left after purge"
dpkg-query -W ostrel >/dev/null 2>&1 && fail "ostrel still known to dpkg"
echo "PASS: package installed, used and removed"
