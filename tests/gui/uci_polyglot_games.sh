#!/usr/bin/env bash
# Whole games of our engine as a UCI engine, through polyglot, in a real headless xboard
# against fairymax, every game from a FEN start.
#
#   uci_polyglot_games.sh ENGINE [WORKDIR]
#
# polyglot turns a UCI engine into an xboard one: xboard talks to polyglot, and polyglot
# starts our engine, sends it "uci" first and then "position fen ... moves ..." and "go" for
# every move. For each file in uci_positions/ one xboard plays a 2-game match (ours White in
# game 1, Black in game 2), game N from the file's FEN N (-lpf, -lpi -1); the runs go side by
# side under one virtual X server. Each run is then judged twice:
#   check_games.pl       forfeits, false claims, a lost engine, how our engine ended;
#   uci_check_boards.pl  the engine's own board in every game, from its log, against the
#                        game xboard played.
# Everything is left in WORKDIR (default: a new folder under /tmp).
#
# Exit status: 0 all passed, 1 a check failed, 77 xboard/Xvfb/fairymax/polyglot missing
# (CTest maps 77 to "skipped"), 2 bad usage.
# Needs: apt-get install xboard xvfb fairymax polyglot (and perl, always there).
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 ENGINE [WORKDIR]" >&2
    exit 2
fi

. "$here/gui_common.sh"

XBOARD=${XBOARD:-$(find_tool xboard)}
FAIRYMAX=${FAIRYMAX:-$(find_tool fairymax)}
POLYGLOT=${POLYGLOT:-$(find_tool polyglot)}
[ -n "$XBOARD" ] && [ -x "$XBOARD" ] || skip "xboard not found (apt-get install xboard)"
[ -n "$FAIRYMAX" ] && [ -x "$FAIRYMAX" ] || skip "fairymax not found (apt-get install fairymax)"
[ -n "$POLYGLOT" ] && [ -x "$POLYGLOT" ] || skip "polyglot not found (apt-get install polyglot)"
need_xvfb_and_perl
engine_and_work ostrel-uci "$@"

# One X server of its own for all runs.
start_display "$WORK"

OURS=ostrel    # our engine's name in the saved games

# write_ini DIR: polyglot's settings for our engine, started through the wrapper that records
# how it ended, with polyglot's own log beside it.
write_ini() {
    local d=$1
    cat >"$d/ostrel.ini" <<EOF
[PolyGlot]
EngineName = $OURS
EngineDir = $d
EngineCommand = perl $here/engine_wrapper.pl $d/engine-status.txt $ENGINE
Log = true
LogFile = $d/polyglot.log
Book = false
Resign = false
[Engine]
EOF
}

# run_xboard NAME FENFILE: one 2-game xboard match in WORK/NAME, in the background.
run_xboard() {
    local name=$1 fens=$2
    local d="$WORK/$name"
    rm -rf "$d"
    mkdir -p "$d/home" "$d/tmp"
    write_ini "$d"
    (
        cd "$d" || exit 1
        # A private HOME keeps xboard's settings file out of the user's; the engine writes its
        # log under TMPDIR. fairymax crashes now and then on "computer", hence its empty
        # computer string.
        HOME="$d/home" TMPDIR="$d/tmp" timeout -k 10 180 "$XBOARD" -xexit \
            -xpopup -saveSettingsOnExit false \
            -fcp "$POLYGLOT $d/ostrel.ini" -fd "$d" -fn "$OURS" \
            -scp "$FAIRYMAX" -secondComputerString "" \
            -matchGames 2 -matchPause 1000 -tc 0:20 -inc 0 -xponder -autoCallFlag true \
            -loadPositionFile "$fens" -loadPositionIndex -1 \
            -saveGameFile "$d/games.pgn" -debugMode true -nameOfDebugFile "$d/debug.txt" \
            -soundProgram "" -soundMove "" >"$d/xboard.log" 2>&1
        echo $? >"$d/xboard.rc"
    ) &
}

cd "$WORK" || exit 1
started=$(date +%s)
echo "engine: $ENGINE"
echo "xboard: $XBOARD ($(dpkg-query -W -f '${Version}' xboard 2>/dev/null || echo '?')), polyglot: $POLYGLOT ($(dpkg-query -W -f '${Version}' polyglot 2>/dev/null || echo '?')), opponent: $FAIRYMAX"
echo "work folder: $WORK"

jobs_list=()
for fens in "$here"/uci_positions/*.fen; do
    name=uci_$(basename "$fens" .fen)
    run_xboard "$name" "$fens"
    jobs_list+=("$name")
done
wait
echo "all xboard runs done after $(( $(date +%s) - started )) s"

failed=0
for name in "${jobs_list[@]}"; do
    echo "== $name"
    perl "$here/check_games.pl" --dir "$WORK/$name" --games 2 --ours "$OURS" --label "$name" \
        || failed=1
    perl "$here/uci_check_boards.pl" --dir "$WORK/$name" --games 2 --label "$name" || failed=1
done

if [ $failed -ne 0 ]; then
    echo "FAILED (details in $WORK)"
    exit 1
fi
echo "ALL PASSED"
exit 0
