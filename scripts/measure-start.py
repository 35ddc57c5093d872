#!/usr/bin/env python3
"""Starts the real program twice side by side, on an empty log book and on a large one, and
reports when each has gone idle: the time from its start to the end of the last moment it used
the processor, and the processor time it used until then.

    scripts/measure-start.py [--build build] [--logs 9999] [--trips 500] [--platform xcb|offscreen]
                             [--from-backup]

Each program gets folders of its own (MORVANE_PROGRAM_DIR, MORVANE_WINDOWS_DIR) under a temporary
folder; the large book is written by build/bench/make_bench_book. With --from-backup the large
book's tables are taken away first, so that its start is the first start from the text backup. Under "xcb" both run on one
virtual X display (Xvfb). A program counts as idle once it has used less than --quiet-ms of
processor time over --window seconds; its idle time is where that quiet stretch began.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line; here 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / TICK


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def prepare(root, name, build, logs, trips):
    home = os.path.join(root, name)
    program = os.path.join(home, "program")
    os.makedirs(os.path.join(program, "help"))
    os.makedirs(os.path.join(home, "windows"))
    log = os.path.join(program, "Log")
    subprocess.run([os.path.join(build, "bench", "make_bench_book"), log, str(logs), str(trips)], check=True)
    env = dict(os.environ, MORVANE_PROGRAM_DIR=program, MORVANE_WINDOWS_DIR=os.path.join(home, "windows"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_DATA_HOME=os.path.join(home, "data"))
    return env


def watch(procs, window, quiet_ms, limit):
    """Samples each process until it has been quiet for `window` seconds."""
    start = time.monotonic()
    samples = {name: [(0.0, 0.0)] for name in procs}
    idle = {}
    while len(idle) < len(procs) and time.monotonic() - start < limit:
        time.sleep(0.01)
        now = time.monotonic() - start
        for name, p in procs.items():
            if name in idle:
                continue
            if p.poll() is not None:
                sys.exit(f"{name}: the program ended with code {p.returncode}")
            s = samples[name]
            s.append((now, cpu_seconds(p.pid)))
            # The quiet stretch: the earliest sample from which on the processor time grew by
            # less than quiet_ms, reaching back at least `window` seconds.
            first = len(s) - 1
            while first > 0 and s[-1][1] - s[first - 1][1] < quiet_ms / 1000:
                first -= 1
            if now - s[first][0] >= window:
                idle[name] = (s[first][0], s[first][1], peak_rss_kb(p.pid))
    return idle


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--logs", type=int, default=9999)
    ap.add_argument("--trips", type=int, default=500)
    ap.add_argument("--platform", choices=["xcb", "offscreen"], default="xcb" if shutil.which("Xvfb") else "offscreen")
    ap.add_argument("--window", type=float, default=2.0)
    ap.add_argument("--quiet-ms", type=float, default=20.0)
    ap.add_argument("--limit", type=float, default=60.0)
    ap.add_argument("--from-backup", action="store_true")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    binary = os.path.join(build, "bin", "Morvane")
    root = tempfile.mkdtemp(prefix="morvane-start-")
    xvfb = None
    procs = {}
    try:
        envs = {"empty": prepare(root, "empty", build, 0, 0), "book": prepare(root, "book", build, a.logs, a.trips)}
        if a.from_backup:
            for table in ("LogNx.db", "DiaNx.db"):
                os.remove(os.path.join(envs["book"]["MORVANE_PROGRAM_DIR"], "Log", table))
        # A later start comes long after the book was last written: the folders' times lie
        # past the coarsest tick a file system keeps (FAT's 2 s), as they do for a user.
        time.sleep(2.5)
        if a.platform == "xcb":
            display = ":%d" % (90 + os.getpid() % 100)
            xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        for env in envs.values():
            env["QT_QPA_PLATFORM"] = a.platform
            if xvfb:
                env["DISPLAY"] = display
        for name, env in envs.items():
            procs[name] = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        idle = watch(procs, a.window, a.quiet_ms, a.limit)
        print(f"platform {a.platform}; idle = less than {a.quiet_ms:g} ms of processor time in {a.window:g} s")
        for name in procs:
            if name not in idle:
                print(f"{name:6} not idle within {a.limit:g} s")
                continue
            t, cpu, rss = idle[name]
            print(f"{name:6} idle after {t * 1000:7.0f} ms wall, {cpu * 1000:6.0f} ms processor, peak RSS {rss / 1024:6.1f} MiB")
        if len(idle) == 2:
            print(f"ratio  {idle['book'][0] / idle['empty'][0]:.2f} (book over empty)")
    finally:
        for p in procs.values():
            if p.poll() is None:
                p.send_signal(signal.SIGKILL)
                p.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
