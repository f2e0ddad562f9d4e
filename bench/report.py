"""Runs every benchmark side by side with its yardstick and prints the ratios.

Each row is the median, over paired rounds, of (ours / yardstick) measured in
the same round, so that a busy machine slows both sides alike.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1] if len(sys.argv) > 1 and __name__ == "__main__" else "build-bench"
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "15"))
PORTABLE = "RIEGELKAMMER_PORTABLE"  # switches the AVX-512 paths off


def google_benchmark(binary, names, env=None):
    """One round of the named Google Benchmark cases; real time per iteration."""
    out = subprocess.run(
        [binary, "--benchmark_format=json", "--benchmark_min_time=0.2",
         "--benchmark_filter=^(" + "|".join(names) + ")$"],
        check=True, capture_output=True, text=True,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen", **(env or {}))).stdout
    return {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}


def counter_ratios(binary, name, rounds=None, env=None):
    """Rounds of a benchmark that pairs both sides itself and reports their ratio."""
    ratios = []
    for _ in range(rounds or ROUNDS):
        out = subprocess.run(
            [binary, "--benchmark_format=json", "--benchmark_min_time=0.3",
             f"--benchmark_filter=^{name}$"], check=True, capture_output=True, text=True,
            env=dict(os.environ, **(env or {}))).stdout
        ratios.append(json.loads(out)["benchmarks"][0]["ratio"])
    return ratios


def paired_ratios(binary, ours, yardsticks, env=None, rounds=None):
    """Per yardstick, the ratios ours / yardstick over rounds run side by side."""
    ratios = [[] for _ in yardsticks]
    for _ in range(rounds or ROUNDS):
        times = google_benchmark(binary, [ours, *yardsticks], env)
        for slot, yardstick in enumerate(yardsticks):
            ratios[slot].append(times[ours] / times[yardstick])
    return ratios


def peak_kb(command):
    """Peak resident kB of one run of command."""
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        raise RuntimeError(f"{command} ended with status {status}")
    return usage.ru_maxrss


SYMBOLS = b"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def memory_files(directory):
    """A full list followed by a 100 MB unread rest, and lists of one row
    whose program name, or password, is 100 MB long."""
    field = (SYMBOLS * 2)[:100]
    row = field + b"##" + field + b"##" + field + b"\r\n"
    rest = os.path.join(directory, "rest.list")
    with open(rest, "wb") as out:
        out.write(row * 1001)
        out.write(row * (100_000_000 // len(row)))
    name = os.path.join(directory, "name.list")
    with open(name, "wb") as out:
        out.write(SYMBOLS * (100_000_000 // len(SYMBOLS)))
        out.write(b"##user##password\r\n")
    password = os.path.join(directory, "password.list")
    with open(password, "wb") as out:
        out.write(b"name##user##")
        out.write(SYMBOLS * (100_000_000 // len(SYMBOLS)))
        out.write(b"\r\n")
    return rest, name, password


def memory_ratios(core, path, rounds):
    ratios = []
    for i in range(rounds):
        pair = [("load", 0), ("read", 1)]
        if i % 2:
            pair.reverse()
        results = [0, 0]
        for mode, slot in pair:
            results[slot] = peak_kb([core, f"--peak={mode}", path])
        ratios.append(results[0] / results[1])
    return ratios


def run_until_first_paint(program, env):
    """Wall seconds, CPU seconds (user and system) and peak resident kB of one
    run that quits after its first paint."""
    start = time.perf_counter()
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{program} ended with status {status}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def runtime_directory():
    """A private runtime directory on a RAM file system, as a desktop session
    gives every program in XDG_RUNTIME_DIR; a scratch directory where there is
    no such file system."""
    shm = "/dev/shm"
    parent = shm if os.path.isdir(shm) and os.access(shm, os.W_OK) else None
    return tempfile.mkdtemp(prefix="riegelkammer-runtime-", dir=parent)  # mode 0700


def startup_ratios(platform, extra_env):
    """Ratios of wall time, CPU time and peak memory, ours / the bare window,
    each until the first paint. A DBUS_SESSION_BUS_ADDRESS in extra_env is the
    session bus; without one, there is none."""
    home = tempfile.mkdtemp(prefix="riegelkammer-bench-")
    runtime = runtime_directory()
    env = dict(os.environ, RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT="1", WinDir=home,
               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM=platform, **extra_env)
    if "DBUS_SESSION_BUS_ADDRESS" not in extra_env:
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    ours = os.path.join(BUILD, "src", "app", "riegelkammer")
    bare = os.path.join(BUILD, "bench", "bare_window")
    ratios = ([], [], [])  # wall, CPU, memory
    try:
        for _ in range(3):  # warm the caches
            run_until_first_paint(ours, env)
            run_until_first_paint(bare, env)
        for i in range(ROUNDS * 2):
            pair = [(ours, 0), (bare, 1)]
            if i % 2:
                pair.reverse()
            results = [None, None]
            for program, slot in pair:
                results[slot] = run_until_first_paint(program, env)
            for kind, series in enumerate(ratios):
                series.append(results[0][kind] / results[1][kind])
    finally:
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)
    return ratios


def with_session_bus(action, env=None):
    """Runs action with a private session bus, as a desktop session has one;
    None where there is no dbus-daemon."""
    daemon = shutil.which("dbus-daemon")
    if daemon is None:
        return None
    return with_server(lambda fd: [daemon, "--session", "--nofork", "--nopidfile",
                                   f"--print-address={fd}"],
                       lambda address: action(dict(env or {},
                                                   DBUS_SESSION_BUS_ADDRESS=address)))


def with_server(command, action):
    """Runs action with what a server started by command(fd) announces on fd
    (its display or its address), and ends the server after it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(command(write_end), pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as announced:
            said = announced.readline().strip()
        if not said:
            raise RuntimeError(f"{command(write_end)[0]} did not start")
        return action(said)
    finally:
        server.terminate()
        server.wait()


def startup_rows(rows, platform, env):
    """The start-up rows of one platform, without a session bus and with one."""
    label = "offscreen" if platform == "offscreen" else "Xvfb"
    sessions = [("no session bus", startup_ratios(platform, env))]
    with_bus = with_session_bus(lambda bus: startup_ratios(platform, bus), env)
    if with_bus is not None:
        sessions.append(("session bus", with_bus))
    for session, (walls, cpus, memories) in sessions:
        rows.append((f"4 Start-up CPU, {label}, {session} / bare window", cpus, 1.05, None))
        rows.append((f"4 Start-up peak memory, {label}, {session} / bare", memories, 1.05,
                     None))
        rows.append((f"4 Start-up wall time, {label}, {session} / bare", walls, 1.1, None))


def with_xvfb(action):
    """Runs action with a private Xvfb server, on a display number it picks itself."""
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        return None
    return with_server(lambda fd: [xvfb, "-displayfd", str(fd), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"],
                       lambda number: action({"DISPLAY": ":" + number}))


def main():
    # name, ratios, target, ratios against the bare read or None; a target
    # given as a negative number is a least ratio (the keep rule of the
    # processor-specific paths), every other one a most.
    rows = []
    core = os.path.join(BUILD, "bench", "core_bench")
    unlock = ["BM_UnlockFairSplit", "BM_UnlockBareRead"]
    loads = {}
    for label, env, target in (("wide", {}, 1.7), ("portable", {PORTABLE: "1"}, 2.5)):
        fair, bare = paired_ratios(core, "BM_UnlockLoad", unlock, env)
        rows.append((f"1 Unlock, core, {label}: load+decipher / read+memchr split", fair,
                     target, bare))
        loads[label] = fair
    # Each round's portable and wide unlocks were measured beside the same
    # yardstick; their quotient says how much faster the AVX-512 paths make
    # the whole unlock.
    rows.append(("1 Unlock, core: portable / wide (keep AVX-512 from 1.5x)",
                 [p / w for p, w in zip(loads["portable"], loads["wide"])], -1.5, None))
    few = max(3, ROUNDS // 3)  # the rows of 10 to 100 MB files
    cr_only = paired_ratios(core, "BM_CrOnlyRestLoad", ["BM_CrOnlyRestBareRead"],
                            {PORTABLE: "1"}, few)[0]
    rows.append(("1 Unlock, portable, lone-CR list + 10 MB rest / bare read", cr_only, 3.0,
                 None))
    window = os.path.join(BUILD, "bench", "window_bench")
    if os.path.exists(window):
        rows.append(("2 Unlock, window: focus-out to names / core load+addItems",
                     paired_ratios(window, "BM_WindowUnlock", ["BM_CoreLoadAndBareCombo"])[0],
                     1.2, None))
    # The save's lock lives in the runtime directory, on a RAM file system as
    # a desktop session has it.
    runtime = runtime_directory()
    try:
        saves = {"XDG_RUNTIME_DIR": runtime}
        rows.append(("3 Save+check, RAM fs / bare write+fsync+rename+dir fsync",
                     counter_ratios(core, "BM_SaveRamPaired", env=saves), 1.25, None))
        rows.append(("3 Save+check, disk / bare write+fsync+rename+dir fsync",
                     counter_ratios(core, "BM_SaveDiskPaired", few, saves), 1.1, None))
        rows.append(("3 Save with the check (no change) / the same skipping it",
                     counter_ratios(core, "BM_SaveCheckPaired", env=saves), 1.1, None))
        rows.append(("3 First save beside 10,000 files / the same beside none",
                     counter_ratios(core, "BM_SaveCrowdedPaired", few, saves), 1.25, None))
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    if os.path.exists(os.path.join(BUILD, "src", "app", "riegelkammer")):
        startup_rows(rows, "offscreen", {})
        with_xvfb(lambda env: startup_rows(rows, "xcb", env))
    scratch = tempfile.mkdtemp(prefix="riegelkammer-bench-")
    try:
        rest, name, password = memory_files(scratch)
        rows.append(("5 Peak memory at load, 100 MB unread rest / bare read",
                     memory_ratios(core, rest, few), 1.25, None))
        rows.append(("5 Peak memory at load, one 100 MB program name / bare read",
                     memory_ratios(core, name, few), 1.5, None))
        rows.append(("5 Peak memory at load, one 100 MB password / bare read",
                     memory_ratios(core, password, few), 1.5, None))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"{'benchmark':<62} {'median':>7} {'spread':>11} {'bare rd':>7} {'target':>7}  verdict")
    missed = 0
    for name, ratios, target, bare in rows:
        median = statistics.median(ratios)
        met = median >= -target if target < 0 else median <= target
        verdict = "ok" if met else "MISSED"
        missed += not met
        second = f"{statistics.median(bare):>6.2f}x" if bare else " " * 7
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}"  # the lowest and highest round
        goal = f">={-target:.2f}x" if target < 0 else f"{target:>6.2f}x"
        print(f"{name:<62} {median:>6.2f}x {spread:>11} {second} {goal:>7}  {verdict}")
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), "unknown")
    flags = next((l for l in open("/proc/cpuinfo") if l.startswith("flags")), "")
    wide = "with" if " avx512bw" in flags else "without"
    print(f"\n{ROUNDS} paired rounds per row ({few} for the 10 to 100 MB rows); "
          f"{os.cpu_count()} cores, {cpu}, {wide} AVX-512")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
