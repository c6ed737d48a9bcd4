#!/usr/bin/env python3
"""many_keys.py [--cli PATH] [--seed S] [--count N] [--tries T] [--min-keys K] [--cap SECONDS] [--jobs J]

Makes the random rows of bench/long/many_keys.tsv: positions, White to move, with many keys of a
mate in 4 to 6, where an all-keys solve proves every one of them. From a fixed seed it places the
two kings and a random material set, mostly crowded ones of several White queens against rooks,
knights and pawns (no castling, no en passant, no pawn on the first or last rank, neither king in
check, the kings apart), asks
`tarnwick-cli solve --plain --all` at one thread for each and keeps the positions with at least K
keys (default 6) whose run finished within the cap (default 20 s) and took at least 0.2 s. The
kept rows are written to stdout as the table's rows (id, fen, n, keys_uci, source), their keys
those of the plain exhaustive search; progress goes to stderr.

The same seed and the same program give the same rows (a run near the cap aside). The table holds
the rows this script wrote with its defaults (seed 132, 24 rows) under the program of the time;
bench_long checks every road's key set against them.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CLI = os.path.join(HERE, "..", "..", "build", "release", "tools", "tarnwick-cli")

# White's material (besides the king): many heavy men, so that White has many moves and mates in
# many ways; Black's: a few men that can defend or be stalemated.
# "A" is a White pawn on the sixth rank, one step from the seventh: its move there is a promotion
# threat, which the trial of White's moves probes deeper than any other.
WHITE_SETS = ["QQQNNBA", "QQQNBA", "QQQNNA", "QQQRNA", "QQRNBA", "QQNNBA", "QQQBNP", "QQQNN", "QQRNNA", "QQQBBA",
              "QQRNBP", "QRRBNP", "QRNNBPP", "QQRRNP", "QQN", "QRB", "QRR", "RRBN"]
BLACK_SETS = ["rrnnpp", "rnnpp", "rrbpp", "rrnp", "rnbpp", "rrnn", "rbnnp", "rrbn", "qrnpp", "rp", "np", "ppp"]

KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK_DIRS = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_DIRS = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def attacks(board, sq, target):
    """Whether the man on sq (file, rank) attacks the square target."""
    man = board[sq]
    f, r = sq
    tf, tr = target
    kind = man.lower()
    white = man.isupper()
    if kind == "p":
        step = 1 if white else -1
        return tr == r + step and abs(tf - f) == 1
    if kind == "n":
        return (tf - f, tr - r) in KNIGHT
    if kind == "k":
        return (tf - f, tr - r) in KING
    dirs = (ROOK_DIRS if kind == "r" else BISHOP_DIRS if kind == "b" else ROOK_DIRS + BISHOP_DIRS)
    for df, dr in dirs:
        x, y = f + df, r + dr
        while 0 <= x < 8 and 0 <= y < 8:
            if (x, y) == target:
                return True
            if (x, y) in board:
                break
            x, y = x + df, y + dr
    return False


def attacked_by(board, target, white):
    return any(attacks(board, sq, target) for sq, man in board.items() if man.isupper() == white)


def fen_of(board):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            man = board.get((f, r))
            if man is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += man
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + " w - - 0 1"


def random_position(rng):
    while True:
        board = {}
        squares = [(f, r) for f in range(8) for r in range(8)]
        rng.shuffle(squares)
        men = ["K", "k"] + list(rng.choice(WHITE_SETS)) + list(rng.choice(BLACK_SETS))
        for man in men:
            for i, sq in enumerate(squares):
                if man.lower() == "p" and sq[1] in (0, 7):
                    continue
                if man == "A":
                    if sq[1] != 5:
                        continue
                    man = "P"
                board[sq] = man
                squares.pop(i)
                break
        kings = {man: sq for sq, man in board.items() if man in "Kk"}
        if max(abs(kings["K"][0] - kings["k"][0]), abs(kings["K"][1] - kings["k"][1])) <= 1:
            continue
        if attacked_by(board, kings["k"], True) or attacked_by(board, kings["K"], False):
            continue
        return fen_of(board)


def solve(cli, fen, n, cap):
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work)
        try:
            out = subprocess.run([cli, "solve", "--fen", fen, "--mate", str(n), "--all", "--plain", "--quiet",
                                  "--threads", "1"], cwd=work, env=env, capture_output=True, text=True,
                                 timeout=cap).stdout
        except subprocess.TimeoutExpired:
            return None
    keys, status = None, None
    for line in out.splitlines():
        if line.startswith("keys:"):
            keys = line[5:].split()
        elif line.startswith("status:"):
            status = line[7:].split()
    if not status or status[0] != "complete" or keys is None:
        return None
    return [k for k in keys if k != "none"], float(status[1])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--cli", default=DEFAULT_CLI)
    p.add_argument("--seed", type=int, default=132)
    p.add_argument("--count", type=int, default=24, help="rows to keep")
    p.add_argument("--tries", type=int, default=600, help="positions to try at most")
    p.add_argument("--min-keys", type=int, default=6)
    p.add_argument("--cap", type=float, default=20.0)
    p.add_argument("--jobs", type=int, default=4)
    a = p.parse_args()
    rng = random.Random(a.seed)
    # Drawn up front, so that the rows do not depend on the order the runs finish in.
    asks = [(random_position(rng), rng.choice([4, 5, 5, 6, 6, 6])) for _ in range(a.tries)]
    kept = 0
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = [pool.submit(solve, a.cli, fen, n, a.cap) for fen, n in asks]
        for i, ((fen, n), fut) in enumerate(zip(asks, futures)):
            if kept >= a.count:
                fut.cancel()
                continue
            res = fut.result()
            if res is None:
                print(f"try {i}: #{n} {fen}: not finished", file=sys.stderr)
                continue
            keys, seconds = res
            print(f"try {i}: #{n} {fen}: {len(keys)} keys, {seconds:.3f} s", file=sys.stderr)
            if len(keys) < a.min_keys or seconds < 0.2:
                continue
            kept += 1
            print(f"rk{i:03d}\t{fen}\t{n}\t{' '.join(sorted(keys))}\trandom (seed {a.seed}, try {i})", flush=True)


if __name__ == "__main__":
    main()
