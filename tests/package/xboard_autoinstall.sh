#!/usr/bin/env bash
# The installed package as an xboard user meets it: xboard, started with -autoInstall and a
# fresh settings file, scans the plugin folders and adds the engine to its engine list from
# its plugin entry; a second xboard then picks the engine from that list by its name
# (-fe ostrel) and plays one game with it against fairymax.
#
#   xboard_autoinstall.sh [WORKDIR]
#
# Run it after installing the package (apt-get install ./ostrel_*.deb). Everything is left in
# WORKDIR (default: a new folder under /tmp). Prints what it saw, then PASS or FAIL: reason.
# Exit status: 0 passed, 1 failed, 77 xboard, Xvfb or fairymax missing.
set -u
script=$(readlink -f "$0")

# Debian installs games in /usr/games, which root's PATH lacks; a desktop user's PATH has it.
export PATH="$PATH:/usr/games"
for tool in xboard fairymax xvfb-run xauth; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool not found"; exit 77; }
done
[ -f /usr/share/games/plugins/xboard/ostrel.eng ] || {
    echo "FAIL: the package's plugin entry /usr/share/games/plugins/xboard/ostrel.eng is missing"
    exit 1
}

WORK=${1:-$(mktemp -d /tmp/ostrel-autoinstall.XXXXXX)}
mkdir -p "$WORK/tmp" && WORK=$(cd "$WORK" && pwd) || exit 1
cd "$WORK" || exit 1
rm -f settings games.pgn debug.txt ./*.log

# Under one virtual X server for both runs.
if [ -z "${OSTREL_AUTOINSTALL_DISPLAY:-}" ]; then
    OSTREL_AUTOINSTALL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$script" "$WORK"
fi

fail() {
    echo "FAIL: $*"
    exit 1
}

# xboard reads and writes its settings in the home folder of the user's password entry,
# whatever HOME says; a settings file of our own keeps the user's out of it.
XBOARD=(xboard -settingsFile "$WORK/settings" -saveSettingsFile "$WORK/settings"
        -soundProgram "" -xpopup)
export TMPDIR="$WORK/tmp"

# 1. Startup with -autoInstall: xboard scans the plugin folders and extends its engine list;
# it saves the list when it is asked to end. A slow start gets a longer wait.
for wait in 3 6 12; do
    rm -f settings
    "${XBOARD[@]}" -autoInstall chess -saveSettingsOnExit true >install.log 2>&1 &
    xboard_pid=$!
    sleep "$wait"
    kill -TERM "$xboard_pid" 2>/dev/null
    wait "$xboard_pid"
    list=$(sed -n '/^-firstChessProgramNames {/,/^}/p' settings 2>/dev/null)
    grep -qx 'ostrel' <<<"$list" && break
done
[ -f settings ] || fail "xboard saved no settings file"
echo "xboard's engine list after -autoInstall:"
sed 's/^/    /' <<<"$list"
grep -qx 'ostrel' <<<"$list" || fail "the engine list has no entry for ostrel"

# 2. A game with the engine chosen from the list by its name.
timeout -k 10 150 "${XBOARD[@]}" -saveSettingsOnExit false -fe ostrel -scp fairymax \
    -matchGames 1 -xexit -tc 0:15 -inc 0 -autoCallFlag true \
    -saveGameFile "$WORK/games.pgn" -debugMode true -nameOfDebugFile "$WORK/debug.txt" \
    >game.log 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "xboard ended with status $rc (124: killed after the time limit)"
started=$(grep -m1 'StartChildProcess' debug.txt)
echo "xboard started the first engine as: ${started#*StartChildProcess }"
grep -q 'StartChildProcess (dir="[^"]*") ostrel$' <<<"$started" ||
    fail "the first engine started was not ostrel"
white=$(sed -n 's/^\[White "\(.*\)"\]/\1/p' games.pgn)
black=$(sed -n 's/^\[Black "\(.*\)"\]/\1/p' games.pgn)
result=$(sed -n 's/^\[Result "\(.*\)"\]/\1/p' games.pgn)
ending=$(grep -o '{[^}]*} *\(1-0\|0-1\|1/2-1/2\|\*\) *$' games.pgn | tail -1)
moves=$(grep -v '^\[' games.pgn | grep -oE '(^| )[0-9]+\.( |$)' | tail -1 | tr -dc 0-9)
echo "game: White \"$white\", Black \"$black\", ${moves:-0} moves, result $result, ending $ending"
[[ "$white" == ostrel* ]] || fail "White is not ostrel"
[[ "$black" == Fairy-Max* ]] || fail "Black is not fairymax"
case "$result" in 1-0 | 0-1 | 1/2-1/2) ;; *) fail "the game has no result" ;; esac
if grep -qiE 'forfeit|illegal|false|exited|disconnect|abort' <<<"$ending"; then
    fail "the game ended badly: $ending"
fi
echo "PASS"
