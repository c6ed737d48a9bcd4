#!/usr/bin/env python3
"""Where the threads of a solve are after its stop signal: the loops that do not read the stop.

    after_signal.py [--after S] [--keep DATA] CLI FEN N THREADS DELAY [solve arguments...]

Runs "CLI solve --fen FEN --mate N --threads THREADS" under "perf record -g" (cpu-clock samples
and the signal's delivery), sends SIGTERM DELAY seconds after the solver started, and prints how
long the search threads went on after the signal and the stacks of their samples taken later
than --after seconds (default 0.1) after it. The register's teardown after the status line and
idle pool threads are left out. A binary built with -g -fno-omit-frame-pointer gives whole
stacks. Needs perf and the signal:signal_deliver tracepoint.
"""
import argparse
import collections
import sys

import perf_run


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--after', type=float, default=0.1)
    ap.add_argument('--keep')
    ap.add_argument('cli')
    ap.add_argument('fen')
    ap.add_argument('moves')
    ap.add_argument('threads')
    ap.add_argument('delay', type=float)
    ap.add_argument('rest', nargs=argparse.REMAINDER)
    a = ap.parse_args()
    data, status = perf_run.record_stopped_solve(
        a.cli, a.fen, a.moves, a.threads, a.delay, a.rest, frequency=999, keep=a.keep, prefix='after_signal.',
        events=['signal:signal_deliver'])
    print(status or 'no status line')
    t_signal, last, late = None, 0.0, collections.Counter()
    for t, _, event, frames in perf_run.read_samples(data):
        if event.startswith('signal:'):
            t_signal = t_signal or t
            continue
        if t_signal is None or t < t_signal:
            continue
        stack = ' < '.join(frames[:18])
        if any(k in stack for k in ('EmptyAll', '~T', 'munmap', 'exit_mmap', 'do_exit')):
            continue
        if len(frames) <= 4 and 'TThreadBodyOf' in stack:
            continue
        if not any(k in stack for k in ('FindMate', 'TFirstMoveJob', 'Worker', 'Solve', 'Search')):
            continue
        last = max(last, t - t_signal)
        if t - t_signal > a.after:
            late[stack] += 1
    if t_signal is None:
        sys.exit('no signal delivered (the run ended before it)')
    print(f'last search sample {last:.3f} s after the signal')
    for stack, n in late.most_common(8):
        print(f'  {n:4d} {stack}')


if __name__ == '__main__':
    main()
