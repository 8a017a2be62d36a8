#!/usr/bin/python3
"""One whole game of our engine, driven as a UCI engine by pychess's engine layer.

    uci_pychess_game.py ENGINE OPPONENT WORKDIR

pychess's own classes run the game, headless: its UCIEngine drives our engine (which pychess
starts with nothing but its path, as its engine list does), its CECPEngine drives OPPONENT
(fairymax), and its GameModel referees the game from the initial position on a clock. Our
engine plays White. The game must end by a rule of chess (mate, stalemate, a draw rule) or by
a flag, never by an engine dying or an invalid move, and it must hold moves by our engine.
Afterwards our engine's own board is checked: the last "position" line of its log (WORKDIR
holds it) must be the game's moves up to our engine's last move, and the engine must end with
status 0 or by the SIGTERM that pychess sends after "quit".

Exit status: 0 passed, 1 failed, 77 pychess or the opponent missing (skipped), 2 bad usage.
"""
import asyncio
import os
import signal
import sys

# Each side's clock for the whole game: fairymax spends a share of it on every move.
SECONDS = 30


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    engine, opponent, work = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.access(opponent, os.X_OK):
        print("SKIPPED: %s not found (apt-get install fairymax)" % opponent)
        return 77
    os.makedirs(os.path.join(work, "home"), exist_ok=True)
    os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
    # pychess keeps its settings under HOME; the engine writes its log under TMPDIR.
    os.environ["HOME"] = os.path.join(work, "home")
    os.environ["TMPDIR"] = os.path.join(work, "tmp")
    try:
        from pychess.Players.CECPEngine import CECPEngine
        from pychess.Players.UCIEngine import UCIEngine
        from pychess.System import conf
        from pychess.System.SubProcess import SubProcess
        from pychess.Utils.GameModel import GameModel
        from pychess.Utils.TimeModel import TimeModel
        from pychess.Variants.normal import NormalBoard
        from pychess.Utils import const
        from pychess.Utils.const import BLACK, BLACKWON, DRAW, WHITE, WHITEWON, reprResult
    except ImportError as error:
        print("SKIPPED: pychess not importable (apt-get install pychess): %s" % error)
        return 77
    conf.set("book_depth_max", 0)
    # pychess's signal future takes no message on cancel, which this Python passes; without
    # this, ending an engine raises a TypeError inside pychess.
    from pychess.Utils import wait_signal
    plain_cancel = wait_signal.cancel
    wait_signal.cancel = lambda self, msg=None: plain_cancel(self)

    async def player(path, color, kind):
        process = SubProcess(path, args=[], warnwords=("illegal", "error", "exception"),
                             cwd=work)
        await process.start()
        proc = kind(process, color, 2, "")
        proc.setName(os.path.basename(path))

        # As pychess sets up an engine player: full strength, normal chess, the game's clock.
        def options(proc):
            proc.setOptionStrength(20, False)
            proc.setOptionVariant(NormalBoard)
            proc.setOptionTime(SECONDS, 0, 0)

        proc.connect("readyForOptions", options)
        proc.prestart()
        return proc

    async def play():
        ours = await player(engine, WHITE, UCIEngine)
        theirs = await player(opponent, BLACK, CECPEngine)
        model = GameModel(TimeModel(SECONDS, 0))
        model.setPlayers([ours, theirs])
        ended = asyncio.Event()
        model.connect("game_ended", lambda model, reason: ended.set())
        model.start()
        await asyncio.wait_for(ended.wait(), 4 * SECONDS + 60)
        return model, ours

    # Not asyncio.run: its clean-up cancels pychess's own waiting tasks, which cannot take it.
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    model, ours, status = loop.run_until_complete(play_and_close(play))
    failures = []
    moves = [move.as_uci() for move in model.moves]
    reason = reason_name(const, model.reason)
    print("ours: %s, opponent: %s" % (engine, opponent))
    print("result %s, reason %s, %d plies: %s" % (
        reprResult[model.status], reason, len(moves), " ".join(moves)))
    if model.status not in (WHITEWON, BLACKWON, DRAW):
        failures.append("the game did not end by a rule (status %s)" % reprResult[model.status])
    # pychess adjudicates a game lost when a player's move is invalid.
    if not reason.startswith(("WON_", "DRAW_")) or "ADJUDICATION" in reason:
        failures.append("the game ended badly: %s" % reason)
    ours_moves = moves[0::2]
    if not ours_moves:
        failures.append("our engine never moved")
    print("our engine ended with status %s" % status)
    if status not in (0, -signal.SIGTERM):
        failures.append("our engine ended with status %s" % status)
    failures += check_engine_log(os.path.join(work, "tmp", "log.txt"), moves)
    if failures:
        print("FAIL uci_pychess_game: " + "; ".join(failures))
        return 1
    print("PASS uci_pychess_game")
    return 0


def reason_name(const, reason):
    """The name pychess gives a game's end reason, such as WON_MATE or WHITE_ENGINE_DIED."""
    for name in dir(const):
        if (name.startswith(("ABORTED_", "ADJOURNED_", "DRAW_", "WON_")) or
                name in ("WHITE_ENGINE_DIED", "BLACK_ENGINE_DIED", "DISCONNECTED",
                         "UNKNOWN_REASON")) and getattr(const, name) == reason:
            return name
    return "reason %s" % reason


async def play_and_close(play):
    """Plays, then ends both engines as pychess does; also our engine's exit status."""
    model, ours = await play()
    for p in model.players:
        p.end(model.status, model.reason)
    # pychess writes "stop" and "quit", then sends SIGTERM at once.
    status = await asyncio.wait_for(ours.engine.proc.wait(), 20)
    return model, ours, status


def check_engine_log(path, moves):
    """The engine's board from its log against the game's moves; a list of failures."""
    try:
        with open(path, "rb") as f:
            lines = [line.strip().decode("ascii", "replace") for line in f.read().split(b"\r\n")]
    except OSError as error:
        return ["the engine log cannot be read: %s" % error]
    if len(lines) < 2 or lines[1] != "uci":
        return ["the engine's first line was not \"uci\""]
    positions = [line for line in lines if line.startswith("position ")]
    if not positions:
        return ["the engine never got a position"]
    words = positions[-1].split()
    if words[1] != "startpos":
        return ["the game started elsewhere: %s" % positions[-1]]
    told = words[3:] if len(words) > 2 and words[2] == "moves" else []
    # Our engine plays White: its last position holds the moves before its last move.
    last_ours = len(moves) - 1 if len(moves) % 2 == 1 else len(moves) - 2
    if told != moves[:last_ours]:
        return ["the engine's last position \"%s\" is not the game up to its last move" %
                positions[-1]]
    print("the engine's last position holds the game's first %d plies" % len(told))
    return []


if __name__ == "__main__":
    sys.exit(main())
