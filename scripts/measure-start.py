#!/usr/bin/env python3
"""Measures the real program's start: how long from its launch until it is through, that is
until every row of its list is filled and its window is usable, as the program itself tells
(MORVANE_START_REPORT, which makes it write "morvane: started" to its standard error then).

    scripts/measure-start.py [--runs 5] [--logs 9999] [--trips 500] [--limit 120] [BUILD ...]
                             # e.g. build, or old=../h-start-old/build new=build

Each BUILD is a build tree (its bin/Morvane and bench/make_bench_book), optionally labelled
"label=path"; several are measured side by side in one run, turn about, so that the machine's
load falls on each alike. Each run of each build starts the program:
  empty      on an empty log book, its folders older than the coarsest file-system tick;
  later      on the large book (--logs logs, --trips trips), its folders older than that tick,
             as a user's later start finds them;
  afterclose on the large book again right after the program's own close of the "later" start
             (the close writes the text backup into the log folder);
  backup     on a copy of the large book with no table files, only its text backup: the first
             start from the backup.
Every start ends with the program's own close (MORVANE_START_REPORT=close). Reported per build:
median [min-max] over the runs of the time to "started", and as second signals the processor
time and the peak resident memory at that moment; then each start over the empty start, with
the machine's load average while it ran.

The program runs on a display of its own: an Xvfb server (package xvfb) on a display number it
picks free itself, waited for until it is up. Its desktop opens pages through a stand-in opener
that opens nothing, so that the start is that of a desktop with help: where a desktop has no
way to open a page, the program's start stops at its notice "HTML Help is not installed in this
PC." until the user answers it. That is also why the offscreen platform measures nothing: it
has no way to open a page, so every start there waits in that notice, which no one sees.
Every wait has a deadline (--limit for a start and a close); one that runs out ends the
measurement with what the program said.
"""
import argparse
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")
# The coarsest tick a file system stamps changes with (FAT keeps 2 s), with room for the lag of
# its clock: a start later than this after the last change finds the folders as a later start does.
SETTLED_S = 2.5
LINE = b"morvane: started"
KINDS = ("empty", "later", "afterclose", "backup")
TARGETS = {"later": 1.5, "afterclose": 1.5, "backup": 3.0}
# Deadlines of the waits that --limit does not cover, in seconds.
XVFB_UP_S = 30.0
MAKE_BOOK_S = 900.0
KILLED_S = 10.0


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


def load1():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class Build:
    def __init__(self, spec, root, index):
        label, _, path = spec.rpartition("=")
        self.path = os.path.abspath(path)
        self.label = label or os.path.basename(os.path.dirname(self.path)) + "/" + os.path.basename(self.path)
        self.binary = os.path.join(self.path, "bin", "Morvane")
        self.maker = os.path.join(self.path, "bench", "make_bench_book")
        for f in (self.binary, self.maker):
            if not os.access(f, os.X_OK):
                sys.exit(f"{f} is missing: build the tree first (scripts/build.sh {os.path.basename(self.path)})")
        self.root = os.path.join(root, f"b{index}")
        self.results = {k: [] for k in KINDS}
        self.closes = []


def make_home(root, name):
    home = os.path.join(root, name)
    os.makedirs(os.path.join(home, "program", "help"))
    os.makedirs(os.path.join(home, "windows"))
    return home


def env_of(home, display, opener_dir):
    env = dict(os.environ, MORVANE_PROGRAM_DIR=os.path.join(home, "program"),
               MORVANE_WINDOWS_DIR=os.path.join(home, "windows"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), MORVANE_START_REPORT="close", QT_QPA_PLATFORM="xcb",
               DISPLAY=display, PATH=opener_dir + os.pathsep + os.environ.get("PATH", ""))
    # The desktop's own settings would choose another opener than the stand-in.
    env.pop("XDG_CURRENT_DESKTOP", None)
    return env


def make_opener(root):
    """A folder with a stand-in "xdg-open" that opens nothing: the desktop has a way to open pages."""
    folder = os.path.join(root, "opener")
    os.makedirs(folder)
    opener = os.path.join(folder, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nexit 0\n")
    os.chmod(opener, 0o755)
    return folder


def start_xvfb(root):
    """An Xvfb server on a display number it finds free itself, once it accepts clients: (process, display)."""
    if not shutil.which("Xvfb"):
        raise RuntimeError("Xvfb is missing: install the package xvfb")
    log_path = os.path.join(root, "xvfb.log")
    read_end, write_end = os.pipe()
    with open(log_path, "wb") as log:
        # With -displayfd the server takes the first free display and writes its number once it
        # is ready for clients.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    said = b""
    deadline = time.monotonic() + XVFB_UP_S
    try:
        while not said.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                raise RuntimeError(f"Xvfb did not come up within {XVFB_UP_S:g} s")
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            said += chunk
    except RuntimeError:
        stop(xvfb)
        raise
    finally:
        os.close(read_end)
    number = said.strip()
    if not number.isdigit() or xvfb.poll() is not None:
        stop(xvfb)
        with open(log_path, errors="replace") as f:
            tail = " ".join(f.read().split()[-30:])
        raise RuntimeError(f"Xvfb did not start (code {xvfb.returncode}): {tail}")
    display = ":" + number.decode()
    if not os.path.exists(f"/tmp/.X11-unix/X{number.decode()}"):
        stop(xvfb)
        raise RuntimeError(f"Xvfb reported display {display} but offers no socket for it")
    return xvfb, display


def stop(process, how=signal.SIGTERM):
    """Ends a child and waits for it, killing it when it does not end in time."""
    if process.poll() is not None:
        return
    process.send_signal(how)
    try:
        process.wait(timeout=KILLED_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=KILLED_S)


def make_book(maker, folder, logs, trips):
    try:
        subprocess.run([maker, folder, str(logs), str(trips)], check=True, timeout=MAKE_BOOK_S,
                       stdout=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise RuntimeError(f"{maker} did not make the book {folder} within {MAKE_BOOK_S:g} s")
    except subprocess.CalledProcessError as e:
        raise RuntimeError(f"{maker} failed with code {e.returncode} making {folder}")


def settle(home):
    """Waits until the home's folders were last changed longer ago than the coarsest tick."""
    newest = 0.0
    for folder in (home, os.path.join(home, "program"), os.path.join(home, "program", "Log"),
                   os.path.join(home, "windows")):
        try:
            st = os.stat(folder)
            # The change time too: a copy keeps the modification time of what it copied.
            newest = max(newest, st.st_mtime, st.st_ctime)
        except FileNotFoundError:
            pass
    wait = newest + SETTLED_S - time.time()
    if wait > 0:
        time.sleep(wait)


def start(build, home, display, opener_dir, limit):
    """One start to its "started" line and the close after it: (wall s, processor s, peak KiB, load)."""
    load = load1()
    began = time.monotonic()
    p = subprocess.Popen([build.binary], env=env_of(home, display, opener_dir), stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    seen = {}
    ready = threading.Event()

    def read():
        for line in p.stderr:
            if LINE in line and not ready.is_set():
                seen["at"] = time.monotonic()
                try:
                    seen["cpu"] = cpu_seconds(p.pid)
                    seen["rss"] = peak_rss_kb(p.pid)
                except OSError:
                    pass
                ready.set()
            elif not ready.is_set():
                seen.setdefault("said", []).append(line.decode(errors="replace").rstrip())

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        if not ready.wait(limit) or "cpu" not in seen:
            said = "; ".join(seen.get("said", [])[-5:])
            code = p.poll()
            state = "still running, maybe in a box that waits for its user" if code is None else f"code {code}"
            raise RuntimeError(f"{build.label}: no start reported within {limit:g} s on {home} ({state}); "
                               f"it said: {said or 'nothing'}")
        closing = time.monotonic()
        try:
            p.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"{build.label}: the program did not close within {limit:g} s after its start")
        build.closes.append(time.monotonic() - closing)
        if p.returncode != 0:
            raise RuntimeError(f"{build.label}: the program ended with code {p.returncode}")
    finally:
        stop(p, signal.SIGKILL)
        reader.join(timeout=5)
    return (seen["at"] - began, seen["cpu"], seen["rss"], (load + load1()) / 2)


def fig(values, scale=1000.0, fmt="{:.0f}"):
    vs = [v * scale for v in values]
    return (fmt.format(statistics.median(vs)) + " [" + fmt.format(min(vs)) + "-" + fmt.format(max(vs)) + "]")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("builds", nargs="*", default=["build"], help="build trees, optionally label=path")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--logs", type=int, default=9999)
    ap.add_argument("--trips", type=int, default=500)
    ap.add_argument("--platform", choices=["xcb", "offscreen"], default="xcb",
                    help="xcb (on Xvfb) only: offscreen has no way to open pages, so the start waits in the "
                         "help notice there")
    ap.add_argument("--limit", type=float, default=120.0, help="seconds a start or a close may take")
    a = ap.parse_args()
    if a.platform == "offscreen":
        sys.exit("measure-start: the offscreen platform cannot be measured: it has no way to open a page, so the "
                 "program's start stops at its notice \"HTML Help is not installed in this PC.\", which no one "
                 "sees or answers there. Use xcb (the default, on Xvfb).")
    if a.runs < 5:
        print(f"note: {a.runs} runs; a figure wants at least 5", file=sys.stderr)
    root = tempfile.mkdtemp(prefix="morvane-start-")
    xvfb = None
    try:
        builds = [Build(spec, root, i) for i, spec in enumerate(a.builds)]
        opener_dir = make_opener(root)
        # Each build its own books, each made by its own maker: the empty one, the large one, and
        # one copy of the large one without its tables for each run of the first start from the backup.
        for b in builds:
            b.empty = make_home(b.root, "empty")
            make_book(b.maker, os.path.join(b.empty, "program", "Log"), 0, 0)
            b.book = make_home(b.root, "book")
            log = os.path.join(b.book, "program", "Log")
            make_book(b.maker, log, a.logs, a.trips)
            b.backups = []
            for r in range(a.runs):
                home = make_home(b.root, f"backup{r}")
                copy = os.path.join(home, "program", "Log")
                shutil.copytree(log, copy, symlinks=True)
                for table in ("LogNx.db", "DiaNx.db"):
                    os.remove(os.path.join(copy, table))
                b.backups.append(home)
        os.sync()
        xvfb, display = start_xvfb(root)
        began = time.strftime("%Y-%m-%d %H:%M:%S")
        load_before = open("/proc/loadavg").read().split()[:3]
        for r in range(a.runs):
            # Turn about: each kind of start of every build before the next kind.
            for b in builds:
                settle(b.empty)
                b.results["empty"].append(start(b, b.empty, display, opener_dir, a.limit))
            for b in builds:
                settle(b.book)
                b.results["later"].append(start(b, b.book, display, opener_dir, a.limit))
                b.results["afterclose"].append(start(b, b.book, display, opener_dir, a.limit))
            for b in builds:
                settle(b.backups[r])
                b.results["backup"].append(start(b, b.backups[r], display, opener_dir, a.limit))
            print(f"run {r + 1} of {a.runs} done", file=sys.stderr)
        load_after = open("/proc/loadavg").read().split()[:3]

        print(f"measure-start: {a.runs} runs, {a.logs} logs and {a.trips} trips, platform xcb on Xvfb {display}, "
              f"{os.cpu_count()} processors; started {began}")
        print(f"load average (1, 5, 15 min): {' '.join(load_before)} before, {' '.join(load_after)} after")
        print("time to \"started\", ms: median [min-max]")
        width = max(12, max(len(b.label) for b in builds) + 2)
        cell = 30
        print(f"{'':{width}}" + "".join(f"{k:>{cell}}" for k in KINDS))
        for b in builds:
            print(f"{b.label:{width}}" + "".join(f"{fig([x[0] for x in b.results[k]]):>{cell}}" for k in KINDS))
        print("processor time until then, ms")
        for b in builds:
            print(f"{b.label:{width}}" + "".join(f"{fig([x[1] for x in b.results[k]]):>{cell}}" for k in KINDS))
        print("peak resident memory then, MiB")
        for b in builds:
            print(f"{b.label:{width}}" + "".join(
                f"{fig([x[2] for x in b.results[k]], 1 / 1024, '{:.1f}'):>{cell}}" for k in KINDS))
        print("load average (1 min) during the starts")
        for b in builds:
            print(f"{b.label:{width}}" + "".join(
                f"{fig([x[3] for x in b.results[k]], 1, '{:.1f}'):>{cell}}" for k in KINDS))
        print("over the empty start (medians; target)")
        for b in builds:
            empty = statistics.median(x[0] for x in b.results["empty"])
            parts = []
            for k in KINDS[1:]:
                ratio = statistics.median(x[0] for x in b.results[k]) / empty
                parts.append(f"{k} {ratio:.2f} (<= {TARGETS[k]:g}{'' if ratio <= TARGETS[k] else ' MISSED'})")
            print(f"{b.label:{width}}" + ", ".join(parts))
        print("the program's close after the start, ms")
        for b in builds:
            print(f"{b.label:{width}}{fig(b.closes)}")
    finally:
        if xvfb:
            stop(xvfb)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except RuntimeError as e:
        sys.exit(str(e))
