#!/usr/bin/env python3
"""Whole runs of vornex side by side with the yardsticks, on the same generated banks.

    bench/whole_runs.py VORNEX YARDSTICKS_DIR [ROUNDS] [--before OLD_VORNEX]
                        [--banks DIR] [--jobs abcdef] [--no-live] [--no-sync]

YARDSTICKS_DIR holds genbank.py, floor.c and peer.py (floor.c is built with cc -O2). Every
job is run ROUNDS times (default 9), the programs taking turns, each run in a fresh folder
and started directly, all of them under eatmydata (its library preloaded), so that the
disk's sync latency, the noisiest part on a shared machine, is out of every figure. The
figures are the medians of the pairwise ratios of alternated runs, with their spread
(lowest to highest), and the medians of the wall times; the peak resident set and the
system calls of vornex besides. With --before, an earlier build takes its turn too, so
that before and after are measured in the same session. --banks keeps the generated banks
in DIR for later sessions (the 20,000,000-line bank takes a minute to generate).

Jobs (banks from genbank.py, seed 1, questions of up to 5 lines):
  (a) 10,000 lines, 10 papers of 100        (b) 1,000,000 lines, 10 papers of 100
  (c) 32,767 one-line questions (65,534 lines), 1 paper of all
  (d) 1,000,000 lines, 1,000 papers of 100
  (e) indexing alone (1 paper of 1 question), 1,000,000 and 4,000,000 lines
  (f) 20,000,000 lines, 10 papers of 100

System calls are counted once per job with strace -f -c: per written question for the
jobs that write many, per bank line for indexing. Live mode runs vornex in a
pseudo-terminal of 25 x 80 whose output is read as fast as it comes, timed up to the first
of the two closing tones (which then take their fixed 0.9 s); it runs on job (b). The
sync's own cost is measured apart, on jobs (b) and (d): vornex as it is against vornex
under eatmydata, whose sync returns at once.
"""
import glob, os, pty, shutil, statistics, subprocess, sys, tempfile, time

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

def eatmydata_library():
    """The library of Debian's eatmydata package, which turns fsync and its kin into
    nothing."""
    for pattern in ("/usr/lib/*/libeatmydata.so*", "/usr/lib/libeatmydata.so*",
                    "/usr/lib64/libeatmydata.so*"):
        found = sorted(glob.glob(pattern))
        if found:
            return found[0]
    raise SystemExit("eatmydata is not installed (apt-get install eatmydata)")

def timed(argv, stdin_bytes=None, cwd=None, env=None):
    """Runs argv in cwd; returns its wall time in seconds."""
    keys = os.path.join(cwd, "..", os.path.basename(cwd) + ".keys")
    with open(keys, "wb") as f:
        f.write(stdin_bytes or b"")
    with open(keys, "rb") as stdin:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=stdin,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, _ = os.wait4(proc.pid, 0)
        seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    os.remove(keys)
    if proc.returncode != 0:
        raise SystemExit(f"{argv[0]} failed with status {proc.returncode}")
    return seconds

def spread(ratios):
    """The median of pairwise ratios and their spread, as text."""
    ordered = sorted(ratios)
    return f"{statistics.median(ordered):.2f} ({ordered[0]:.2f}-{ordered[-1]:.2f})"

def timed_live(vornex, keys, cwd, env):
    """Runs vornex in a pseudo-terminal; returns its time up to the first closing tone."""
    import fcntl, struct, termios
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(vornex, [vornex], env)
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
    sync_wanted = "--no-sync" not in args
    args = [a for a in args if a not in ("--no-live", "--no-sync")]
    vornex = os.path.abspath(args[0])
    tools = os.path.abspath(args[1])
    rounds = int(args[2]) if len(args) > 2 else 9
    before = os.path.abspath(before) if before else None
    work = tempfile.mkdtemp(prefix="vornex-bench-")
    bank_dir = os.path.abspath(bank_dir) if bank_dir else work
    os.makedirs(bank_dir, exist_ok=True)
    synced = dict(os.environ)
    synced.pop("LD_PRELOAD", None)
    unsynced = dict(synced, LD_PRELOAD=eatmydata_library())
    try:
        floor = os.path.join(work, "floor")
        subprocess.run(["cc", "-O2", "-o", floor, os.path.join(tools, "floor.c")], check=True)
        peer = os.path.join(tools, "peer.py")

        def bank(lines, longest=5):
            path = os.path.join(bank_dir, f"bank{lines}-{longest}.txt")
            if not os.path.exists(path):
                subprocess.run([sys.executable, os.path.join(tools, "genbank.py"), path,
                                str(lines), "1", str(longest)], check=True)
            return path

        folders = iter(range(1 << 30))

        def fresh():
            folder = os.path.join(work, f"run{next(folders)}")
            os.mkdir(folder)
            return folder

        def run(kind, path, q, tests, env=unsynced):
            keys = f"{path}\n{q}\n{tests}\nout.txt\n".encode()
            folder = fresh()
            try:
                if kind == "batch":
                    return timed([vornex], keys, folder, env)
                if kind == "before":
                    return timed([before], keys, folder, env)
                if kind == "live":
                    return timed_live(vornex, keys, folder, env)
                if kind == "floor":
                    return timed([floor, path, str(q), str(tests), "out.txt"], None, folder, env)
                return timed([sys.executable, peer, path, str(q), str(tests), "out.txt"], None,
                             folder, env)
            finally:
                shutil.rmtree(folder, ignore_errors=True)

        # (letter, name, bank lines, longest question, Q, TESTS, peer, live)
        jobs = [("a", "10,000 lines, 10 papers of 100", 10_000, 5, 100, 10, True, False),
                ("b", "1,000,000 lines, 10 papers of 100", 1_000_000, 5, 100, 10, True, True),
                ("c", "32,767 one-line questions, 1 paper of all", 65_534, 1, 32767, 1, True,
                 False),
                ("d", "1,000,000 lines, 1,000 papers of 100", 1_000_000, 5, 100, 1000, True,
                 False),
                ("e", "indexing alone, 1,000,000 lines", 1_000_000, 5, 1, 1, False, False),
                ("e", "indexing alone, 4,000,000 lines", 4_000_000, 5, 1, 1, False, False),
                ("f", "20,000,000 lines, 10 papers of 100", 20_000_000, 5, 100, 10, True, False)]
        jobs = [j for j in jobs if j[0] in wanted]
        print(f"machine: {os.cpu_count()} processors (nproc), {rounds} rounds of alternated "
              f"runs, each in a fresh folder, all under eatmydata; ratios are medians of the "
              f"pairwise ratios (lowest-highest)\n")
        head = "| job | vornex batch | floor.c | peer.py | batch / floor | batch / peer |"
        rule = "|---|---|---|---|---|---|"
        if before:
            head += " before | before / floor | before / peer | batch / before |"
            rule += "---|---|---|---|"
        head += " peak RSS | system calls |"
        rule += "---|---|"
        print(head)
        print(rule)
        per_line = {}
        live_notes = []
        for letter, name, lines, longest, q, tests, with_peer, live in jobs:
            path = bank(lines, longest)
            keys = f"{path}\n{q}\n{tests}\nout.txt\n".encode()
            kinds = ["batch", "floor"] + (["peer"] if with_peer else []) + (
                ["before"] if before else []) + (["live"] if live and live_wanted else [])
            runs = {k: [] for k in kinds}
            for kind in kinds:  # one run each not counted: the caches filled for all alike
                run(kind, path, q, tests)
            for i in range(rounds):
                # Alternated, and every other round in the opposite order.
                for kind in (kinds if i % 2 == 0 else list(reversed(kinds))):
                    runs[kind].append(run(kind, path, q, tests))
            folder = fresh()
            rss = peak_resident_kib([vornex], keys, folder)
            shutil.rmtree(folder)
            folder = fresh()
            calls = system_calls([vornex], keys, folder)
            shutil.rmtree(folder)
            med = {k: statistics.median(v) for k, v in runs.items()}

            def ratio(a, b):
                return spread([x / y for x, y in zip(runs[a], runs[b])])

            peer_text = f"{med['peer']:.3f} s" if "peer" in med else "-"
            peer_ratio = ratio("batch", "peer") if "peer" in med else "-"
            row = (f"| ({letter}) {name} | {med['batch']:.3f} s | {med['floor']:.3f} s | "
                   f"{peer_text} | {ratio('batch', 'floor')} | {peer_ratio} |")
            if before:
                before_peer = ratio("before", "peer") if "peer" in med else "-"
                row += (f" {med['before']:.3f} s | {ratio('before', 'floor')} | "
                        f"{before_peer} | {ratio('batch', 'before')} |")
            if calls is None:
                call_text = "-"
            elif q * tests > 1000:
                call_text = f"{calls:,} ({calls / (q * tests):.3f} per question)"
            else:
                call_text = f"{calls:,} ({calls / max(lines, 1):.4f} per line)"
            row += f" {rss / 1024:.1f} MiB | {call_text} |"
            print(row, flush=True)
            if q * tests <= 1000:
                per_line[lines] = med["batch"] / lines
            if "live" in med:
                live_notes.append(f"live / batch on ({letter}), timed to the first closing "
                                  f"tone: {ratio('live', 'batch')}")
        if per_line:
            print("\ntime per bank line (jobs of up to 1,000 written questions): " +
                  ", ".join(f"{per_line[n] * 1e6:.3f} us at {n:,}" for n in sorted(per_line)))
        for note in live_notes:
            print(note)
        if sync_wanted:
            # The sync before "saved": vornex as it is against vornex under eatmydata.
            for letter, _, lines, longest, q, tests, _, _ in jobs:
                if letter not in "bd" or lines != 1_000_000:
                    continue
                path = bank(lines, longest)
                with_sync, without = [], []
                run("batch", path, q, tests, synced)
                for i in range(rounds):
                    pair = [(with_sync, synced), (without, unsynced)]
                    for times, env in (pair if i % 2 == 0 else list(reversed(pair))):
                        times.append(run("batch", path, q, tests, env))
                cost = statistics.median([a - b for a, b in zip(with_sync, without)])
                print(f"the sync's own cost on ({letter}): {cost * 1e3:.1f} ms, "
                      f"{spread([a / b for a, b in zip(with_sync, without)])} times the run "
                      f"under eatmydata ({statistics.median(with_sync):.3f} s against "
                      f"{statistics.median(without):.3f} s)")
    finally:
        shutil.rmtree(work, ignore_errors=True)

main()
