#!/usr/bin/env python3
"""Whole runs of vornex side by side with the yardsticks, on the same generated banks.

    bench/whole_runs.py VORNEX YARDSTICKS_DIR [ROUNDS] [--before OLD_VORNEX]
                        [--banks DIR] [--jobs abcdef] [--no-live]

YARDSTICKS_DIR holds genbank.py, floor.c and peer.py (floor.c is built with cc -O2). Every
job is run ROUNDS times (default 5), the programs taking turns, and the median wall times,
the ratios and the peak resident set of vornex are printed as markdown tables. With
--before, an earlier build takes its turn too, so that before and after are measured in
the same session. --banks keeps the generated banks in DIR for later sessions (the
20,000,000-line bank takes a minute to generate).

Jobs:
  (a) 10,000 lines, 10 papers of 100        (b) 1,000,000 lines, 10 papers of 100
  (c) 32,767 one-line questions, 1 of all   (d) 1,000,000 lines, 1,000 papers of 100
  (e) indexing alone (1 paper of 1 question), 1,000,000 and 4,000,000 lines
  (f) 20,000,000 lines, 10 papers of 100

System calls are counted once per job with strace -f -c: per written question for the
jobs that write many, per bank line for indexing. Live mode runs vornex in a
pseudo-terminal of 25 x 80 whose output is read as fast as it comes, timed up to the first
of the two closing tones (which then take their fixed 0.9 s); it runs on job (b).
"""
import os, pty, shutil, statistics, subprocess, sys, tempfile, time

def peak_resident_kib(argv, stdin_bytes, cwd):
    """The peak resident set of argv, as GNU time reports it (a small C parent, so the
    figure is the program's own and not a copy of this Python process)."""
    proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, input=stdin_bytes, cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(proc.stderr.decode().strip().splitlines()[-1])

def system_calls(argv, stdin_bytes, cwd):
    """The number of system calls argv makes, by strace -f -c; None without strace."""
    if shutil.which("strace") is None:
        return None
    summary = os.path.join(cwd, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", summary] + argv, input=stdin_bytes, cwd=cwd,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(summary) as f:
        total = [line for line in f if line.rstrip().endswith("total")]
    os.remove(summary)
    return int(total[-1].split()[3]) if total else None

def timed(argv, stdin_bytes=None, cwd=None):
    """Runs argv; returns its wall time in seconds."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if stdin_bytes is not None:
        proc.stdin.write(stdin_bytes)
    proc.stdin.close()
    _, status, _ = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{argv[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return seconds

def timed_live(vornex, keys, cwd):
    """Runs vornex in a pseudo-terminal; returns its time up to the first closing tone."""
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
    os.wait4(pid, 0)
    os.close(fd)
    return (done or time.perf_counter()) - start

def clean(work):
    for leftover in ("out.txt", "KOVLAB1.DAT", "KOVLAB1.IDX"):
        if os.path.exists(os.path.join(work, leftover)):
            os.remove(os.path.join(work, leftover))

def option(args, name, default=None):
    if name in args:
        i = args.index(name)
        value = args[i + 1]
        del args[i:i + 2]
        return value
    return default

def main():
    args = sys.argv[1:]
    before = option(args, "--before")
    bank_dir = option(args, "--banks")
    wanted = option(args, "--jobs", "abcdef")
    live_wanted = "--no-live" not in args
    args = [a for a in args if a != "--no-live"]
    vornex = os.path.abspath(args[0])
    tools = os.path.abspath(args[1])
    rounds = int(args[2]) if len(args) > 2 else 5
    before = os.path.abspath(before) if before else None
    work = tempfile.mkdtemp(prefix="vornex-bench-")
    bank_dir = os.path.abspath(bank_dir) if bank_dir else work
    os.makedirs(bank_dir, exist_ok=True)
    try:
        floor = os.path.join(work, "floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(tools, "floor.c")], check=True)
        peer = os.path.join(tools, "peer.py")

        def bank(lines):
            path = os.path.join(bank_dir, f"bank{lines}.txt")
            if not os.path.exists(path):
                subprocess.run([sys.executable, os.path.join(tools, "genbank.py"), path,
                                str(lines), "1", "5"], check=True)
            return path

        def one_line_bank():
            path = os.path.join(bank_dir, "bank32767-one-line.txt")
            if not os.path.exists(path):
                with open(path, "w") as f:
                    for i in range(1, 32768):
                        f.write(f"Question {i} of a bank of one-line questions?\n\n")
            return path

        # (letter, name, bank lines or 0 for the one-line bank, Q, TESTS, peer, live)
        jobs = [("a", "10,000 lines, 10 papers of 100", 10_000, 100, 10, True, False),
                ("b", "1,000,000 lines, 10 papers of 100", 1_000_000, 100, 10, True, True),
                ("c", "32,767 one-line questions, 1 paper of all", 0, 32767, 1, True, False),
                ("d", "1,000,000 lines, 1,000 papers of 100", 1_000_000, 100, 1000, True, False),
                ("e", "indexing alone, 1,000,000 lines", 1_000_000, 1, 1, False, False),
                ("e", "indexing alone, 4,000,000 lines", 4_000_000, 1, 1, False, False),
                ("f", "20,000,000 lines, 10 papers of 100", 20_000_000, 100, 10, True, False)]
        jobs = [j for j in jobs if j[0] in wanted]
        print(f"machine: {os.cpu_count()} processors (nproc), {rounds} rounds, medians of "
              f"alternated runs\n")
        head = "| job | vornex batch | floor.c | peer.py | batch / floor | batch / peer |"
        rule = "|---|---|---|---|---|---|"
        if before:
            head += " before | before / floor | before / peer |"
            rule += "---|---|---|"
        head += " peak RSS | system calls |"
        rule += "---|---|"
        print(head)
        print(rule)
        per_line = {}
        live_note = None
        for letter, name, lines, q, tests, with_peer, live in jobs:
            path = bank(lines) if lines else one_line_bank()
            keys = f"{path}\n{q}\n{tests}\nout.txt\n".encode()
            kinds = ["batch", "floor"] + (["peer"] if with_peer else []) + (
                ["before"] if before else []) + (["live"] if live and live_wanted else [])
            runs = {k: [] for k in kinds}
            for _ in range(rounds):
                for kind in kinds:
                    clean(work)
                    if kind == "batch":
                        runs[kind].append(timed([vornex], keys, cwd=work))
                    elif kind == "before":
                        runs[kind].append(timed([before], keys, cwd=work))
                    elif kind == "live":
                        runs[kind].append(timed_live(vornex, keys, work))
                    elif kind == "floor":
                        runs[kind].append(timed([floor, path, str(q), str(tests), "out.txt"],
                                                cwd=work))
                    else:
                        runs[kind].append(timed([sys.executable, peer, path, str(q),
                                                 str(tests), "out.txt"], cwd=work))
            clean(work)
            rss = peak_resident_kib([vornex], keys, work)
            clean(work)
            calls = system_calls([vornex], keys, work)
            clean(work)
            med = {k: statistics.median(v) for k, v in runs.items()}
            peer_text = f"{med['peer']:.3f} s" if "peer" in med else "-"
            peer_ratio = f"{med['batch'] / med['peer']:.2f}" if "peer" in med else "-"
            row = (f"| ({letter}) {name} | {med['batch']:.3f} s | {med['floor']:.3f} s | "
                   f"{peer_text} | {med['batch'] / med['floor']:.2f} | {peer_ratio} |")
            if before:
                before_peer = f"{med['before'] / med['peer']:.2f}" if "peer" in med else "-"
                row += (f" {med['before']:.3f} s | {med['before'] / med['floor']:.2f} | "
                        f"{before_peer} |")
            if calls is None:
                call_text = "-"
            elif q * tests > 1000:
                call_text = f"{calls:,} ({calls / (q * tests):.3f} per question)"
            else:
                call_text = f"{calls:,} ({calls / max(lines, 1):.4f} per line)"
            row += f" {rss / 1024:.1f} MiB | {call_text} |"
            print(row, flush=True)
            if lines and q * tests <= 1000:
                per_line[lines] = med["batch"] / lines
            if "live" in med:
                live_note = f"live / batch on ({letter}): {med['live'] / med['batch']:.2f}"
        if per_line:
            print("\ntime per bank line (jobs of up to 1,000 written questions): " +
                  ", ".join(f"{per_line[n] * 1e6:.3f} us at {n:,}" for n in sorted(per_line)))
        if live_note:
            print(live_note)
    finally:
        shutil.rmtree(work, ignore_errors=True)

main()
