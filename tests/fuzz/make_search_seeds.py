#!/usr/bin/env python3
"""Writes the seeds of corpus/fuzz_search from the project's tables: the peer set, the long
positions and the public long positions, each at its n, n+1 and n+2 (within the target's 2 to 12
moves), and the positions that once crashed the engine at their n. Run from the project's folder:

    python3 tests/fuzz/make_search_seeds.py

The encoding is the one fuzz_search.cpp decodes: the stipulation, the threads with the budget,
the two kings' squares, then a square and a man per other man. The seeds ask for every key with
the shortest budget, so that the corpus runs through quickly; castling and en-passant rights are
not encoded (the target's positions have none)."""
import csv
import os
import sys

MEN = "QRBNPqrbnp"
OUT = "tests/fuzz/corpus/fuzz_search"


def rows(path):
    with open(path, newline="") as f:
        lines = [line for line in f if not line.startswith("#")]
    return list(csv.DictReader(lines, delimiter="\t"))


def encode(fen, n, threads):
    placement = fen.split()[0]
    kings = {}
    men = []
    for rank_index, rank in enumerate(placement.split("/")):
        file = 0
        for c in rank:
            if c.isdigit():
                file += int(c)
                continue
            square = (7 - rank_index) * 8 + file
            if c in "Kk":
                kings[c] = square
            else:
                men += [square, MEN.index(c)]
            file += 1
    return bytes([n - 2, threads - 1, kings["K"], kings["k"]] + men)


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    for name, path in (("peer", "tests/data/directmates.tsv"), ("long", "bench/long/positions.tsv"),
                       ("public", "bench/long/public.tsv")):
        for row in rows(path):
            n = int(row["n"])
            for m in (n, n + 1, n + 2):
                if 2 <= m <= 12:
                    seeds["%s_%s_%d.bin" % (name, row["id"].replace(":", "_"), m)] = encode(row["fen"], m, 1)
    for i, row in enumerate(rows("bench/sweep/crashes.tsv"), 1):
        threads = min(4, int(row["threads"].split(",")[0]))
        seeds["crash_%02d_%s.bin" % (i, row["n"])] = encode(row["fen"], int(row["n"]), threads)
    for file_name, data in seeds.items():
        with open(os.path.join(OUT, file_name), "wb") as f:
            f.write(data)
    print("%d seeds in %s" % (len(seeds), OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
