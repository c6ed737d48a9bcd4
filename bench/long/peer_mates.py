#!/usr/bin/env python3
"""peer_mates.py [--engine PATH] [--movetime MS] [--threads N] [--jobs J] [--all-rows] [IDS...]

Asks a UCI chess engine (Debian's stockfish by default) for a mate in each open row of
positions.tsv, or in the rows named, and prints one line per row: id, the row's n and status, the
mate length the engine claims (full moves of White, the bench's n) and its first move and line.

The engine's claim is an upper bound only, never a proof: its search prunes Black's replies, so a
claimed mate may be longer than the shortest one or, rarely, not a mate at all. It serves to choose
the n at which the solver is asked; a row of positions.tsv changes only on what the solver proved.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("id\t") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            rows.append({"id": cols[0], "fen": cols[1], "n": cols[2], "status": cols[3]})
    return rows


def ask(engine, fen, movetime, threads, hash_mb):
    script = (f"uci\nsetoption name Threads value {threads}\nsetoption name Hash value {hash_mb}\n"
              f"isready\nucinewgame\nposition fen {fen}\ngo movetime {movetime}\n")
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdin.write(script)
    proc.stdin.flush()
    mate, pv, best = None, "", ""
    for line in proc.stdout:
        m = re.search(r"\bscore (mate|cp) (-?\d+)(.*?)\bpv (.*)$", line)
        mpv = re.search(r"\bmultipv (\d+)", line)
        # A bound line only says the score lies beyond a window; the last exact score counts.
        if m and "bound" not in m.group(3) and (mpv is None or mpv.group(1) == "1"):
            mate = int(m.group(2)) if m.group(1) == "mate" else None
            pv = m.group(4).strip()
        if line.startswith("bestmove"):
            best = line.split()[1]
            break
    proc.stdin.write("quit\n")
    proc.stdin.flush()
    proc.wait(timeout=10)
    return mate, best, pv


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[2])
    ap.add_argument("--engine", default="/usr/games/stockfish")
    ap.add_argument("--table", default=os.path.join(HERE, "positions.tsv"))
    ap.add_argument("--movetime", type=int, default=10000, help="milliseconds per position")
    ap.add_argument("--threads", type=int, default=1, help="engine threads per position")
    ap.add_argument("--hash", type=int, default=256, help="engine hash in MB per position")
    ap.add_argument("--jobs", type=int, default=4, help="positions asked at once")
    ap.add_argument("--all-rows", action="store_true", help="every row, not only the open ones")
    ap.add_argument("ids", nargs="*")
    a = ap.parse_args()
    rows = read_rows(a.table)
    if a.ids:
        rows = [r for r in rows if r["id"] in set(a.ids)]
    elif not a.all_rows:
        rows = [r for r in rows if r["status"] == "open"]
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = [pool.submit(ask, a.engine, r["fen"], a.movetime, a.threads, a.hash) for r in rows]
        print("id\tn\tstatus\tclaimed\tbest\tline")
        for r, fut in zip(rows, futures):
            mate, best, pv = fut.result()
            claimed = str(mate) if mate is not None and mate > 0 else "-"
            print(f"{r['id']}\t{r['n']}\t{r['status']}\t{claimed}\t{best}\t{pv}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
