#!/usr/bin/env python3
"""The cost of reading a long options.ini, and a stop that lands while it is read.

    options_stops.py [--lines 2000,20000,100000] [--repeat R] CLI

For each size, writes an options.ini of that many lines into a fresh folder (a [chess] section of
distinct keys no read takes, each said in a note) and runs "CLI tables list" there: the seconds
and peak memory of the run without a signal, then the seconds from a SIGINT sent 20 ms after the
program set its handlers to its end, with the stop line checked ("stopped (interrupted) while
reading .../options.ini"; a small file is read before the signal comes, and its listing then
runs whole, exit 0, not counted as said). The file is read whole before a stop is acted on, so the stop waits
for the read: both columns should grow about as the file does, not as its square.
"""
import argparse
import os
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def handlers_set(pid):
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('SigCgt:'):
                    return int(line.split()[1], 16) & (1 << (signal.SIGINT - 1)) != 0
    except OSError:
        pass
    return False


def write_options(folder, lines):
    with open(os.path.join(folder, 'options.ini'), 'w') as f:
        f.write('[chess]\n')
        for i in range(lines):
            f.write(f'unknownKey{i}=1\n')


def plain_run(cli, folder):
    start = time.monotonic()
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([cli, 'tables', 'list'], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return time.monotonic() - start, max(peak, before)


def stopped_run(cli, folder):
    child = subprocess.Popen([cli, 'tables', 'list'], cwd=folder, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    while not handlers_set(child.pid):
        if child.poll() is not None:
            sys.exit('tables list ended before it set its handlers')
        time.sleep(0.001)
    time.sleep(0.02)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out = child.communicate()[0]
    took = time.monotonic() - sent
    said = 'stopped (interrupted) while reading' in out and child.returncode == 1
    return took, said


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--lines', default='2000,20000,100000')
    parser.add_argument('--repeat', type=int, default=3)
    parser.add_argument('cli')
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    print(f'{"lines":>8} {"read s":>8} {"peak MiB":>9} {"stop s":>8} {"said":>6}')
    for lines in (int(n) for n in args.lines.split(',')):
        with tempfile.TemporaryDirectory() as folder:
            write_options(folder, lines)
            reads = [plain_run(cli, folder) for _ in range(args.repeat)]
            stops = [stopped_run(cli, folder) for _ in range(args.repeat)]
        read_s = statistics.median(r[0] for r in reads)
        peak = max(r[1] for r in reads) / 1024
        stop_s = statistics.median(s[0] for s in stops)
        said = sum(1 for s in stops if s[1])
        print(f'{lines:>8} {read_s:>8.2f} {peak:>9.0f} {stop_s:>8.2f} {said:>3}/{len(stops)}')


if __name__ == '__main__':
    main()
