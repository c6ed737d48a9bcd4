#!/usr/bin/env python3
"""Stop signals in the first milliseconds of a process: how many are said as stops.

    start_stops.py [--delays 1,2,3,4,5,6,7,8,9,10] [--repeat R] [--commands solve,generate,verify,list]
                   [--busy N] [--handlers R] CLI

Each run starts "CLI COMMAND" in a fresh folder of its own (the stop signals at their defaults,
as a terminal hands them on), sends SIGINT, SIGTERM or SIGHUP (in turn) DELAY milliseconds after
the start call returned (the program's exec has begun by then) and sorts how the run ended:

  said      exit 1 with the stop line naming the signal sent ("stopped (interrupted) while ...",
            "status: stopped ... (terminated)")
  silent    ended by the signal itself, nothing said: the signal came before the handlers
  lost      still running --cap seconds after the signal (then killed): the stop was not taken
  finished  exit 0: a listing that was over before the signal, or a long work that lost the stop
  other     anything else (a stop named wrong, another exit); the first few are shown

The commands are long works (a #12 of the start position, the Qr table, a check of the Qr table)
and a listing of moments (tables list, with PrecalcPath set). The table gives the share said per
delay and command; "all" is the share of signals at 1 to 10 ms said as stops.

--handlers R: also starts R runs of each command without a signal and takes the time from the
start call to the moment /proc shows the program's handler of SIGTERM (what runs before them:
the loader, the libraries' start-up, the program's first code); median and worst.
--busy N: N processes spinning beside the runs, for a loaded machine.
"""
import argparse
import collections
import multiprocessing
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
NAMES = {signal.SIGINT: 'interrupted', signal.SIGTERM: 'terminated', signal.SIGHUP: 'hangup'}
FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'
COMMANDS = {
    'solve': ['solve', '--fen', FEN, '--mate', '12', '--threads', '1'],
    'generate': ['tables', 'generate', 'Qr', '--threads', '2'],
    'verify': ['tables', 'verify', 'Qr', '--threads', '2'],
    'list': ['tables', 'list'],
}


def spin():
    while True:
        pass


def start(cli, args, folder):
    """Starts the run in folder, standard output and error into files there."""
    out = os.path.join(folder, 'out')
    err = os.path.join(folder, 'err')
    actions = [(os.POSIX_SPAWN_OPEN, 0, '/dev/null', os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, err, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder)
    os.chdir(folder)
    return os.posix_spawn(cli, [cli] + args, env, file_actions=actions, setsigdef=SIGNALS), out


def sorted_end(status, out, sig):
    if os.WIFSIGNALED(status):
        return 'silent', f'ended by signal {os.WTERMSIG(status)}'
    code = os.WEXITSTATUS(status)
    with open(out, errors='replace') as f:
        text = f.read()
    if code == 0:
        return 'finished', 'exit 0'
    named = re.search(r'^(stopped \((\w+)\) while |status: stopped [0-9.]+ \((\w+)\)$)', text, re.M)
    if code == 1 and named and (named.group(2) or named.group(3)) == NAMES[sig]:
        return 'said', ''
    return 'other', f'exit {code}: {text.strip()[-160:]!r}'


def prepare(folder, command, tables):
    if command == 'verify':
        shutil.copytree(tables, os.path.join(folder, 'Precalc'))
    if command == 'list':
        os.mkdir(os.path.join(folder, 'extra'))
        with open(os.path.join(folder, 'options.ini'), 'w') as f:
            f.write(f'[chess]\nPrecalcPath={folder}/extra\n')


def wait_capped(pid, cap):
    """The run's status, or None when it still runs cap seconds on (it is then killed)."""
    due = time.monotonic() + cap
    while time.monotonic() < due:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.002)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    return None


def one_run(cli, command, delay_ms, sig, tables, root, cap):
    folder = tempfile.mkdtemp(dir=root)
    prepare(folder, command, tables)
    pid, out = start(cli, COMMANDS[command], folder)
    due = time.perf_counter() + delay_ms / 1000.0
    while time.perf_counter() < due:
        pass
    os.kill(pid, sig)
    status = wait_capped(pid, cap)
    end = ('lost', f'running {cap} s after the signal') if status is None else sorted_end(status, out, sig)
    os.chdir(root)
    shutil.rmtree(folder, ignore_errors=True)
    return end


def handler_times(cli, command, runs, tables, root):
    bit = 1 << (signal.SIGTERM - 1)
    times = []
    # The first two warm the caches (the program's pages, the folders): not counted.
    for n in range(runs + 2):
        folder = tempfile.mkdtemp(dir=root)
        prepare(folder, command, tables)
        t0 = time.perf_counter()
        pid, _ = start(cli, COMMANDS[command], folder)
        image = None
        while True:
            try:
                if image is None or image != cli:
                    image = os.readlink(f'/proc/{pid}/exe')
                with open(f'/proc/{pid}/status') as f:
                    caught = next(int(l.split()[1], 16) for l in f if l.startswith('SigCgt:'))
                if image == cli and caught & bit:
                    break
            except (OSError, StopIteration):
                pass
        if n >= 2:
            times.append((time.perf_counter() - t0) * 1000.0)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.chdir(root)
        shutil.rmtree(folder, ignore_errors=True)
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--delays', default='1,2,3,4,5,6,7,8,9,10')
    ap.add_argument('--repeat', type=int, default=10)
    ap.add_argument('--commands', default='solve,generate,verify,list')
    ap.add_argument('--busy', type=int, default=0)
    ap.add_argument('--handlers', type=int, default=0)
    ap.add_argument('--cap', type=float, default=5.0)
    ap.add_argument('cli')
    a = ap.parse_args()
    cli = os.path.realpath(a.cli)
    delays = [float(d) for d in a.delays.split(',')]
    commands = a.commands.split(',')
    root = tempfile.mkdtemp(prefix='start_stops.')
    tables = os.path.join(root, 'tables')
    if 'verify' in commands:
        made = subprocess.run([cli, 'tables', 'generate', 'Qr', '--dir', root, '--threads', '8'],
                              capture_output=True, text=True)
        if made.returncode != 0:
            sys.exit(f'tables generate Qr failed: {made.stderr[-300:]}')
        shutil.move(os.path.join(root, 'Precalc'), tables)
    spinners = [multiprocessing.Process(target=spin, daemon=True) for _ in range(a.busy)]
    for p in spinners:
        p.start()
    try:
        if a.handlers:
            print(f'start to the program\'s SIGTERM handler, ms ({a.handlers} runs each): median / worst')
            for command in commands:
                t = handler_times(cli, command, a.handlers, tables, root)
                print(f'  {command:9} {statistics.median(t):6.2f} / {max(t):6.2f}')
        total = collections.Counter()
        examples = []
        print(f'signals said as stops, of {a.repeat} per delay and command (silent / lost / finished / other)')
        print('  delay ms  ' + ''.join(f'{c:>24}' for c in commands))
        for delay in delays:
            row = []
            for command in commands:
                ends = collections.Counter()
                for r in range(a.repeat):
                    sig = SIGNALS[r % 3]
                    end, why = one_run(cli, command, delay, sig, tables, root, a.cap)
                    ends[end] += 1
                    total[(command, end)] += 1
                    if end == 'other' and len(examples) < 5:
                        examples.append(f'{command} at {delay} ms, signal {sig}: {why}')
                row.append(f'{ends["said"]:3}/{a.repeat} ({ends["silent"]}/{ends["lost"]}/{ends["finished"]}/{ends["other"]})')
            print(f'  {delay:8.1f}  ' + ''.join(f'{s:>24}' for s in row))
        for command in commands:
            n = sum(v for (c, _), v in total.items() if c == command)
            print(f'  all {command:9} {total[(command, "said")]}/{n} said, {total[(command, "silent")]} silent, '
                  f'{total[(command, "lost")]} lost, {total[(command, "finished")]} finished, '
                  f'{total[(command, "other")]} other')
        n = sum(total.values())
        said = sum(v for (c, e), v in total.items() if e == 'said')
        print(f'  all: {said}/{n} said as stops ({100.0 * said / max(n, 1):.1f} %)')
        for e in examples:
            print('  ' + e)
    finally:
        for p in spinners:
            p.terminate()
        os.chdir('/')
        shutil.rmtree(root, ignore_errors=True)


if __name__ == '__main__':
    main()
