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

# Skips unless the virtual X server and perl are there; sets XVFB_RUN.
need_xvfb_and_perl() {
    XVFB_RUN=$(command -v xvfb-run 2>/dev/null)
    [ -n "$XVFB_RUN" ] || skip "xvfb-run not found (apt-get install xvfb)"
    command -v xauth >/dev/null 2>&1 || skip "xauth not found (apt-get install xauth); xvfb-run needs it"
    command -v Xvfb >/dev/null 2>&1 || skip "Xvfb not found (apt-get install xvfb)"
    command -v perl >/dev/null 2>&1 || skip "perl not found"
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
