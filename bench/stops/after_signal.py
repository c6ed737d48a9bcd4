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
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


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
    work = tempfile.mkdtemp(prefix='after_signal.')
    data = a.keep or os.path.join(work, 'perf.data')
    env = dict(os.environ, XDG_RUNTIME_DIR=work)  # always the first instance
    perf = subprocess.Popen(['perf', 'record', '-F', '999', '-g', '-e', 'cpu-clock', '-e', 'signal:signal_deliver',
                             '-o', data, '--', a.cli, 'solve', '--fen', a.fen, '--mate', a.moves, '--threads',
                             a.threads] + a.rest, cwd=work, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    child = None
    while child is None and perf.poll() is None:
        kids = subprocess.run(['pgrep', '-P', str(perf.pid)], capture_output=True, text=True).stdout.split()
        child = int(kids[0]) if kids else None
        time.sleep(0.005)
    if child is None:
        sys.exit('the solve did not start')
    time.sleep(a.delay)
    os.kill(child, signal.SIGTERM)
    out, _ = perf.communicate()
    status = [l for l in out.splitlines() if l.startswith('status: ')]
    print(status[-1] if status else 'no status line')

    text = subprocess.run(['perf', 'script', '-i', data, '-F', 'tid,time,event,ip,sym'], capture_output=True,
                          text=True).stdout
    t_signal, last, late = None, 0.0, collections.Counter()
    for block in text.split('\n\n'):
        lines = [l for l in block.split('\n') if l.strip()]
        if not lines:
            continue
        m = re.match(r'\s*(\d+)\s+([\d.]+):\s+(\S+)', lines[0])
        if not m:
            continue
        t = float(m.group(2))
        if m.group(3).startswith('signal:'):
            t_signal = t_signal or t
            continue
        if t_signal is None or t < t_signal:
            continue
        frames = [re.sub(r'\(.*', '', re.sub(r'^\S+\s+', '', l.strip())).replace('tarnwick::', '') for l in lines[1:]]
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
