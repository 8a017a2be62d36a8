#!/usr/bin/env bash
# Whole games between our engine and other engines in a real xboard, headless, and
# games driven through pychess's engine layer.
#
#   xboard_games.sh ENGINE [WORKDIR]
#
# Runs, side by side under one virtual X server, every xboard with its default
# protocol (the engine's feature handshake, ping, setboard):
#   match        a 2-game match from the starting position (ours White, then Black)
#                against fairymax, as a user would run it;
#   positions/*  for each file there, 2 games against fairymax: game 1 from its first
#                game's moves with ours White, game 2 from its second with ours Black.
#                They set up en passant, under-promotion, our own promotion, castling
#                both ways and a rook taken on its corner;
#   fen-*        for each of fairymax, hoichess and phalanx, 4 games each from its own
#                position of fen/OPPONENT.fen (xboard's -lpf, sent as "setboard"),
#                among them castling rights on one side only and en passant squares;
#   pychess      pychess_games.py: a whole game against fairymax through pychess's
#                engine classes, and a game in which moves are taken back;
# and then judges every xboard run with check_games.pl (results, forfeits, false
# claims, engine deaths, the engine's start-up time) and every run with
# engine_boards.py (the engine's own board against the saved games). Everything is
# left in WORKDIR (default: a new folder under /tmp).
#
# Exit status: 0 all passed, 1 a check failed, 77 a needed program missing
# (CTest maps 77 to "skipped"), 2 bad usage.
# Needs: apt-get install xboard xvfb fairymax hoichess phalanx pychess (and perl).
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 ENGINE [WORKDIR]" >&2
    exit 2
fi

. "$here/gui_common.sh"

XBOARD=${XBOARD:-$(find_tool xboard)}
FAIRYMAX=${FAIRYMAX:-$(find_tool fairymax)}
HOICHESS=${HOICHESS:-$(find_tool hoichess)}
PHALANX=${PHALANX:-$(find_tool phalanx)}
# pychess lives in Debian's own Python, whatever python3 comes first in PATH.
PYTHON=${PYTHON:-/usr/bin/python3}
[ -n "$XBOARD" ] && [ -x "$XBOARD" ] || skip "xboard not found (apt-get install xboard)"
[ -n "$FAIRYMAX" ] && [ -x "$FAIRYMAX" ] || skip "fairymax not found (apt-get install fairymax)"
[ -n "$HOICHESS" ] && [ -x "$HOICHESS" ] || skip "hoichess not found (apt-get install hoichess)"
[ -n "$PHALANX" ] && [ -x "$PHALANX" ] || skip "phalanx not found (apt-get install phalanx)"
"$PYTHON" -c 'import pychess.Players.CECPEngine' 2>/dev/null ||
    skip "pychess not found for $PYTHON (apt-get install pychess)"
need_xvfb_and_perl
engine_and_work ostrel-xboard "$@"

# One X server of its own for all runs.
start_display "$WORK"

OURS=ostrel    # our engine's name in the saved games

# run_xboard NAME OPPONENT GAMES TIMELIMIT [xboard options...]: one xboard in WORK/NAME,
# in the background.
run_xboard() {
    local name=$1 opponent=$2 games=$3 limit=$4
    shift 4
    local d="$WORK/$name"
    rm -rf "$d"
    mkdir -p "$d/home" "$d/tmp"
    (
        cd "$d" || exit 1
        # A private HOME keeps xboard's settings file out of the user's; the engine
        # writes its log under TMPDIR.
        HOME="$d/home" TMPDIR="$d/tmp" timeout -k 10 "$limit" "$XBOARD" -xexit \
            -xpopup -saveSettingsOnExit false \
            -fcp "perl $here/engine_wrapper.pl $d/engine-status.txt $ENGINE" -fn "$OURS" \
            -scp "$opponent" -secondComputerString "" -reuseSecond false \
            -matchGames "$games" -matchPause 1000 -inc 0 -xponder -autoCallFlag true \
            -saveGameFile "$d/games.pgn" -debugMode true -nameOfDebugFile "$d/debug.txt" \
            -soundProgram "" -soundMove "" "$@" >"$d/xboard.log" 2>&1
        echo $? >"$d/xboard.rc"
    ) &
}

cd "$WORK" || exit 1
started=$(date +%s)
echo "engine: $ENGINE"
echo "xboard: $XBOARD ($(dpkg-query -W -f '${Version}' xboard 2>/dev/null || echo '?'))"
echo "opponents: $FAIRYMAX $HOICHESS $PHALANX; pychess for $PYTHON"
echo "work folder: $WORK"

# fairymax crashes now and then on "computer", hence the empty computer string.
# The opponent is started afresh for every game (-reuseSecond false): hoichess, after claiming a
# draw by repetition, was once seen to answer no ping, and xboard then waited for it until the
# time limit.
# The limits leave room for a loaded machine: a game's clocks give at most 40 s.
run_xboard match "$FAIRYMAX" 2 240 -tc 0:30
jobs_list=(match)
for pgn in "$here"/positions/*.pgn; do
    name=$(basename "$pgn" .pgn)
    # -loadGameIndex -1: game N of the match starts from game N of the file.
    run_xboard "$name" "$FAIRYMAX" 2 180 -tc 0:20 -loadGameFile "$pgn" -loadGameIndex -1
    jobs_list+=("$name")
done
for opponent in "$FAIRYMAX" "$HOICHESS" "$PHALANX"; do
    name=fen-$(basename "$opponent")
    # -loadPositionIndex -1: game N of the match starts from position N of the file.
    run_xboard "$name" "$opponent" 4 240 -tc 0:15 \
        -loadPositionFile "$here/fen/$(basename "$opponent").fen" -loadPositionIndex -1
    jobs_list+=("$name")
done
mkdir -p "$WORK/pychess"
(
    cd "$WORK/pychess" || exit 1
    HOME="$WORK/pychess" timeout -k 10 240 "$PYTHON" "$here/pychess_games.py" \
        --engine "$ENGINE" --opponent "$FAIRYMAX" --work "$WORK/pychess" >"$WORK/pychess/run.log" 2>&1
    echo $? >"$WORK/pychess/rc"
) &
wait
echo "all xboard runs done after $(( $(date +%s) - started )) s"

failed=0
for name in "${jobs_list[@]}"; do
    echo "== $name"
    games=2
    [[ $name == fen-* ]] && games=4
    # Every run uses xboard's default protocol: the engine must be ready for the first
    # "new" within a second of its start.
    args=(--dir "$WORK/$name" --games "$games" --ours "$OURS" --label "$name" --startup-ms 1000)
    [ -f "$here/positions/$name.pgn" ] && args+=(--positions "$here/positions/$name.pgn")
    [ -f "$here/fen/${name#fen-}.fen" ] && args+=(--fens "$here/fen/${name#fen-}.fen")
    perl "$here/check_games.pl" "${args[@]}" || failed=1
    "$PYTHON" "$here/engine_boards.py" --engine "$ENGINE" --log "$WORK/$name/tmp/log.txt" \
        --pgn "$WORK/$name/games.pgn" --label "$name" || failed=1
done
echo "== pychess"
cat "$WORK/pychess/run.log"
[ "$(cat "$WORK/pychess/rc" 2>/dev/null)" = 0 ] || { echo "FAIL pychess (status $(cat "$WORK/pychess/rc" 2>/dev/null))"; failed=1; }

if [ $failed -ne 0 ]; then
    echo "FAILED (details in $WORK)"
    exit 1
fi
echo "ALL PASSED"
exit 0
