#!/usr/bin/env bash
# Whole games between our engine and fairymax in a real xboard, headless.
#
#   xboard_games.sh ENGINE [WORKDIR]
#
# Runs, side by side under one virtual X server:
#   match        a 2-game match from the starting position (ours White, then Black),
#                with xboard's default protocol handshake, as a user would run it;
#   positions/*  for each file there, 2 games: game 1 from its first game's moves
#                with ours White, game 2 from its second with ours Black. They set up
#                en passant, under-promotion, our own promotion, castling both ways
#                and a rook taken on its corner.
# and then judges every run with check_games.pl. Everything is left in WORKDIR
# (default: a new folder under /tmp).
#
# Exit status: 0 all passed, 1 a check failed, 77 xboard/Xvfb/fairymax missing
# (CTest maps 77 to "skipped"), 2 bad usage.
# Needs: apt-get install xboard xvfb xauth fairymax (and perl, always there).
set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 ENGINE [WORKDIR]" >&2
    exit 2
fi

skip() {
    echo "SKIPPED: $*"
    exit 77
}

find_tool() {
    # Debian puts xboard and fairymax in /usr/games, which root's PATH lacks.
    command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; }
}

XBOARD=${XBOARD:-$(find_tool xboard)}
FAIRYMAX=${FAIRYMAX:-$(find_tool fairymax)}
XVFB_RUN=$(command -v xvfb-run 2>/dev/null)
[ -n "$XBOARD" ] && [ -x "$XBOARD" ] || skip "xboard not found (apt-get install xboard)"
[ -n "$FAIRYMAX" ] && [ -x "$FAIRYMAX" ] || skip "fairymax not found (apt-get install fairymax)"
[ -n "$XVFB_RUN" ] || skip "xvfb-run not found (apt-get install xvfb)"
command -v xauth >/dev/null 2>&1 || skip "xauth not found (apt-get install xauth); xvfb-run needs it"
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb not found (apt-get install xvfb)"
command -v perl >/dev/null 2>&1 || skip "perl not found"

ENGINE=$(readlink -f "$1" 2>/dev/null || true)
if [ -z "$ENGINE" ] || [ ! -f "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
    echo "FAIL: engine '$1' is not an executable file"
    exit 1
fi

if [ $# -eq 2 ]; then
    WORK=$2
    mkdir -p "$WORK" || exit 1
else
    WORK=$(mktemp -d /tmp/ostrel-xboard.XXXXXX) || exit 1
fi
WORK=$(cd "$WORK" && pwd)

# One X server for all runs: xvfb-run -a started in parallel can pick the
# same display number.
if [ -z "${OSTREL_GUI_DISPLAY_UP:-}" ]; then
    OSTREL_GUI_DISPLAY_UP=1 XBOARD="$XBOARD" FAIRYMAX="$FAIRYMAX" \
        exec "$XVFB_RUN" -a -s "-screen 0 1024x768x24" bash "$0" "$ENGINE" "$WORK"
fi

OURS=ostrel    # our engine's name in the saved games

# run_xboard NAME GAMES TIMELIMIT [xboard options...]: one xboard in WORK/NAME, in the background.
run_xboard() {
    local name=$1 games=$2 limit=$3
    shift 3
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
            -scp "$FAIRYMAX" -secondComputerString "" \
            -matchGames "$games" -matchPause 2000 -inc 0 -xponder -autoCallFlag true \
            -saveGameFile "$d/games.pgn" -debugMode true -nameOfDebugFile "$d/debug.txt" \
            -soundProgram "" -soundMove "" "$@" >"$d/xboard.log" 2>&1
        echo $? >"$d/xboard.rc"
    ) &
}

cd "$WORK" || exit 1
started=$(date +%s)
echo "engine: $ENGINE"
echo "xboard: $XBOARD ($(dpkg-query -W -f '${Version}' xboard 2>/dev/null || echo '?')), opponent: $FAIRYMAX"
echo "work folder: $WORK"

# fairymax crashes now and then on "computer", hence the empty computer string
# for it. The match keeps xboard's protocol-2 handshake, which costs a 10 s wait
# for an engine that sends no features; the positions skip it.
run_xboard match 2 240 -tc 0:30
jobs_list=(match)
for pgn in "$here"/positions/*.pgn; do
    name=$(basename "$pgn" .pgn)
    # -loadGameIndex -1: game N of the match starts from game N of the file.
    run_xboard "$name" 2 180 -tc 0:20 -firstProtocolVersion 1 \
        -loadGameFile "$pgn" -loadGameIndex -1
    jobs_list+=("$name")
done
wait
echo "all xboard runs done after $(( $(date +%s) - started )) s"

failed=0
for name in "${jobs_list[@]}"; do
    echo "== $name"
    args=(--dir "$WORK/$name" --games 2 --ours "$OURS" --label "$name")
    [ -f "$here/positions/$name.pgn" ] && args+=(--positions "$here/positions/$name.pgn")
    perl "$here/check_games.pl" "${args[@]}" || failed=1
done

if [ $failed -ne 0 ]; then
    echo "FAILED (details in $WORK)"
    exit 1
fi
echo "ALL PASSED"
exit 0
