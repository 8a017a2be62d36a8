#!/usr/bin/python3
"""Our engine driven by pychess's engine layer (Debian package pychess), headless.

    pychess_games.py --engine ENGINE --opponent ENGINE2 --work DIR

Uses pychess's own classes the way its GUI does: a SubProcess for the program,
a CECPEngine with pychess's default settings (protocol 2), a GameModel with a
TimeModel running the game. Three parts, each with the engine's log in its own
folder under DIR:

  accept    pychess's engine check: the engine must answer the handshake (pychess
            marks an engine dead after 60 s without done=1) and declare the
            features pychess relies on;
  game      a whole game, ours White against ENGINE2, to its end;
  retract   ours Black against a scripted player that takes moves back twice,
            as a user pressing "retract" does: pychess sends "force" and "undo"
            twice and then the new move.

After each game the engine's own board (its log replayed with engine_boards.py)
must agree with pychess's game. Prints what happened; exit status 0 when all
three parts pass, 1 otherwise.
"""
import argparse
import asyncio
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gi.repository import GLib  # noqa: E402

import engine_boards  # noqa: E402
from pychess.compat import create_task  # noqa: E402
from pychess.Players.CECPEngine import CECPEngine  # noqa: E402
from pychess.Players.Player import Player, TurnInterrupt  # noqa: E402
from pychess.System.SubProcess import SubProcess  # noqa: E402
from pychess.Utils.GameModel import GameModel  # noqa: E402
from pychess.Utils.Move import Move, toAN  # noqa: E402
from pychess.Utils.TimeModel import TimeModel  # noqa: E402
from pychess.Utils.const import (BLACK, BLACKWON, CASTLE_KK, DRAW, DRAW_AGREE, LOCAL,  # noqa: E402
                                  WHITE, WHITEWON, reprResult)
from pychess.Utils.logic import validate  # noqa: E402
from pychess.Utils.lutils.lmovegen import genAllMoves  # noqa: E402
from pychess.Variants.normal import NormalBoard  # noqa: E402

# pychess's signal future takes no message on cancel, which this Python passes: without this,
# ending an engine player raises a TypeError inside pychess and leaves the player's line reader
# running after the game.
from pychess.Utils import wait_signal  # noqa: E402

plain_cancel = wait_signal.cancel
wait_signal.cancel = lambda self, msg=None: plain_cancel(self)

failures = []


def check(ok, what):
    print("  %s: %s" % ("ok" if ok else "FAILED", what))
    if not ok:
        failures.append(what)


async def start_engine(path, color, folder, name):
    """An engine as pychess's engine nest makes one, started and handshaken."""
    os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, TMPDIR=folder)
    process = SubProcess(path, args=[], warnwords=("illegal", "error", "exception"), env=env,
                         cwd=folder)
    await process.start()
    engine = CECPEngine(process, color, 2, None)
    engine.setName(name)

    def options(e):
        e.setOptionStrength(20, False)
        e.setOptionVariant(NormalBoard)
        e.setOptionTime(20, 0, 0)

    engine.connect("readyForOptions", options)
    engine.prestart()
    return engine


async def wait_started(engine):
    event = asyncio.Event()
    dead = set()
    engine.start(event, dead)
    await event.wait()
    return not dead


class Scripted(Player):
    """A player that makes the first legal move of a fixed rotation, and whose
    turn can be interrupted by a take-back, as a human's is."""

    __type__ = LOCAL

    def __init__(self):
        Player.__init__(self)
        self.setName("script")
        self.queue = asyncio.Queue()
        self.waiting = False

    async def makeMove(self, board1, move, board2):
        self.waiting = True
        item = await self.queue.get()
        self.waiting = False
        if item == "int":
            raise TurnInterrupt
        return item

    def playerUndoMoves(self, moves, gamemodel):
        if self.waiting:
            self.queue.put_nowait("int")

    def end(self, status, reason):
        pass

    def kill(self, reason):
        pass

    def pause(self):
        pass

    def resume(self):
        pass


def legal_moves(board):
    moves = [Move(m) for m in genAllMoves(board.board)]
    return [m for m in moves if validate(board, m)]


def gui_moves(model):
    return [toAN(model.boards[i], model.moves[i], short=True, castleNotation=CASTLE_KK).lower()
            for i in range(len(model.moves))]


def check_engine_board(engine_path, folder, model, label):
    seen = engine_boards.engine_games(
        engine_boards.replay(engine_path, engine_boards.log_lines(os.path.join(folder, "log.txt"))))
    check(len(seen) == 1, "%s: the engine's log holds one game (%d)" % (label, len(seen)))
    if seen:
        # pychess plays its book moves itself and then sets the engine's board up with
        # "setboard": the engine's game starts at that ply of pychess's.
        start = next((i for i, b in enumerate(model.boards)
                      if b.asFen().split()[:4] == seen[-1]["fen"].split()[:4]), 0)
        moves = gui_moves(model)
        faults = engine_boards.judge(seen[-1], {"fen": model.boards[start].asFen(),
                                                "moves": moves[start:]})
        if start:
            print("  %s: pychess set the engine's board up after %d book moves" % (label, start))
        check(not faults, "%s: the engine's board agrees with pychess's after %d moves%s" % (
            label, len(model.moves), "" if not faults else ": " + "; ".join(faults)))


async def wait_for(predicate, seconds):
    for _ in range(int(seconds * 20)):
        if predicate():
            return True
        await asyncio.sleep(0.05)
    return False


async def accept_part(args):
    print("== accept")
    folder = os.path.join(args.work, "accept")
    engine = await start_engine(args.engine, BLACK, folder, "ostrel")
    loop = asyncio.get_event_loop()
    started = loop.time()
    alive = await wait_started(engine)
    took = loop.time() - started
    check(alive, "the engine answered the protocol 2 handshake, in %.2f s" % took)
    f = engine.features
    check(f["ping"] == 1 and f["setboard"] == 1 and f["san"] == 0 and f["usermove"] == 0,
          "ping=1 setboard=1 san=0 usermove=0 declared")
    check(str(f["myname"]).startswith("ostrel "), "myname %r" % f["myname"])
    check(f["variants"] == "normal", "variants %r" % f["variants"])
    engine.kill(0)


async def game_part(args):
    print("== game")
    folder = os.path.join(args.work, "game")
    ours = await start_engine(args.engine, WHITE, folder, "ostrel")
    theirs = await start_engine(args.opponent, BLACK, os.path.join(args.work, "opponent"),
                                "opponent")
    model = GameModel(TimeModel(20, 0))
    ended = asyncio.Event()
    model.connect("game_ended", lambda m, reason: ended.set())
    model.setPlayers([ours, theirs])
    model.start()
    try:
        await asyncio.wait_for(ended.wait(), 180)
    except asyncio.TimeoutError:
        pass
    check(ended.is_set(), "the game ended, after %d plies: %s" % (
        len(model.moves), reprResult[model.status] if ended.is_set() else "unfinished"))
    # An engine pychess found dead ends the game as killed, not by a result.
    check(model.status in (DRAW, WHITEWON, BLACKWON), "the game has a result (status %d)" % model.status)
    await asyncio.sleep(0.5)
    check_engine_board(args.engine, folder, model, "game")


async def retract_part(args):
    print("== retract")
    folder = os.path.join(args.work, "retract")
    script = Scripted()
    ours = await start_engine(args.engine, BLACK, folder, "ostrel")
    model = GameModel(TimeModel(0, 0))
    model.setPlayers([script, ours])
    model.start()

    async def play(n):
        """Plays n scripted moves, each answered by the engine."""
        for _ in range(n):
            ok = await wait_for(lambda: script.waiting and model.curColor == WHITE, 30)
            if not ok:
                return False
            board = model.boards[-1]
            moves = legal_moves(board)
            if not moves:
                return False
            script.queue.put_nowait(moves[(len(model.moves) * 7) % len(moves)])
            await asyncio.sleep(0.05)
        return await wait_for(lambda: script.waiting and model.curColor == WHITE, 30)

    ok = await play(6)
    for k in range(2):
        before = len(model.moves)
        model.undoMoves(2)
        check(len(model.moves) == before - 2, "take-back %d: pychess went back from ply %d to %d" % (
            k + 1, before, len(model.moves)))
        ok = await play(3) and ok
    check(ok, "the engine answered every move, %d plies" % len(model.moves))
    check(model.curColor == WHITE and script.waiting, "the engine answered the last move")
    moves = gui_moves(model)
    model.end(DRAW, DRAW_AGREE)
    await asyncio.sleep(0.5)
    check_engine_board(args.engine, folder, model, "retract")
    log = open(os.path.join(folder, "log.txt"), encoding="latin-1").read()
    check(log.count("undo\n") >= 4, "the engine received %d \"undo\" lines" % log.count("undo\n"))
    print("  moves: %s" % " ".join(moves))


async def main(args):
    for part in (accept_part, game_part, retract_part):
        try:
            await part(args)
        except Exception as e:  # a part that broke is a failed part; go on to the next
            check(False, "%s raised %r" % (part.__name__, e))
    asyncio.get_event_loop().stop()


def glib_update(context, loop):
    while context.pending():
        context.iteration(False)
    loop.call_later(0.01, glib_update, context, loop)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--opponent", required=True)
    ap.add_argument("--work", required=True)
    arguments = ap.parse_args()
    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)
    create_task(main(arguments))
    glib_update(GLib.MainContext.default(), loop)
    loop.run_forever()
    print("FAIL pychess: " + "; ".join(failures) if failures else "PASS pychess")
    sys.exit(1 if failures else 0)
