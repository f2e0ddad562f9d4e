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


def google_benchmark(binary, names):
    """One round of the named Google Benchmark cases; real time per iteration."""
    out = subprocess.run(
        [binary, "--benchmark_format=json", "--benchmark_min_time=0.2",
         "--benchmark_filter=^(" + "|".join(names) + ")$"],
        check=True, capture_output=True, text=True,
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    return {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}


def counter_ratios(binary, name):
    """Rounds of a benchmark that pairs both sides itself and reports their ratio."""
    ratios = []
    for _ in range(ROUNDS):
        out = subprocess.run(
            [binary, "--benchmark_format=json", "--benchmark_min_time=0.3",
             f"--benchmark_filter=^{name}$"], check=True, capture_output=True, text=True).stdout
        ratios.append(json.loads(out)["benchmarks"][0]["ratio"])
    return ratios


def paired_ratios(binary, ours, yardstick):
    ratios = []
    for _ in range(ROUNDS):
        times = google_benchmark(binary, [ours, yardstick])
        ratios.append(times[ours] / times[yardstick])
    return ratios


def run_until_first_paint(program, env):
    """Wall seconds and peak resident kB of one run that quits after its first paint."""
    start = time.perf_counter()
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        raise RuntimeError(f"{program} ended with status {status}")
    return wall, usage.ru_maxrss


def startup_ratios(platform, extra_env):
    home = tempfile.mkdtemp(prefix="riegelkammer-bench-")
    env = dict(os.environ, RIEGELKAMMER_QUIT_AFTER_FIRST_PAINT="1", WinDir=home,
               QT_QPA_PLATFORM=platform, **extra_env)
    ours = os.path.join(BUILD, "src", "riegelkammer")
    bare = os.path.join(BUILD, "bench", "bare_window")
    walls, memories = [], []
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
            walls.append(results[0][0] / results[1][0])
            memories.append(results[0][1] / results[1][1])
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return walls, memories


def with_xvfb(action):
    """Runs action with a private Xvfb server, on a display number it picks itself."""
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        return None
    read_end, write_end = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        return action({"DISPLAY": ":" + number})
    finally:
        server.terminate()
        server.wait()


def main():
    rows = []
    core = os.path.join(BUILD, "bench", "core_bench")
    rows.append(("1 Unlock, core: load+decipher / read+split", 
                 paired_ratios(core, "BM_UnlockLoad", "BM_UnlockPlainRead"), 1.5))
    window = os.path.join(BUILD, "bench", "window_bench")
    if os.path.exists(window):
        rows.append(("2 Unlock, window: focus-out to names / core load+QComboBox",
                     paired_ratios(window, "BM_WindowUnlock", "BM_CoreLoadAndBareCombo"), 1.5))
    rows.append(("3 Save: Rewrite / bare write+fsync+rename+dir fsync",
                 counter_ratios(core, "BM_SavePaired"), 1.1))
    if os.path.exists(os.path.join(BUILD, "src", "riegelkammer")):
        walls, memories = startup_ratios("offscreen", {})
        rows.append(("4 Start-up wall time, offscreen / bare window", walls, 1.1))
        rows.append(("4 Start-up peak memory, offscreen / bare window", memories, 1.1))
        xvfb = with_xvfb(lambda env: startup_ratios("xcb", env))
        if xvfb is not None:
            rows.append(("4 Start-up wall time, Xvfb / bare window", xvfb[0], 1.1))
            rows.append(("4 Start-up peak memory, Xvfb / bare window", xvfb[1], 1.1))

    print(f"{'benchmark':<62} {'median':>7} {'target':>7}  verdict")
    missed = 0
    for name, ratios, target in rows:
        median = statistics.median(ratios)
        verdict = "ok" if median <= target else "MISSED"
        missed += median > target
        print(f"{name:<62} {median:>6.2f}x {target:>6.1f}x  {verdict}")
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), "unknown")
    print(f"\n{ROUNDS} paired rounds per row; {os.cpu_count()} cores, {cpu}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
