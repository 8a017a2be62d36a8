#!/usr/bin/env python3
"""Checks the match harness's reading of xboard's records: time controls, how games ended,
whose fault a loss was, the score and its interval, the depths each side reported and the
lines xboard sent. The games themselves need xboard and run by hand (tools/match/README.md)."""

import importlib.util
import math
import sys
import tempfile
import unittest
from pathlib import Path

HARNESS = Path(__file__).resolve().parents[2] / "tools" / "match" / "match.py"
spec = importlib.util.spec_from_file_location("match", HARNESS)
match = importlib.util.module_from_spec(spec)
spec.loader.exec_module(match)


def game(white, black, result, moves, reason):
    return (f'[Event "Computer Chess Game"]\n[White "{white}"]\n[Black "{black}"]\n'
            f'[Result "{result}"]\n\n{moves}\n{{{reason}}} {result}\n\n')


# One folder of saved games: every kind of end the scoring tells apart, from both colours.
GAMES = "".join([
    game("ostrel", "fairymax", "1-0", "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7#",
         "Xboard adjudication: Checkmate"),
    game("fairymax", "ostrel", "1-0", "1. e4 e5 2. Nf3", "Black wins on time"),
    game("ostrel", "fairymax", "0-1", "1. e4 e5", "White wins on time"),
    game("fairymax", "ostrel", "0-1", "1. e4 e5 2. Ke3",
         "Xboard: Forfeit due to illegal move: Ke3 (e1e3)"),
    game("ostrel", "fairymax", "1/2-1/2", "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8",
         "XBoard adjudication: repetition draw"),
    game("fairymax", "ostrel", "1/2-1/2", "1. e4 e5", "Xboard adjudication: Stalemate"),
    game("ostrel", "fairymax", "0-1", "1. f3 e5 2. g4 Qh4#", "White resigns"),
    game("ostrel", "fairymax", "*", "1. e4", "Error: first chess program (ostrel) exited unexpectedly"),
])


class TimeControls(unittest.TestCase):
    def test_the_level_line_xboard_sends(self):
        cases = [
            ("1+1", ["-tc", "1", "-inc", "1"], "level 0 1 1"),
            ("1+0", ["-tc", "1", "-inc", "0"], "level 0 1 0"),
            ("40/1", ["-tc", "1", "-mps", "40"], "level 40 1 0"),
            ("0.25+0.2", ["-tc", "0:15", "-inc", "0.2"], "level 0 0:15 0.2"),
            ("2.5+0", ["-tc", "2:30", "-inc", "0"], "level 0 2:30 0"),
        ]
        for text, args, level in cases:
            with self.subTest(text):
                tc = match.parse_tc(text)
                self.assertEqual(tc["args"], args)
                self.assertEqual(tc["level"], level)

    def test_bad_time_controls_are_refused(self):
        for text in ("", "1", "1+", "+1", "40/", "1:00+1", "a+b"):
            with self.subTest(text):
                self.assertRaises(ValueError, match.parse_tc, text)

    def test_the_wall_clock_bound_allows_for_long_games(self):
        # 1+1: two games of 200 moves on each clock need 2 * 2 * (60 + 200) s of clock.
        self.assertGreaterEqual(match.job_limit_seconds(match.parse_tc("1+1"), 2), 1040)
        # 40/1 adds a period every 40 moves.
        self.assertGreaterEqual(match.job_limit_seconds(match.parse_tc("40/1"), 2), 2 * 2 * 6 * 60)


class Opponents(unittest.TestCase):
    def test_names_with_their_games(self):
        self.assertEqual(match.parse_opponents("hoichess3", 50), [("hoichess3", 50)])
        self.assertEqual(match.parse_opponents("gnuchess1, fairymax=100", 50),
                         [("gnuchess1", 50), ("fairymax", 100)])

    def test_bad_lists_are_refused(self):
        for text, games in [("crafty", 50), ("hoichess3", 7), ("fairymax=0", 50),
                            ("fairymax=3", 50), ("fairymax,fairymax", 50), ("", 50)]:
            with self.subTest(text):
                self.assertRaises(ValueError, match.parse_opponents, text, games)

    def test_matches_are_found_in_their_folders(self):
        with tempfile.TemporaryDirectory() as d:
            top = Path(d)
            for name in ("fairymax", "hoichess3"):
                (top / "several" / name).mkdir(parents=True)
                (top / "several" / name / "match.json").write_text("{}")
            (top / "one").mkdir()
            (top / "one" / "match.json").write_text("{}")
            (top / "bare" / "pair-001").mkdir(parents=True)
            found = match.match_folders([top / "several", top / "one", top / "bare"])
        self.assertEqual(found, [top / "several" / "fairymax", top / "several" / "hoichess3",
                                 top / "one", top / "bare"])


class Ends(unittest.TestCase):
    def test_xboards_closing_comments(self):
        cases = [
            ("Xboard adjudication: Checkmate", "1-0", "mate"),
            ("White mates", "1-0", "mate"),
            ("Black resigns", "1-0", "resignation"),
            ("Xboard adjudication: Stalemate", "1/2-1/2", "stalemate"),
            ("XBoard adjudication: repetition draw", "1/2-1/2", "repetition"),
            ("Xboard adjudication: 50-move rule", "1/2-1/2", "fifty moves"),
            ("Draw claim: 3-fold repetition", "1/2-1/2", "repetition"),
            ("Xboard adjudication: Insufficient mating material", "1/2-1/2",
             "insufficient material"),
            ("White wins on time", "1-0", "time"),
            ("Black's flag fell", "1-0", "time"),
            ("Xboard: Forfeit due to illegal move: Ke3 (e1e3)", "0-1", "illegal move"),
            ("Xboard: Forfeit due to invalid move: e9 (e2e9 via ...)", "0-1", "illegal move"),
            ("False win claim: '1-0'", "0-1", "false claim"),
            ("Error: first chess program (ostrel) exited unexpectedly", "0-1", "engine lost"),
            ("Black resigns", "*", "unfinished"),
        ]
        for reason, result, end in cases:
            with self.subTest(reason):
                self.assertEqual(match.classify_end(reason, result), end)


class Scoring(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        pair = Path(self.folder.name) / "pair-001"
        pair.mkdir()
        (pair / "games.pgn").write_text(GAMES)
        self.tally = match.score_dirs([self.folder.name])

    def tearDown(self):
        self.folder.cleanup()

    def test_results_are_counted_from_the_engines_side(self):
        t = self.tally
        # The unfinished game is listed but not scored.
        self.assertEqual((t["games"], t["wins"], t["draws"], t["losses"]), (7, 2, 2, 3))
        self.assertEqual(t["points"], 3.0)
        self.assertEqual(t["as white"], [4, 1.5])
        self.assertEqual(t["as black"], [3, 1.5])

    def test_faults_are_charged_to_the_side_that_lost(self):
        t = self.tally
        self.assertEqual(t["faults"]["ours"], {"time": 2})
        self.assertEqual(t["faults"]["theirs"], {"illegal move": 1})
        self.assertEqual(sum("unfinished" in line for line in t["fault games"]), 1)
        self.assertEqual(t["ends"]["unfinished"], 1)
        self.assertEqual(t["ends"]["resignation"], 1)

    def test_a_folder_without_games_scores_nothing(self):
        with tempfile.TemporaryDirectory() as empty:
            t = match.score_dirs([empty])
        self.assertEqual((t["games"], t["points"]), (0, 0))


class Interval(unittest.TestCase):
    def test_wilson_intervals(self):
        cases = [
            (25, 50, 0.3664, 0.6336),
            (0, 50, 0.0, 0.0713),
            (50, 50, 0.9287, 1.0),
            (45, 50, 0.7864, 0.9565),
        ]
        for points, n, low, high in cases:
            with self.subTest(f"{points}/{n}"):
                got = match.wilson(points, n)
                self.assertAlmostEqual(got[0], low, places=3)
                self.assertAlmostEqual(got[1], high, places=3)

    def test_elo_of_a_score(self):
        self.assertAlmostEqual(match.elo(0.5), 0.0)
        self.assertAlmostEqual(match.elo(0.75), 190.85, places=1)
        self.assertTrue(math.isinf(match.elo(1.0)) and match.elo(1.0) > 0)
        self.assertTrue(math.isinf(match.elo(0.0)) and match.elo(0.0) < 0)
        # The upper end of 31 wins in 31 games, which rounding leaves a hair below 1.
        self.assertTrue(math.isinf(match.elo(match.wilson(31, 31)[1])))


class Records(unittest.TestCase):
    def test_depths_go_to_the_side_that_moved(self):
        body = ("1. e4 {+0.20/5 0.1} e5 {-0.10/1 0.0} 2. Nf3 Nc6 {-0.12/1 0.0} "
                "3. Bb5 {+0.30/7 1.2} a6 {#-3/2 0.0} 1-0")
        self.assertEqual(match.reported_depths(body, "white"), ([5, 7], [1, 1, 2]))
        self.assertEqual(match.reported_depths(body, "black"), ([1, 1, 2], [5, 7]))
        # A game that starts with Black's move ("1...").
        self.assertEqual(match.reported_depths("1... e5 {+0.1/3 0.1} 2. d4 *", "black"),
                         ([3], []))

    def test_depths_summed_up(self):
        self.assertEqual(match.depth_summary({3: 10, 1: 2}), "1:2 3:10")
        many = {d: 1 for d in range(1, 20)}
        many[5] = 30
        self.assertEqual(match.depth_summary(many), "48 moves, depth 1 to 19, median 5")

    def test_sent_lines_follow_multi_line_strings(self):
        log = ("100 >first : new\n"
               "101 >second: new\nrandom\nsd 3\n"
               "102 <second: feature done=1\n"
               "103 >second: level 0 1 1\n"
               "104 Some note\n")
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "debug.txt"
            path.write_text(log)
            lines = match.sent_lines(path)
        self.assertEqual(lines, [("first", "new"), ("second", "new"), ("second", "random"),
                                 ("second", "sd 3"), ("second", "level 0 1 1")])


if __name__ == "__main__":
    sys.exit(unittest.main())
