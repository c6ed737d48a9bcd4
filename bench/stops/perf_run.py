"""What the stop-timing scripts share: a solve run under "perf record" that gets SIGTERM after a
delay, and the recorded samples read back as (time, thread, event, frames)."""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def record_stopped_solve(cli, fen, moves, threads, delay, rest, events, frequency, keep=None, prefix='stop.'):
    """Runs "CLI solve --fen FEN --mate MOVES --threads THREADS REST..." under perf record with the
    given tracepoints, sends SIGTERM DELAY seconds after the solver started and waits for it.
    Returns (perf data file, the run's last status line or None)."""
    cli = os.path.abspath(cli)  # the run's folder is a fresh one
    work = tempfile.mkdtemp(prefix=prefix)
    data = keep or os.path.join(work, 'perf.data')
    env = dict(os.environ, XDG_RUNTIME_DIR=work)  # always the first instance
    command = ['perf', 'record', '-F', str(frequency), '-g', '-e', 'cpu-clock']
    for event in events:
        command += ['-e', event]
    command += ['-o', data, '--', cli, 'solve', '--fen', fen, '--mate', moves, '--threads', threads] + rest
    perf = subprocess.Popen(command, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    child = None
    while child is None and perf.poll() is None:
        kids = subprocess.run(['pgrep', '-P', str(perf.pid)], capture_output=True, text=True).stdout.split()
        child = int(kids[0]) if kids else None
        time.sleep(0.005)
    if child is None:
        sys.exit('the solve did not start')
    time.sleep(delay)
    os.kill(child, signal.SIGTERM)
    out, _ = perf.communicate()
    status = [l for l in out.splitlines() if l.startswith('status: ')]
    return data, (status[-1] if status else None)


def read_samples(data):
    """The recorded samples and tracepoint hits in time order: (time, tid, event, frames), the
    frames innermost first with their addresses, offsets and the program's namespace left off."""
    text = subprocess.run(['perf', 'script', '-i', data, '-F', 'tid,time,event,ip,sym'], capture_output=True,
                          text=True).stdout
    events = []
    for block in text.split('\n\n'):
        lines = [l for l in block.split('\n') if l.strip()]
        if not lines:
            continue
        m = re.match(r'\s*(\d+)\s+([\d.]+):\s+(\S+)', lines[0])
        if not m:
            continue
        frames = [re.sub(r'\(.*', '', re.sub(r'^\S+\s+', '', l.strip())).replace('tarnwick::', '') for l in lines[1:]]
        events.append((float(m.group(2)), int(m.group(1)), m.group(3).rstrip(':'), frames))
    events.sort(key=lambda e: e[0])
    return events
