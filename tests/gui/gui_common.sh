# What the headless GUI scripts share; sourced by xboard_games.sh and uci_polyglot_games.sh.

# Ends the script as skipped (CTest maps 77 to "skipped").
skip() {
    echo "SKIPPED: $*"
    exit 77
}

# The path of a program. Debian puts xboard, the engines it packages and polyglot in
# /usr/games, which root's PATH lacks.
find_tool() {
    command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; }
}

# Skips unless the virtual X server and perl are there.
need_xvfb_and_perl() {
    command -v Xvfb >/dev/null 2>&1 || skip "Xvfb not found (apt-get install xvfb)"
    command -v perl >/dev/null 2>&1 || skip "perl not found"
}

# start_display FOLDER: starts a virtual X server of this script's own and points DISPLAY at
# it; it ends with the script. The server takes the first free display number itself and
# reports it when it is ready (-displayfd), so that scripts started side by side never pick
# the same one. Its messages go to FOLDER/xvfb.log.
start_display() {
    local folder=$1 number="" tries
    : >"$folder/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" \
        >"$folder/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # Out of the job table: the scripts' "wait" for their games does not wait for the server.
    disown "$XVFB_PID"
    trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null' EXIT
    for ((tries = 0; tries < 200; tries++)); do
        read -r number <"$folder/display" 2>/dev/null || true
        [ -n "$number" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$number" ]; then
        echo "FAIL: Xvfb did not start (see $folder/xvfb.log)"
        cat "$folder/xvfb.log"
        exit 1
    fi
    export DISPLAY=":$number"
    echo "display: $DISPLAY"
}

# engine_and_work PREFIX ENGINE [WORKDIR]: sets ENGINE to the engine's absolute path (ending
# the script when it is not an executable file) and WORK to the work folder, made if needed,
# by default a new one under /tmp named after PREFIX.
engine_and_work() {
    local prefix=$1
    ENGINE=$(readlink -f "$2" 2>/dev/null || true)
    if [ -z "$ENGINE" ] || [ ! -f "$ENGINE" ] || [ ! -x "$ENGINE" ]; then
        echo "FAIL: engine '$2' is not an executable file"
        exit 1
    fi
    if [ $# -eq 3 ]; then
        WORK=$3
        mkdir -p "$WORK" || exit 1
    else
        WORK=$(mktemp -d "/tmp/$prefix.XXXXXX") || exit 1
    fi
    WORK=$(cd "$WORK" && pwd)
}
