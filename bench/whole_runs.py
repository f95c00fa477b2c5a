#!/usr/bin/env python3
"""Whole runs of vornex side by side with the yardsticks, on the same generated banks.

    bench/whole_runs.py VORNEX YARDSTICKS_DIR [ROUNDS]

YARDSTICKS_DIR holds genbank.py, floor.c and peer.py. Every job is run ROUNDS times
(default 7), the programs taking turns, and the median wall times and the peak resident
set of vornex are printed as a markdown table with the ratios. Live mode runs vornex in a
pseudo-terminal of 25 x 80 whose output is read as fast as it comes, timed up to the first
of the two closing tones (which then take their fixed 0.9 s). Run it on a quiet machine.
"""
import os, pty, shutil, statistics, subprocess, sys, tempfile, time

def peak_resident_kib(argv, stdin_bytes, cwd):
    """The peak resident set of argv, as GNU time reports it (a small C parent, so the
    figure is the program's own and not a copy of this Python process)."""
    proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, input=stdin_bytes, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(proc.stderr.decode().strip().splitlines()[-1])

def timed(argv, stdin_bytes=None, cwd=None):
    """Runs argv; returns (seconds, peak resident KiB of this Python's child)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if stdin_bytes is not None:
        proc.stdin.write(stdin_bytes)
    proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        raise SystemExit(f"{argv[0]} failed with status {proc.returncode}")
    return seconds, usage.ru_maxrss

def timed_live(vornex, keys, cwd):
    """Runs vornex in a pseudo-terminal; returns (seconds, peak resident KiB)."""
    import fcntl, struct, termios
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execv(vornex, [vornex])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    # Type only once the program has the terminal in raw mode: keys typed before that go
    # through the line discipline, which turns Enter into a line feed.
    seen = b""
    while b"\x1b[?25h" not in seen:  # the cursor shown: the first prompt waits
        seen += os.read(fd, 1 << 16)
    os.write(fd, keys.replace(b"\n", b"\r"))
    # The run's work is done when the closing screen is up and the first tone sounds; the
    # two tones then take their fixed 0.9 s, which is not the program's speed.
    done = None
    while True:
        try:
            chunk = os.read(fd, 1 << 16)
        except OSError:
            break
        if not chunk:
            break
        if done is None and b"\a" in chunk:
            done = time.perf_counter()
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    return (done or time.perf_counter()) - start, usage.ru_maxrss

def main():
    vornex = os.path.abspath(sys.argv[1])
    tools = os.path.abspath(sys.argv[2])
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    work = tempfile.mkdtemp(prefix="vornex-bench-")
    try:
        floor = os.path.join(work, "floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(tools, "floor.c")], check=True)
        peer = os.path.join(tools, "peer.py")
        banks = {}
        for lines in (10_000, 1_000_000):
            path = os.path.join(work, f"bank{lines}.txt")
            subprocess.run([sys.executable, os.path.join(tools, "genbank.py"), path,
                            str(lines), "1", "5"], check=True)
            banks[lines] = path
        one_line = os.path.join(work, "bank32767.txt")
        with open(one_line, "w") as f:
            for i in range(1, 32768):
                f.write(f"Question {i} of a bank of one-line questions?\n\n")

        jobs = [("10,000 lines, 10 papers of 100", banks[10_000], 100, 10, False),
                ("1,000,000 lines, 10 papers of 100", banks[1_000_000], 100, 10, True),
                ("32,767 one-line questions, 1 paper of all", one_line, 32767, 1, False)]
        print(f"machine: {os.cpu_count()} processors (nproc), {rounds} rounds, medians\n")
        print("| job | vornex batch | vornex live | floor.c | peer.py | batch / floor | "
              "batch / peer | live / batch | peak RSS vornex |")
        print("|---|---|---|---|---|---|---|---|---|")
        per_line = {}
        for name, bank, q, tests, live in jobs:
            keys = f"{bank}\n{q}\n{tests}\nout.txt\n".encode()
            runs = {"batch": [], "live": [], "floor": [], "peer": []}
            for _ in range(rounds):
                for kind in runs:
                    if kind == "live" and not live:
                        continue
                    for leftover in ("out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"):
                        if os.path.exists(os.path.join(work, leftover)):
                            os.remove(os.path.join(work, leftover))
                    if kind == "batch":
                        seconds, _ = timed([vornex], keys, cwd=work)
                    elif kind == "live":
                        seconds, _ = timed_live(vornex, keys, work)
                    elif kind == "floor":
                        seconds, _ = timed([floor, bank, str(q), str(tests), "out.txt"], cwd=work)
                    else:
                        seconds, _ = timed([sys.executable, peer, bank, str(q), str(tests),
                                            "out.txt"], cwd=work)
                    runs[kind].append(seconds)
            for leftover in ("out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"):
                if os.path.exists(os.path.join(work, leftover)):
                    os.remove(os.path.join(work, leftover))
            rss = peak_resident_kib([vornex], keys, work)
            med = {k: statistics.median(v) for k, v in runs.items() if v}
            live_text = f"{med['live']:.3f} s" if "live" in med else "-"
            live_ratio = f"{med['live'] / med['batch']:.2f}" if "live" in med else "-"
            print(f"| {name} | {med['batch']:.3f} s | {live_text} | {med['floor']:.3f} s | "
                  f"{med['peer']:.3f} s | {med['batch'] / med['floor']:.2f} | "
                  f"{med['batch'] / med['peer']:.2f} | {live_ratio} | {rss / 1024:.1f} MiB |")
            if bank in banks.values():
                lines = 10_000 if bank == banks[10_000] else 1_000_000
                per_line[lines] = med["batch"] / lines
        print(f"\ntime per bank line: {per_line[10_000] * 1e6:.2f} us at 10,000 lines, "
              f"{per_line[1_000_000] * 1e6:.2f} us at 1,000,000 lines "
              f"(ratio {per_line[1_000_000] / per_line[10_000]:.2f})")
    finally:
        shutil.rmtree(work, ignore_errors=True)

main()
