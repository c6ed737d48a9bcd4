#!/usr/bin/env python3
"""check_key.py [--cli PATH] [--threads T] [--cap SECONDS] [--presets] [--engine PATH] FEN KEY N

Checks a key of mate in N found by a first-key run, one Black reply at a time: for every legal
reply to KEY (UCI, e.g. f5f6) it asks tarnwick-cli for a mate in N - 1 in the position after the
reply, White to move, first key, at T threads (default 32). The key holds when every reply is
mated (or the key mates at once); a reply whose run ends without a key, or is stopped at the cap
(default 300 s per reply), is printed and the exit code is 1.

This is the best-defence question of `solve --defence` asked as many-thread first-key solves, one
per reply: the proofs are the solver's own. The UCI engine (Debian's stockfish by default) only
lists the legal replies and writes the positions after them; nothing it searches counts.

As in bench_long, the solves run in a fresh temporary folder, which is also their XDG_RUNTIME_DIR:
no options.ini, no endgame tables and no other instance's lock come into a check. --presets gives
them an options file with UsePredefinedIndications=1, as bench_long --presets does.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CLI = os.path.join(HERE, "..", "..", "build", "release", "tools", "tarnwick-cli")


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait_for(self, prefix):
        lines = []
        for line in self.p.stdout:
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines
        raise RuntimeError("the engine ended")

    def fen_after(self, fen, moves):
        self.send("position fen %s moves %s" % (fen, " ".join(moves)))
        self.send("d")
        for line in self.wait_for("Checkers:"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no Fen line")

    def legal_moves(self, fen, moves):
        self.send("position fen %s moves %s" % (fen, " ".join(moves)))
        self.send("go perft 1")
        out = self.wait_for("Nodes searched")
        return [l.split(":")[0] for l in out if ":" in l and not l.startswith("Nodes")]

    def close(self):
        self.send("quit")
        self.p.wait()


def solve(cli, fen, n, threads, cap, workdir, extra, all_keys=False):
    t0 = time.monotonic()
    env = dict(os.environ, XDG_RUNTIME_DIR=workdir)
    try:
        r = subprocess.run([cli, "solve", "--fen", fen, "--mate", str(n), "--threads", str(threads), "--quiet"]
                           + extra + (["--all"] if all_keys else []),
                           capture_output=True, text=True, timeout=cap, cwd=workdir, env=env)
    except subprocess.TimeoutExpired:
        return "stopped", "", time.monotonic() - t0
    keys = status = ""
    for line in r.stdout.splitlines():
        if line.startswith("keys:"):
            keys = line[5:].strip()
        elif line.startswith("status:"):
            status = line[7:].strip()
    return status, keys, time.monotonic() - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", default=DEFAULT_CLI)
    ap.add_argument("--threads", type=int, default=32)
    ap.add_argument("--cap", type=float, default=300.0)
    ap.add_argument("--presets", action="store_true", help="solve with UsePredefinedIndications=1")
    ap.add_argument("--engine", default="/usr/games/stockfish")
    ap.add_argument("fen")
    ap.add_argument("key")
    ap.add_argument("n", type=int)
    a = ap.parse_args()
    cli = os.path.abspath(a.cli)
    workdir = tempfile.mkdtemp(prefix="check_key.")
    try:
        return check(a, cli, workdir)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def check(a, cli, workdir):
    extra = []
    if a.presets:
        # Under another name than options.ini, as bench_long writes it.
        ini = os.path.join(workdir, "presets.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write("[chess]\nUsePredefinedIndications=1\n")
        extra = ["--options", ini]
    eng = Engine(a.engine)
    if a.key not in eng.legal_moves(a.fen, []):
        print("%s is not a legal move" % a.key)
        return 2
    replies = eng.legal_moves(a.fen, [a.key])
    if not replies:
        print("%s leaves Black no move: mate or stalemate, asked of the solver as mate in 1" % a.key)
        status, keys, secs = solve(cli, a.fen, 1, a.threads, a.cap, workdir, extra, all_keys=True)
        ok = a.key in keys.split()
        print("mate in 1: %s (%s)" % ("yes" if ok else "no", status))
        return 0 if ok else 1
    failed = 0
    total = 0.0
    for reply in replies:
        fen = eng.fen_after(a.fen, [a.key, reply])
        status, keys, secs = solve(cli, fen, a.n - 1, a.threads, a.cap, workdir, extra)
        total += secs
        mated = keys not in ("", "-", "none") and status.startswith("complete")
        print("%-6s %-28s %-10s %8.3f s  %s" % (reply, status[:28], keys.split()[0] if mated else "-", secs, fen))
        sys.stdout.flush()
        if not mated:
            failed += 1
    eng.close()
    print("%d replies, %d without a proved mate in %d; %.1f s in all" % (len(replies), failed, a.n - 1, total))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
