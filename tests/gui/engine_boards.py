#!/usr/bin/python3
"""Checks our engine's own board against the games a chess GUI recorded.

    engine_boards.py --engine ENGINE --log LOG --pgn PGN [--label LABEL]

LOG is the engine's own log of one session (every line it received, each
followed by CR LF); PGN the games the GUI saved from that session, in order.
The log is replayed through a fresh engine, with "ping N" after every line so
that each reply is known to belong to its line, and "print" at the end of
every game, which shows the engine's board. For each game:

  - the moves the engine knew (received, played, taken back) are replayed by
    pychess's rules from the game's start position (initial, or the FEN of
    "setboard"), and the result must be the engine's printed board: the
    engine followed castling, en passant and promotion as the rules do;
  - those moves must be the GUI's: the same list, or one short when the GUI
    never sent its last move (the game ended on it), or one longer when the
    engine answered a move that ended the game.

Games in the log are the stretches that start at "new" or "setboard" and hold
at least one move. Exit status 0 when every game agrees, 1 otherwise.
Needs the Debian package pychess (its rules module only, no display).
"""
import argparse
import re
import subprocess
import sys

from pychess.Utils.const import CASTLE_KK, NORMALCHESS
from pychess.Utils.lutils.LBoard import LBoard
from pychess.Utils.lutils.lmove import parseAN, parseSAN, toAN

INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
MOVE = re.compile(r"^([a-h][1-8][a-h][1-8])([qrbnQRBN]?)$")


def log_lines(path):
    """The received lines of an engine log, each without its line feed."""
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    # The first record is the start time; every received line is stored as it
    # came, its own line feed included, and then CR LF.
    records = data.split("\n\r\n")
    lines = []
    for k, record in enumerate(records):
        if k == 0:
            record = record.split("\r\n", 1)[1] if "\r\n" in record else ""
        if record:
            lines.append(record)
    return lines


def first_word(line):
    words = line.split()
    return words[0] if words else ""


def replay(engine, lines):
    """Runs the lines through the engine; for each line, what it wrote in reply.
    "print" is sent before every "new", "setboard" and "quit" and at the end;
    its reply is recorded as a line of its own, ("print", board text)."""
    script = []
    for line in lines:
        if first_word(line) in ("new", "setboard", "quit"):
            script.append("print")
        if first_word(line) == "quit":
            break
        script.append(line)
    script.append("print")
    text = ""
    for n, line in enumerate(script):
        text += line + "\n" + "ping %d\n" % (900000 + n)
    text += "quit\n"
    out = subprocess.run([engine], input=text.encode("latin-1"), capture_output=True,
                         timeout=120).stdout.decode("latin-1")
    replies = []
    rest = out
    for n, line in enumerate(script):
        mark = "pong %d\r\n" % (900000 + n)
        end = rest.find(mark)
        if end < 0:
            raise RuntimeError("the replay lost its way at line %r" % line)
        replies.append((line, rest[:end]))
        rest = rest[end + len(mark):]
    return replies


def engine_games(replies):
    """The games as the engine saw them: start FEN, moves known, printed board."""
    games = []
    start, moves, board = INITIAL_FEN, [], ""

    def close(board_text):
        if moves:
            games.append({"fen": start, "moves": list(moves), "board": board_text})

    for line, reply in replies:
        word = first_word(line)
        if line == "print":
            board = reply.rstrip("\r\n")
            continue
        if word in ("new", "setboard"):
            close(board)
            start = INITIAL_FEN if word == "new" else line.split(None, 1)[1].strip()
            moves = []
        elif word == "undo":
            del moves[-1:]
        elif word == "remove":
            del moves[-2:]
        else:
            m = MOVE.match(line.strip())
            if m and not re.search(r"Error", reply):
                moves.append(m.group(1) + m.group(2).lower())
        for out in reply.split("\r\n"):
            if out.startswith("move "):
                moves.append(out[5:].strip().lower())
    close(board)
    return games


def pgn_games(path):
    """Each saved game as its start FEN and its moves in coordinates."""
    with open(path, encoding="latin-1") as f:
        text = f.read()
    games = []
    for chunk in re.split(r"(?=^\[Event )", text, flags=re.M):
        if "[Event " not in chunk:
            continue
        fen = re.search(r'^\[FEN "([^"]*)"\]', chunk, re.M)
        body = re.sub(r"^\[.*\]\s*$", "", chunk, flags=re.M)
        body = re.sub(r"\{[^}]*\}", " ", body)
        while re.search(r"\([^()]*\)", body):
            body = re.sub(r"\([^()]*\)", " ", body)
        board = LBoard(NORMALCHESS)
        board.applyFen(fen.group(1) if fen else INITIAL_FEN)
        start = board.asFen()
        moves = []
        for token in body.split():
            if re.match(r"^(\d+\.+|\$\d+|1-0|0-1|1/2-1/2|\*)$", token):
                continue
            token = re.sub(r"^\d+\.+", "", token)
            if not token:
                continue
            move = parseSAN(board, token)
            moves.append(toAN(board, move, short=True, castleNotation=CASTLE_KK).lower())
            board.applyMove(move)
        games.append({"fen": start, "moves": moves})
    return games


def placement(fen, moves):
    """The board text after the moves, as the engine prints it: rank 8 first."""
    board = LBoard(NORMALCHESS)
    board.applyFen(fen)
    for an in moves:
        board.applyMove(parseAN(board, an))
    rows = []
    for row in board.asFen().split()[0].split("/"):
        rows.append(re.sub(r"\d", lambda d: "." * int(d.group(0)), row))
    return "\n".join(rows) + "\n"


def judge(engine_game, gui_game):
    """The faults of one game: none when the engine's board and moves agree."""
    faults = []
    known = engine_game["moves"]
    gui_moves = gui_game["moves"]
    if placement(engine_game["fen"], []) != placement(gui_game["fen"], []):
        faults.append("the game started from another position: %s, the GUI's %s" % (
            engine_game["fen"], gui_game["fen"]))
    try:
        expected = placement(engine_game["fen"], known)
    except Exception as e:  # an illegal move in the engine's list
        return ["the moves the engine knew are not legal: %s" % e]
    if engine_game["board"].rstrip("\n") != expected.rstrip("\n"):
        faults.append("the engine's board\n%s\nis not the position after its moves\n%s" %
                      (engine_game["board"], expected))
    if not (known == gui_moves or known == gui_moves[:-1] or known[:-1] == gui_moves):
        faults.append("the engine knew %d moves, the GUI played %d; they part at ply %d" % (
            len(known), len(gui_moves),
            next((i + 1 for i, (a, b) in enumerate(zip(known, gui_moves)) if a != b),
                 min(len(known), len(gui_moves)) + 1)))
    return faults


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--pgn", required=True)
    ap.add_argument("--label", default="")
    args = ap.parse_args()
    label = args.label or args.log
    seen = engine_games(replay(args.engine, log_lines(args.log)))
    saved = pgn_games(args.pgn)
    faults = []
    if len(seen) != len(saved):
        faults.append("%d games in the engine's log, %d saved" % (len(seen), len(saved)))
    for n, (ours, theirs) in enumerate(zip(seen, saved), 1):
        game_faults = judge(ours, theirs)
        print("  game %d: engine board %s after %d moves (GUI: %d)" % (
            n, "agrees" if not game_faults else "DIFFERS", len(ours["moves"]),
            len(theirs["moves"])))
        faults += ["game %d: %s" % (n, f) for f in game_faults]
    if faults:
        print("FAIL %s: %s" % (label, "; ".join(faults)))
        return 1
    print("PASS %s (boards)" % label)
    return 0


if __name__ == "__main__":
    sys.exit(main())
