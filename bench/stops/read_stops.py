#!/usr/bin/env python3
"""Stops while a large problem file is read: the time from SIGINT or SIGTERM to the end of
"tarnwick-cli solve FILE" (and regress) when the signal lands during the read.

    read_stops.py [--problems N] [--delays 0.2,0.5,1,2,3] [--repeat R] [--commands solve,regress] CLI

Writes a file of N one-line mates in one (default 2,000,000), then for each delay after the
program set its handlers sends the signal (SIGINT and SIGTERM alternately) and measures the time
to the process's end. Each run must say "stopped (...) while reading" or, when the read was over,
"stopped (...) before problem"; the table gives, per delay, the worst and median times and the
runs past --limit (default 0.2 s).
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def handlers_set(pid, bit):
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('SigCgt:'):
                    return int(line.split()[1], 16) & bit != 0
    except OSError:
        pass
    return False


def one_run(cli, command, path, delay, sig):
    bit = 1 << (sig - 1)
    child = subprocess.Popen([cli, command, path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    while not handlers_set(child.pid, bit):
        if child.poll() is not None:
            sys.exit(f'{command}: ended before it set its handlers')
        time.sleep(0.001)
    time.sleep(delay)
    sent = time.monotonic()
    child.send_signal(sig)
    out, _ = child.communicate()
    ms = (time.monotonic() - sent) * 1000.0
    reason = 'interrupted' if sig == signal.SIGINT else 'terminated'
    if f'stopped ({reason}) while reading' in out:
        where = 'reading'
    elif f'stopped ({reason}) before problem' in out:
        where = 'problems'
    else:
        sys.exit(f'{command}: no stop line after {delay} s:\n{out[-400:]}')
    if child.returncode != 1:
        sys.exit(f'{command}: exit {child.returncode}')
    return ms, where


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--problems', type=int, default=2000000)
    ap.add_argument('--delays', default='0.2,0.5,1,2,3')
    ap.add_argument('--repeat', type=int, default=3)
    ap.add_argument('--commands', default='solve,regress')
    ap.add_argument('--limit', type=float, default=0.2)
    ap.add_argument('cli')
    a = ap.parse_args()
    cli = os.path.abspath(a.cli)
    work = tempfile.mkdtemp(prefix='read_stops.')
    path = os.path.join(work, 'many.cp')
    with open(path, 'w') as f:
        f.write('UTF-8\n')
        f.writelines(f'{i} #1 {{ FEN: 7k/5K2/6Q1/8/8/8/8/8 }}\n' for i in range(1, a.problems + 1))
    past = 0
    print(f'{a.problems} problems; signal to exit, ms (worst / median), where the signal landed')
    for command in a.commands.split(','):
        for delay in [float(d) for d in a.delays.split(',')]:
            times, wheres = [], set()
            for r in range(a.repeat):
                sig = signal.SIGINT if r % 2 == 0 else signal.SIGTERM
                ms, where = one_run(cli, command, path, delay, sig)
                times.append(ms)
                wheres.add(where)
                past += ms > a.limit * 1000.0
            print(f'{command:8} after {delay:4.1f} s: {max(times):7.1f} / {statistics.median(times):7.1f}  '
                  f'{",".join(sorted(wheres))}')
    print(f'runs past {a.limit} s: {past}')
    os.remove(path)
    os.rmdir(work)


if __name__ == '__main__':
    main()
