#!/usr/bin/env python3
"""Runs vornex in a pseudo-terminal of 25 x 80, types KEYS (a file of lines), reads all
it draws, and prints the seconds from start to exit and the bytes drawn:
live_run.py VORNEX KEYS [RUNS]"""
import fcntl, os, pty, struct, sys, termios, time

def one_run(program, keys):
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(program, [program])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.write(fd, keys.replace(b"\n", b"\r"))
    drawn = 0
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        drawn += len(chunk)
    _, status = os.waitpid(pid, 0)
    return time.monotonic() - start, drawn, os.waitstatus_to_exitcode(status)

def main():
    program, keys_file = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    keys = open(keys_file, "rb").read()
    times = []
    for _ in range(runs):
        seconds, drawn, status = one_run(program, keys)
        times.append(seconds)
    times.sort()
    print(f"live: median {times[len(times) // 2]:.3f} s over {runs} runs, "
          f"{drawn} bytes drawn, exit status {status}")

main()
