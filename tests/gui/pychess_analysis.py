#!/usr/bin/python3
"""The engine as pychess's analysers (Debian package pychess), headless.

    pychess_analysis.py ENGINE WORK

pychess's hint analyser (ANALYZING) and spy analyser (INVERSE_ANALYZING, the position with
the other side to move) are CECPEngine objects that send "post" and "analyze", read the
thinking lines, and stop each analysis with "exit" and "setboard" of an empty board. Each is
started as pychess's engine nest starts one, given the initial position and then e2e4, and
must report a line of legal moves with a depth and a score for both, and no error for the
empty board it sets up. Whichever search analyses (the four-ply one, or the deep search that
deepens until stopped), the lines are read the same. Prints what it saw.

Exit status: 0 passed, 1 failed, 77 pychess missing (skipped), 2 bad usage.
"""
import asyncio
import os
import sys


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    engine_path, work = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(os.path.join(work, "home"), exist_ok=True)
    # pychess keeps its settings under HOME; the engine writes its log under TMPDIR.
    os.environ["HOME"] = os.path.join(work, "home")
    try:
        from gi.repository import GLib
        from pychess.compat import create_task
        from pychess.Players.CECPEngine import CECPEngine
        from pychess.System.SubProcess import SubProcess
        from pychess.Utils.Board import Board
        from pychess.Utils.Move import parseAN
        from pychess.Utils.const import ANALYZING, INVERSE_ANALYZING, WHITE
        from pychess.Utils.logic import validate
        from pychess.Variants.normal import NormalBoard
    except ImportError as error:
        print("SKIPPED: pychess not importable (apt-get install pychess): %s" % error)
        return 77
    # The games script's checks, and its patch of pychess's signal future (made on import).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from pychess_games import check, failures

    async def analyser(mode, name):
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        env = dict(os.environ, TMPDIR=folder)
        process = SubProcess(engine_path, args=[], warnwords=("illegal", "error", "exception"),
                             env=env, cwd=folder)
        await process.start()
        # The messages pychess would show its user: every "tellusererror" but the refusal of
        # its own empty board, which it knows by the FEN quoted; and any "Error" line.
        errors = []

        def shown(line):
            parts = line.split()
            if parts and parts[0] == "tellusererror":
                return "8/8/8/8/8/8/8/8" not in "".join(parts[1:])
            return line.startswith("Error")

        process.connect("line", lambda p, line: errors.append(line.strip()) if shown(line) else None)
        engine = CECPEngine(process, WHITE, 2, None)
        engine.setName("ostrel")
        reports = []
        engine.connect("analyze", lambda e, lines: reports.append(lines) if lines else None)

        def options(e):
            e.setOptionAnalyzing(mode)
            e.setOptionVariant(NormalBoard)

        engine.connect("readyForOptions", options)
        engine.prestart()
        started, dead = asyncio.Event(), set()
        engine.start(started, dead)
        await started.wait()
        return engine, reports, errors, dead

    # The latest report about the board of that ply after the first `count`, a second after the
    # first one: an analysis of the board before may still report until pychess stops it, and
    # a search that deepens reports again and again.
    async def reported(reports, count, ply, seconds=10):
        def latest():
            about = [r[0] for r in reports[count:] if r[0][0] == ply]
            return about[-1] if about else None

        for _ in range(seconds * 20):
            if latest() is not None:
                await asyncio.sleep(1)
                return latest()
            await asyncio.sleep(0.05)
        return None

    def legal_line(board, moves):
        for text in moves:
            move = parseAN(board, text)
            if not validate(board, move):
                return False
            board = board.move(move)
        return True

    async def part(mode, name):
        print("== %s" % name)
        engine, reports, errors, dead = await analyser(mode, name)
        check(not dead and engine.features["analyze"] == 1, "started, analyze=1 declared")
        start = Board(setup=True)
        engine.setBoard(start)
        first = await reported(reports, 0, 0)
        check(first is not None, "the initial position analysed: %r" % (first,))
        # The spy analyser looks at the position with the other side to move.
        seen_from = start if mode == ANALYZING else start.switchColor()
        if first:
            ply, moves, score, depth, _ = first
            check(depth.isdigit() and int(depth) >= 1 and moves and legal_line(seen_from, moves),
                  "depth %s and a legal line of %d moves, score %s" % (depth, len(moves), score))
        count = len(reports)
        move = parseAN(start, "e2e4")
        after = start.move(move)
        engine.putMove(after, move, start)
        second = await reported(reports, count, 1)
        check(second is not None, "the board after e2e4 analysed: %r" % (second,))
        if second:
            seen_from = after if mode == ANALYZING else after.switchColor()
            check(legal_line(seen_from, second[1]), "its line is legal")
        # pychess stops each analysis after a few seconds with "exit" and an empty "setboard".
        await asyncio.sleep(4)
        check(not errors, "no error or message for the user: %r" % errors)
        engine.kill(0)

    async def run():
        for mode, name in ((ANALYZING, "hint"), (INVERSE_ANALYZING, "spy")):
            try:
                await part(mode, name)
            except Exception as e:  # a part that broke is a failed part
                check(False, "%s raised %r" % (name, e))
        asyncio.get_event_loop().stop()

    def glib_update(context, loop):
        while context.pending():
            context.iteration(False)
        loop.call_later(0.01, glib_update, context, loop)

    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)
    create_task(run())
    glib_update(GLib.MainContext.default(), loop)
    loop.run_forever()
    print("FAIL pychess analysis: " + "; ".join(failures) if failures else "PASS pychess analysis")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
