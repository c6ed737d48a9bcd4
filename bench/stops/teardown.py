#!/usr/bin/env python3
"""Where the time between a stop signal and the end of "tarnwick-cli solve" goes.

    teardown.py [--keep DATA] [--top N] CLI FEN N THREADS DELAY [solve arguments...]

Runs "CLI solve --fen FEN --mate N --threads THREADS" under "perf record -g" (cpu-clock samples,
the signal's delivery, the writes to the standard output and the process's exit), sends SIGTERM
DELAY seconds after the solver started, and prints the timeline from the signal: the status
line's write, the exit call, the last sample; then the samples of each stretch (signal to the
status line, status line to exit, exit to the end) by their innermost frames of the program,
threads apart. Needs perf and the signal, syscalls:sys_enter_write and
syscalls:sys_enter_exit_group tracepoints.
"""
import argparse
import collections
import sys

import perf_run


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--keep')
    ap.add_argument('--top', type=int, default=10)
    ap.add_argument('cli')
    ap.add_argument('fen')
    ap.add_argument('moves')
    ap.add_argument('threads')
    ap.add_argument('delay', type=float)
    ap.add_argument('rest', nargs=argparse.REMAINDER)
    a = ap.parse_args()
    data, status = perf_run.record_stopped_solve(
        a.cli, a.fen, a.moves, a.threads, a.delay, a.rest, frequency=1999, keep=a.keep, prefix='teardown.',
        events=['signal:signal_deliver', 'syscalls:sys_enter_write', 'syscalls:sys_enter_exit_group'])
    print(status or 'no status line')
    events = perf_run.read_samples(data)
    t_signal = next((e[0] for e in events if e[2].startswith('signal:')), None)
    if t_signal is None:
        sys.exit('no signal delivered (the run ended before it)')
    writes = [e for e in events if e[2] == 'syscalls:sys_enter_write' and e[0] >= t_signal]
    t_status = writes[-1][0] if writes else None  # the status line is the last write of a run
    t_exit = next((e[0] for e in events if e[2] == 'syscalls:sys_enter_exit_group' and e[0] >= t_signal), None)
    t_last = events[-1][0]
    print(f'status line written {t_status - t_signal:.3f} s after the signal' if t_status else 'no write after the signal')
    print(f'exit called {t_exit - t_signal:.3f} s after the signal' if t_exit else 'no exit call recorded')
    print(f'last sample {t_last - t_signal:.3f} s after the signal')

    bounds = [('signal to the status line', t_signal, t_status or t_last),
              ('status line to the exit call', t_status or t_last, t_exit or t_last),
              ('exit call to the end', t_exit or t_last, t_last + 1)]
    for name, lo, hi in bounds:
        stacks = collections.Counter()
        threads = collections.defaultdict(lambda: [None, None])
        for t, tid, ev, frames in events:
            if ev != 'cpu-clock' or t < lo or t >= hi:
                continue
            own = [f for f in frames if f and not f.startswith('[')][:6]
            if len(own) <= 2 and any('TThreadBody' in f or 'start_thread' in f for f in own):
                continue  # an idle pool thread
            stacks[' < '.join(own)] += 1
            span = threads[tid]
            span[0] = t if span[0] is None else span[0]
            span[1] = t
        busy = sorted(((s[1] - s[0], tid) for tid, s in threads.items()), reverse=True)[:6]
        print(f'\n{name}: {max(0.0, hi - lo) if hi <= t_last else t_last - lo:.3f} s, '
              f'{sum(stacks.values())} samples; longest threads: ' +
              ', '.join(f'{tid} {d:.3f} s' for d, tid in busy))
        for stack, n in stacks.most_common(a.top):
            print(f'  {n:5d} {stack}')
        for d, tid in busy[:3]:
            own = collections.Counter()
            for t, t2, ev, frames in events:
                if t2 == tid and ev == 'cpu-clock' and lo <= t < hi:
                    own[' < '.join([f for f in frames if f and not f.startswith('[')][:8])] += 1
            print(f'  thread {tid}:')
            for stack, n in own.most_common(4):
                print(f'    {n:5d} {stack}')


if __name__ == '__main__':
    main()
