#!/usr/bin/env python3
"""Headless engine-versus-engine matches with xboard as the referee.

    match.py run --engine CMD --opponent NAME --games N --tc TC --out DIR [options]
    match.py score DIR [DIR...]
    match.py opponents

"run" plays N games of the engine CMD (xboard protocol) against one of the opponents named
by "match.py opponents", each opening of the openings file once with each colour. Every pair
of games is one xboard, in its own folder under DIR, on its own virtual X server; up to
--concurrency pairs play at once. xboard keeps the clocks, calls flags, checks every move and
claim, and adjudicates draws by the rules (threefold repetition, fifty moves, insufficient
material). When all pairs are done the match is scored as "score" does.

"score" reads the games xboard saved under each DIR and prints, from the engine's side: wins,
draws, losses, the score with its 95% interval and the Elo difference it stands for, the losses
on time and the forfeits (illegal moves, false claims) of each side, games that did not finish
properly, how the games ended, and the search depths each side reported (so that a depth limit
can be seen to hold). It also checks, from xboard's debug logs and polyglot's logs, that the
time control and the opponent's limit were sent as asked.

Only the Python standard library is used; xboard, Xvfb and the opponents come from Debian
(apt-get install xboard xvfb polyglot gnuchess hoichess phalanx stockfish fairymax).
"""

import argparse
import concurrent.futures
import json
import math
import os
import queue
import re
import shutil
import subprocess
import signal
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
GAMES_DIR = Path("/usr/games")

# The opponents: how each is started and what limits its strength. "init" is sent after
# xboard's "new" at the start of every game (a depth limit must follow "new", which clears
# it); "uci" engines run under polyglot with the given UCI options, and polyglot passes the
# depth limit on as "go depth N". The limit is sent to the opponent alone: xboard's own
# -searchDepth would limit both engines. Both engines get one core and the same hash size
# through xboard's "cores" and "memory" commands.
OPPONENTS = {
    "gnuchess1": {
        "about": "GNU Chess in UCI mode (-u) through polyglot, depth 1",
        "uci": ["gnuchess", "-u"],
        "options": {},
        "init": "sd 1",
        "depth": 1,
    },
    "hoichess3": {
        "about": "HoiChess in xboard mode (-x), 3 plies",
        "cmd": ["hoichess", "-x"],
        "init": "sd 3",
        "depth": 3,
    },
    "phalanx99": {
        "about": "Phalanx at easy level 99 (-e 99), learning off (-l-)",
        "cmd": ["phalanx", "-e", "99", "-l-"],
        "init": "",
    },
    "stockfish0": {
        "about": "Stockfish at Skill Level 0, one thread, through polyglot",
        "uci": ["stockfish"],
        "options": {"Skill Level": "0", "Threads": "1"},
        "init": "",
    },
    "fairymax": {
        "about": "Fairy-Max at its normal strength",
        "cmd": ["fairymax"],
        "init": "",
    },
}

ENGINE_NAME = "ostrel"


def find_program(name):
    found = shutil.which(name)
    if found:
        return found
    candidate = GAMES_DIR / name
    return str(candidate) if os.access(candidate, os.X_OK) else None


# --- time controls --------------------------------------------------------------------------


def parse_tc(text):
    """Reads "1+1" (minutes + seconds a move), "1+0" (sudden death) or "40/1" (40 moves in
    1 minute, repeating) into xboard options and the "level" line xboard should send."""
    m = re.fullmatch(r"(\d+(?:\.\d+)?)\+(\d+(?:\.\d+)?)", text)
    if m:
        minutes, inc = m.group(1), m.group(2)
        return {
            "args": ["-tc", fmt_minutes(minutes), "-inc", fmt_number(inc)],
            "level": f"level 0 {fmt_minutes(minutes)} {fmt_number(inc)}",
            "base_s": float(minutes) * 60,
            "inc_s": float(inc),
            "mps": 0,
        }
    m = re.fullmatch(r"(\d+)/(\d+(?:\.\d+)?)", text)
    if m:
        moves, minutes = m.group(1), m.group(2)
        return {
            "args": ["-tc", fmt_minutes(minutes), "-mps", moves],
            "level": f"level {moves} {fmt_minutes(minutes)} 0",
            "base_s": float(minutes) * 60,
            "inc_s": 0.0,
            "mps": int(moves),
        }
    raise ValueError(f'time control "{text}" is neither MIN+INC nor MOVES/MIN')


def fmt_number(text):
    value = float(text)
    return str(int(value)) if value == int(value) else str(value)


def fmt_minutes(text):
    """The BASE of a "level" line: whole minutes, or MIN:SEC."""
    seconds = round(float(text) * 60)
    return str(seconds // 60) if seconds % 60 == 0 else f"{seconds // 60}:{seconds % 60:02d}"


# --- openings -------------------------------------------------------------------------------


def read_openings(path):
    """The games of a PGN file, each as its own text."""
    text = Path(path).read_text()
    games = [g.strip() for g in re.split(r"(?m)^(?=\[Event )", text) if g.strip()]
    if not games:
        raise ValueError(f"no games in {path}")
    return games


def opening_name(game_text):
    m = re.search(r'^\[Opening "([^"]*)"\]', game_text, re.M)
    return m.group(1) if m else "?"


# --- running --------------------------------------------------------------------------------


class Displays:
    """Virtual X servers started by this run, one for each game pair playing at once, on the
    first free display numbers of the range given."""

    def __init__(self, candidates, count, out):
        self.free = queue.Queue()
        self.servers = []
        xvfb = find_program("Xvfb")
        if not xvfb:
            raise RuntimeError("Xvfb not found (apt-get install xvfb)")
        for number in candidates:
            if len(self.servers) == count:
                break
            if Path(f"/tmp/.X{number}-lock").exists():
                continue
            server = self.start(xvfb, number, out)
            if server:
                self.servers.append(server)
                self.free.put(number)
        if len(self.servers) < count:
            self.stop()
            raise RuntimeError(f"fewer than {count} free displays in {candidates[0]}-"
                               f"{candidates[-1]}")
        self.numbers = list(self.free.queue)

    @staticmethod
    def start(xvfb, number, out):
        """An X server on the display, or None when it did not come up (another took the
        number first)."""
        log = open(out / f"xvfb-{number}.log", "w")
        server = subprocess.Popen(
            [xvfb, f":{number}", "-screen", "0", "800x600x24", "-nolisten", "tcp"],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            if server.poll() is not None:
                return None
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                return server
            time.sleep(0.1)
        server.kill()
        server.wait()
        return None

    def stop(self):
        for server in self.servers:
            server.terminate()
        for server in self.servers:
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


def polyglot_ini(job_dir, stem, command, options):
    """A polyglot set-up in the pair's folder that runs the UCI engine COMMAND with the UCI
    options given and logs to STEM.log."""
    lines = [
        "[PolyGlot]",
        f"EngineCommand = {command}",
        f"EngineDir = {job_dir}",
        "Log = true",
        f"LogFile = {job_dir / (stem + '.log')}",
        "Book = false",
        "[Engine]",
    ]
    lines += [f"{name} = {value}" for name, value in options.items()]
    path = job_dir / f"{stem}.ini"
    path.write_text("\n".join(lines) + "\n")
    return path


def engine_command(job_dir, args):
    """The engine's command for xboard: itself, or polyglot running it with --uci."""
    if not args.uci:
        return args.engine
    ini = polyglot_ini(job_dir, "engine-polyglot", args.engine, {})
    return f"{find_program('polyglot')} {ini}"


def opponent_command(job_dir, opponent):
    if "uci" in opponent:
        command = " ".join([find_program(opponent["uci"][0])] + opponent["uci"][1:])
        ini = polyglot_ini(job_dir, "polyglot", command, opponent["options"])
        return f"{find_program('polyglot')} {ini}"
    return " ".join([find_program(opponent["cmd"][0])] + opponent["cmd"][1:])


def job_limit_seconds(tc, games):
    """A wall-clock bound on one xboard run that no sound game reaches: both clocks used up
    over 200 moves each, plus start-up and pauses."""
    per_game = 2 * (tc["base_s"] * (1 + 200 // tc["mps"] if tc["mps"] else 1) + 200 * tc["inc_s"])
    return int(games * per_game + 120)


def xboard_command(args, tc, job_dir, opponent_name, opponent):
    init = "new\nrandom\n" + (opponent["init"] + "\n" if opponent["init"] else "")
    cmd = [
        find_program("xboard"),
        "-xexit", "-xpopup", "-saveSettingsOnExit", "false", "-soundProgram", "",
        "-fcp", engine_command(job_dir, args), "-fn", args.name, "-fd", str(job_dir),
        "-scp", opponent_command(job_dir, opponent), "-sn", opponent_name, "-sd", str(job_dir),
        "-secondInitString", init, "-secondComputerString", "",
        "-matchGames", "2", "-matchPause", "1000",
        "-loadGameFile", str(job_dir / "opening.pgn"), "-loadGameIndex", "-2",
        "-xponder", "-autoCallFlag", "true", "-testClaims", "true", "-checkMates", "true",
        "-materialDraws", "true", "-trivialDraws", "false",
        "-repeatsToDraw", "3", "-ruleMoves", "50",
        "-defaultHashSize", str(args.hash), "-defaultCacheSizeEGTB", "0",
        "-pgnExtendedInfo", "true", "-showThinking", "true",
        "-saveGameFile", str(job_dir / "games.pgn"),
        "-debugMode", "true", "-nameOfDebugFile", str(job_dir / "debug.txt"),
    ]
    cmd += tc["args"]
    if args.first_options:
        cmd += ["-firstOptions", args.first_options]
    return cmd


class Running:
    """The xboard runs in progress, each in its own process group, so that a stopped match
    ends them with everything they started."""

    def __init__(self):
        self.lock = threading.Lock()
        self.groups = set()
        self.stopping = False

    def run(self, cmd, cwd, env, log, limit):
        with self.lock:
            if self.stopping:
                return "stopped"
            process = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=log,
                                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                       start_new_session=True)
            self.groups.add(process.pid)
        try:
            return process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.end(process.pid)
            process.wait()
            return "timeout"
        finally:
            with self.lock:
                self.groups.discard(process.pid)

    @staticmethod
    def end(group):
        try:
            os.killpg(group, signal.SIGTERM)
            time.sleep(2)
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def stop_all(self):
        with self.lock:
            self.stopping = True
            groups = list(self.groups)
        for group in groups:
            self.end(group)


RUNNING = Running()


def run_job(args, tc, job_dir, opening, opponent_name, opponent, displays):
    job_dir.mkdir(parents=True, exist_ok=True)
    for stale in ("games.pgn", "debug.txt", "polyglot.log", "engine-polyglot.log", "xboard.rc"):
        (job_dir / stale).unlink(missing_ok=True)
    (job_dir / "opening.pgn").write_text(opening + "\n\n")
    (job_dir / "home").mkdir(exist_ok=True)
    (job_dir / "tmp").mkdir(exist_ok=True)
    cmd = xboard_command(args, tc, job_dir, opponent_name, opponent)
    (job_dir / "command.json").write_text(json.dumps(cmd, indent=1) + "\n")
    prefix = ["taskset", "-c", args.cores] if args.cores else []
    prefix += ["nice", "-n", str(args.nice)]
    number = displays.free.get()
    env = dict(os.environ, DISPLAY=f":{number}", HOME=str(job_dir / "home"),
               TMPDIR=str(job_dir / "tmp"))
    started = time.time()
    try:
        with open(job_dir / "xboard.log", "w") as log:
            rc = RUNNING.run(prefix + cmd, job_dir, env, log, job_limit_seconds(tc, 2))
    finally:
        displays.free.put(number)
    (job_dir / "xboard.rc").write_text(f"{rc}\n")
    return job_dir, rc, time.time() - started


def interrupted(*_):
    raise KeyboardInterrupt()


def parse_opponents(text, games):
    """"hoichess3,fairymax=100": the opponents with the games against each (the default
    --games unless NAME=N says otherwise), in the order given."""
    chosen = []
    for item in text.split(","):
        name, _, count = item.strip().partition("=")
        if name not in OPPONENTS:
            raise ValueError(f"unknown opponent {name}; known: {', '.join(OPPONENTS)}")
        n = int(count) if count else games
        if n <= 0 or n % 2:
            raise ValueError(f"{name}: the games must be a positive even number (both colours"
                             f" of each opening), not {n}")
        if any(name == other for other, _ in chosen):
            raise ValueError(f"{name} is named twice")
        chosen.append((name, n))
    return chosen


def match_meta(args, tc, name, games, concurrency):
    opponent = OPPONENTS[name]
    return {
        "engine": args.engine, "uci": args.uci, "first_options": args.first_options,
        "name": args.name,
        "opponent": name, "about": opponent["about"], "tc": args.tc, "level": tc["level"],
        "init": opponent["init"], "depth": opponent.get("depth"), "games": games,
        "openings": str(Path(args.openings).resolve()), "concurrency": concurrency,
        "cores": args.cores,
        "started": time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime()),
    }


def cmd_run(args):
    try:
        chosen = parse_opponents(args.opponent, args.games)
        tc = parse_tc(args.tc)
        openings = read_openings(args.openings)
    except ValueError as error:
        sys.exit(str(error))
    needed = {"xboard", "Xvfb", "taskset" if args.cores else "nice"} | (
        {"polyglot"} if args.uci else set())
    for name, _ in chosen:
        opponent = OPPONENTS[name]
        needed |= {"polyglot", opponent["uci"][0]} if "uci" in opponent else {opponent["cmd"][0]}
    missing = sorted(name for name in needed if not find_program(name))
    if missing:
        sys.exit(f"not found: {', '.join(missing)} (see match.py --help)")
    engine_program = args.engine.split()[0]
    if not os.access(engine_program, os.X_OK):
        sys.exit(f'engine "{engine_program}" is not an executable file')
    for name, games in chosen:
        if games // 2 > len(openings):
            sys.exit(f"{name}: {games} games need {games // 2} openings;"
                     f" {args.openings} has {len(openings)}")
    out = Path(args.out).resolve()
    # One opponent plays in OUT itself, several each in OUT/NAME.
    folders = {name: out if len(chosen) == 1 else out / name for name, _ in chosen}
    # The pairs in turn: opening 1 against every opponent, then opening 2, ... so that a
    # match stopped early has played all opponents alike.
    jobs = sorted(((i, k, name) for k, (name, games) in enumerate(chosen)
                   for i in range(games // 2)))
    first, last = (int(x) for x in args.displays.split("-"))
    concurrency = min(args.concurrency, len(jobs))
    metas = {}
    for name, games in chosen:
        folders[name].mkdir(parents=True, exist_ok=True)
        metas[name] = match_meta(args, tc, name, games, concurrency)
        (folders[name] / "match.json").write_text(json.dumps(metas[name], indent=1) + "\n")
        print(f"{games} games of {args.engine} {args.first_options} against {name}"
              f" ({OPPONENTS[name]['about']}), {args.tc}, in {folders[name]}", flush=True)
    displays = Displays(list(range(first, last + 1)), concurrency, out)
    print(f"{concurrency} pairs at once on displays"
          f" {', '.join(f':{n}' for n in displays.numbers)}", flush=True)
    signal.signal(signal.SIGTERM, interrupted)
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=concurrency)
    try:
        futures = [
            pool.submit(run_job, args, tc, folders[name] / f"pair-{i + 1:03d}", openings[i],
                        name, OPPONENTS[name], displays)
            for i, _, name in jobs
        ]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            job_dir, rc, seconds = future.result()
            print(f"  {job_dir.relative_to(out)} done ({done}/{len(jobs)}), xboard status {rc},"
                  f" {seconds:.0f} s", flush=True)
    except KeyboardInterrupt:
        print("stopped: ending the xboard runs", flush=True)
        RUNNING.stop_all()
        pool.shutdown(wait=True, cancel_futures=True)
        displays.stop()
        return 130
    pool.shutdown()
    displays.stop()
    for name, _ in chosen:
        metas[name]["finished"] = time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime())
        (folders[name] / "match.json").write_text(json.dumps(metas[name], indent=1) + "\n")
    return print_scores([folders[name] for name, _ in chosen], args.json)


# --- scoring --------------------------------------------------------------------------------

RESULT_RE = re.compile(r"(1-0|0-1|1/2-1/2|\*)\s*$")


def parse_pgn(text):
    """The games of a saved PGN file: tags, move-text comments and the end comment."""
    games = []
    for chunk in re.split(r"(?m)^(?=\[Event )", text):
        if "[Event " not in chunk:
            continue
        tags = dict(re.findall(r'(?m)^\[(\w+)\s+"([^"]*)"\]', chunk))
        body = re.sub(r"(?m)^\[.*\]\s*$", "", chunk).strip()
        end = re.search(r"\{([^{}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", body)
        result = RESULT_RE.search(body)
        games.append({
            "tags": tags,
            "result": tags.get("Result", result.group(1) if result else "*"),
            "reason": end.group(1).strip() if end else "",
            "body": body,
        })
    return games


def classify_end(reason, result):
    """How a game ended, from xboard's closing comment."""
    r = reason.lower()
    if result not in ("1-0", "0-1", "1/2-1/2"):
        return "unfinished"
    if "on time" in r or "flag" in r:
        return "time"
    if "illegal" in r or "invalid" in r:
        return "illegal move"
    if "false" in r and "claim" in r:
        return "false claim"
    if "forfeit" in r:
        return "forfeit"
    if "exited" in r or "disconnect" in r or "xboard exit" in r or "died" in r:
        return "engine lost"
    if "stalemate" in r:
        return "stalemate"
    if "material" in r:
        return "insufficient material"
    if "mate" in r:
        return "mate"
    if "resign" in r:
        return "resignation"
    if "repetition" in r:
        return "repetition"
    if "50" in r or "fifty" in r:
        return "fifty moves"
    if "draw" in r:
        return "draw (other)"
    return "other"


# Ends that are the loser's fault but no chess: counted against the side that lost.
FAULTS = ("time", "illegal move", "false claim", "forfeit", "engine lost")

# Extended move information: {+0.35/6 0.2} or {-1.20/12} after a move.
DEPTH_RE = re.compile(r"\{[+-]?(?:\d+\.\d+|#-?\d+|\d+)/(\d+)(?:\s[^{}]*)?\}")


def reported_depths(body, our_colour):
    """The search depths each side reported in the move comments, as (ours, theirs) lists."""
    ours, theirs = [], []
    # Walk the move text, keeping track of whose move each comment follows.
    tokens = re.findall(r"\{[^{}]*\}|\S+", body)
    colour = None
    for token in tokens:
        if re.fullmatch(r"\d+\.", token):
            colour = "white"
            continue
        if re.fullmatch(r"\d+\.\.\.", token):
            colour = "black"
            continue
        if token.startswith("{"):
            m = DEPTH_RE.fullmatch(token)
            if m and colour is not None:
                mover = "black" if colour == "white" else "white"
                (ours if mover == our_colour else theirs).append(int(m.group(1)))
            continue
        if RESULT_RE.fullmatch(token):
            continue
        # A move: the next comment belongs to it; the side to move changes.
        colour = "black" if colour == "white" else "white"
    return ours, theirs


def wilson(points, n, z=1.96):
    """The 95% Wilson interval of a score of points out of n (a draw a half point)."""
    if n == 0:
        return 0.0, 0.0
    p = points / n
    centre = p + z * z / (2 * n)
    spread = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n))
    return (centre - spread) / (1 + z * z / n), (centre + spread) / (1 + z * z / n)


def elo(score):
    # An interval's end computed as 1 - 1e-16 is a score of 1, not 6,000 Elo.
    if score <= 1e-9:
        return float("-inf")
    if score >= 1 - 1e-9:
        return float("inf")
    return -400 * math.log10(1 / score - 1)


def fmt_elo(value):
    if math.isinf(value):
        return "+inf" if value > 0 else "-inf"
    return "+0" if abs(value) < 0.5 else f"{value:+.0f}"


def sent_lines(debug):
    """The lines xboard sent each engine, from its debug log, as (engine, line) pairs. A
    string of several lines (an init string) is one entry in the log, continued on the
    lines that carry no time stamp."""
    if not debug.exists():
        return []
    pairs, engine = [], None
    for line in debug.read_text(errors="replace").splitlines():
        m = re.match(r"\d+ ([<>])(first|second)\s*: ?(.*)", line)
        if m:
            engine = m.group(2) if m.group(1) == ">" else None
            text = m.group(3)
        elif re.match(r"\d+ ", line):
            engine = None
            continue
        else:
            text = line
        if engine:
            pairs.append((engine, text.strip()))
    return pairs


def check_limits(job_dirs, meta):
    """What xboard sent the engines, from its debug logs, and polyglot's searches."""
    level_seen, level_other, depth_sent, bad_depth_sent = 0, set(), 0, 0
    go_depths = {}
    for d in job_dirs:
        for engine, line in sent_lines(d / "debug.txt"):
            if line.startswith("level "):
                if line == meta.get("level"):
                    level_seen += 1
                else:
                    level_other.add(line)
            elif re.fullmatch(r"sd \d+", line):
                if engine == "second" and meta.get("depth") == int(line.split()[1]):
                    depth_sent += 1
                else:
                    bad_depth_sent += 1
        log = d / "polyglot.log"
        if log.exists():
            for m in re.finditer(r"Adapter->Engine: go\b([^\n]*)", log.read_text(errors="replace")):
                depth = re.search(r"\bdepth (\d+)", m.group(1))
                key = depth.group(1) if depth else "none"
                go_depths[key] = go_depths.get(key, 0) + 1
            for m in re.finditer(r"Adapter->Engine: setoption name ([^\n]*)", log.read_text(
                    errors="replace")):
                go_depths.setdefault("options", set()).add(m.group(1).strip())
    return {
        "level lines as asked": level_seen, "other level lines": sorted(level_other),
        "opponent sd lines as asked": depth_sent, "other sd lines": bad_depth_sent,
        "polyglot go": {k: (sorted(v) if isinstance(v, set) else v)
                        for k, v in sorted(go_depths.items())},
    }


def score_dirs(dirs):
    """The tally of every game saved under the folders."""
    job_dirs, games, meta = [], [], {}
    for top in dirs:
        top = Path(top)
        if (top / "match.json").exists():
            meta = json.loads((top / "match.json").read_text())
        found = sorted(p.parent for p in top.rglob("games.pgn"))
        job_dirs += found
        for d in found:
            for g in parse_pgn((d / "games.pgn").read_text(errors="replace")):
                g["dir"] = str(d)
                games.append(g)
    name = meta.get("name", ENGINE_NAME)
    tally = {"games": 0, "wins": 0, "draws": 0, "losses": 0, "not ours": 0,
             "ends": {}, "faults": {"ours": {}, "theirs": {}}, "fault games": [],
             "as white": [0, 0.0], "as black": [0, 0.0],
             "depths": {"ours": {}, "theirs": {}}}
    for g in games:
        tags = g["tags"]
        colour = "white" if tags.get("White") == name else (
            "black" if tags.get("Black") == name else None)
        if colour is None:
            tally["not ours"] += 1
            continue
        end = classify_end(g["reason"], g["result"])
        tally["ends"][end] = tally["ends"].get(end, 0) + 1
        ours, theirs = reported_depths(g["body"], colour)
        for side, values in (("ours", ours), ("theirs", theirs)):
            for v in values:
                tally["depths"][side][v] = tally["depths"][side].get(v, 0) + 1
        if end == "unfinished":
            tally["fault games"].append(f"{g['dir']}: unfinished ({g['reason']})")
            continue
        tally["games"] += 1
        won = (g["result"] == "1-0") == (colour == "white")
        points = 0.5 if g["result"] == "1/2-1/2" else (1.0 if won else 0.0)
        tally["wins" if points == 1 else "draws" if points == 0.5 else "losses"] += 1
        tally[f"as {colour}"][0] += 1
        tally[f"as {colour}"][1] += points
        if end in FAULTS:
            side = "theirs" if points == 1 else "ours"
            tally["faults"][side][end] = tally["faults"][side].get(end, 0) + 1
            tally["fault games"].append(f"{g['dir']}: {side} {end} ({g['reason']})")
    n = tally["games"]
    points = tally["wins"] + 0.5 * tally["draws"]
    low, high = wilson(points, n)
    tally["points"] = points
    tally["score"] = points / n if n else 0.0
    tally["interval"] = [low, high]
    tally["elo"] = [elo(tally["score"]), elo(low), elo(high)]
    tally["limits"] = check_limits(job_dirs, meta)
    tally["meta"] = meta
    return tally


def match_folders(dirs):
    """The matches under the folders: a folder with a match.json is one, a folder without
    one holds a match in each subfolder that has one (or is taken as one match if none)."""
    found = []
    for d in map(Path, dirs):
        subs = sorted(p.parent for p in d.glob("*/match.json"))
        found += [d] if (d / "match.json").exists() or not subs else subs
    return found


def print_scores(dirs, as_json=False):
    folders = match_folders(dirs)
    tallies = [score_dirs([f]) for f in folders]
    if as_json:
        print(json.dumps(tallies if len(tallies) > 1 else tallies[0], indent=1, default=str))
        return 0
    for t in tallies:
        print_tally(t)
    if len(tallies) > 1:
        total = score_dirs(folders)
        faults = {side: sum(sum(t["faults"][side].values()) for t in tallies)
                  for side in ("ours", "theirs")}
        unfinished = sum(t["ends"].get("unfinished", 0) for t in tallies)
        print(f"all {len(tallies)} matches: {total['games']} games, {total['points']:g} points;"
              f" games lost by a fault: engine {faults['ours']}, opponents {faults['theirs']};"
              f" unfinished {unfinished}")
    return 0


def depth_summary(depths):
    """depth:moves for a few depths; the spread and the median for many."""
    if len(depths) <= 12:
        return " ".join(f"{d}:{c}" for d, c in sorted(depths.items()))
    ordered = sorted(depths.items())
    moves = sum(depths.values())
    seen, median = 0, ordered[-1][0]
    for depth, count in ordered:
        seen += count
        if 2 * seen >= moves:
            median = depth
            break
    return f"{moves} moves, depth {ordered[0][0]} to {ordered[-1][0]}, median {median}"


def print_tally(t):
    meta = t["meta"]
    if meta:
        print(f"match: {meta.get('engine')} {meta.get('first_options') or ''} against"
              f" {meta.get('opponent')} ({meta.get('about')}), {meta.get('tc')}")
    n = t["games"]
    low, high = t["interval"]
    print(f"games {n}: +{t['wins']} ={t['draws']} -{t['losses']}, score {t['points']:g}/{n}"
          f" = {100 * t['score']:.1f}% (95% interval {100 * low:.1f}-{100 * high:.1f}%),"
          f" Elo {fmt_elo(t['elo'][0])} ({fmt_elo(t['elo'][1])} to {fmt_elo(t['elo'][2])})")
    for colour in ("white", "black"):
        games, points = t[f"as {colour}"]
        if games:
            print(f"  as {colour}: {points:g}/{games}")
    for side in ("ours", "theirs"):
        faults = t["faults"][side]
        text = ", ".join(f"{k} {v}" for k, v in sorted(faults.items())) or "none"
        print(f"  lost by fault ({'engine' if side == 'ours' else 'opponent'}): {text}")
    print("  ends: " + ", ".join(f"{k} {v}" for k, v in sorted(t["ends"].items())))
    for side in ("ours", "theirs"):
        depths = t["depths"][side]
        if depths:
            text = depth_summary(depths)
            print(f"  depths reported ({'engine' if side == 'ours' else 'opponent'}): {text}")
    lim = t["limits"]
    print(f"  limits: '{meta.get('level')}' sent {lim['level lines as asked']} times"
          f"{', other level lines ' + str(lim['other level lines']) if lim['other level lines'] else ''};"
          + (f" opponent 'sd {meta['depth']}' sent {lim['opponent sd lines as asked']} times,"
             if meta.get("depth") else " no depth limit asked,")
          + f" other sd lines {lim['other sd lines']}"
          + (f"; polyglot: {lim['polyglot go']}" if lim["polyglot go"] else ""))
    if t["not ours"]:
        print(f"  games without {meta.get('name', ENGINE_NAME)}: {t['not ours']}")
    for line in t["fault games"]:
        print(f"  ! {line}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    run = sub.add_parser("run", help="play a match")
    run.add_argument("--engine", required=True,
                     help='the engine command, e.g. "build/ostrel" or "build/ostrel --search=deep"')
    run.add_argument("--uci", action="store_true",
                     help="the engine speaks UCI: run it through polyglot (--first-options"
                          " then go to it as UCI options)")
    run.add_argument("--name", default=ENGINE_NAME, help="the engine's name in the games")
    run.add_argument("--first-options", default="",
                     help='options for the engine, as xboard -firstOptions ("Search=deep")')
    run.add_argument("--opponent", required=True,
                     help=f"one or more of {', '.join(OPPONENTS)}, separated by commas;"
                          " NAME=N plays N games against that one")
    run.add_argument("--games", type=int, required=True,
                     help="an even number of games against each opponent")
    run.add_argument("--tc", default="1+1",
                     help='"MIN+INC" (minutes and seconds a move) or "MOVES/MIN"')
    run.add_argument("--openings", default=str(HERE / "openings.pgn"))
    run.add_argument("--out", required=True, help="the folder for the games and logs")
    run.add_argument("--concurrency", type=int, default=4, help="game pairs at once")
    run.add_argument("--displays", default="70-99", help="X display numbers to use, FIRST-LAST")
    run.add_argument("--cores", default="", help="taskset core list for xboard and the engines")
    run.add_argument("--nice", type=int, default=10)
    run.add_argument("--hash", type=int, default=16,
                     help="hash MiB for both engines (xboard's memory command)")
    run.add_argument("--json", action="store_true", help="print the tally as JSON")
    score = sub.add_parser("score", help="score saved matches")
    score.add_argument("dirs", nargs="+")
    score.add_argument("--json", action="store_true")
    sub.add_parser("opponents", help="list the opponents")
    args = parser.parse_args()
    if args.command == "run":
        return cmd_run(args)
    if args.command == "score":
        return print_scores(args.dirs, args.json)
    for name, opponent in OPPONENTS.items():
        print(f"{name}: {opponent['about']}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
