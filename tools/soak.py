"""The runs behind tools/soak; see that script."""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from levelswon import levels_won

CHUNK = 1000  # levels a run plays: long enough for a leak to show in its memory


def weapons(binary):
    """How many weapons the catalogue has, from the bot's own complaint."""
    r = subprocess.run([binary, "--headless", "--autoplay", "--levels", "1", "--weapon", "9999"],
                       capture_output=True, text=True, timeout=600)
    m = re.search(r"the catalogue has (\d+) weapons", r.stderr + r.stdout)
    if not m:
        sys.exit("soak: cannot read the weapon count:\n" + r.stderr[-2000:])
    return int(m.group(1))


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


class Progress:
    def __init__(self, total):
        self.total, self.done, self.next_report, self.start = total, 0, 1000, time.monotonic()
        self.rss = {}
        self.lock = threading.Lock()

    def add(self, levels, pid):
        with self.lock:
            self.done += levels
            mb = rss_mb(pid)
            if mb is not None:
                self.rss[pid] = mb
            while self.done >= self.next_report:
                minutes = (time.monotonic() - self.start) / 60
                avg = sum(self.rss.values()) / max(1, len(self.rss))
                print(f"levels: {self.next_report}, resident memory: {avg:.1f} MB a run, "
                      f"levels per minute: {self.done / max(minutes, 1e-9):.0f}", flush=True)
                self.next_report += 1000


def watch(binary, levels, weapon, seed, on_won=None, keep=False):
    """Runs one autoplay game; its output, exit code, and resident memory once
    it has settled (a tenth of its levels) and at its end. With keep, its
    data folder stays (for the report) and is returned as "data"."""
    data = tempfile.mkdtemp(prefix="kb-soak-")
    analytics = os.path.join(data, "analytics.jsonl")
    cmd = [binary, "--headless", "--autoplay", "--levels", str(levels), "--weapon", str(weapon),
           "--seed", str(seed), "--data-dir", data, "--log-file"]
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seen, early, last = 0, None, None
    err_chunks = []
    reader = threading.Thread(target=lambda: err_chunks.append(p.stderr.read()))
    reader.start()
    while p.poll() is None:
        time.sleep(0.5)
        won = levels_won(analytics)
        won = len(won) if won is not None else seen
        if won > seen:
            if on_won:
                on_won(won - seen, p.pid)
            seen = won
        if early is None and seen >= max(1, levels // 10):
            early = rss_mb(p.pid)
        last = rss_mb(p.pid) or last
    out = p.stdout.read()
    reader.join()
    if not keep:
        shutil.rmtree(data, ignore_errors=True)
    growth = (last - early) / early * 100 if early and last else None
    return {"out": out, "err": "".join(err_chunks), "code": p.returncode, "growth": growth,
            "data": data if keep else None}


def run(binary, twin, levels, weapon, seed, progress):
    # AddressSanitizer's allocator and quarantine grow on their own, so the
    # same game in the release build (its twin) is what measures memory.
    twin_result = {}
    t = threading.Thread(target=lambda: twin_result.update(watch(twin, levels, weapon, seed)))
    t.start()
    r = watch(binary, levels, weapon, seed, progress.add, keep=True)
    t.join()
    err = r["err"]
    leaks = err.count("ERROR: LeakSanitizer")
    crashed = "ERROR: AddressSanitizer" in err or "runtime error:" in err or r["code"] < 0
    unwinnable = None
    m = re.search(r"level (\d+) \(([^)]*)\) was not won", err)
    if m:
        unwinnable = f"seed {seed} weapon {weapon} level {m.group(1)} ({m.group(2)})"
    return {"leaks": leaks, "crashed": crashed, "code": r["code"], "unwinnable": unwinnable,
            "growth": twin_result.get("growth"), "asanGrowth": r["growth"],
            "summary": r["out"].strip().splitlines()[-1:] or [""], "stderr": err[-3000:], "data": r["data"]}


def report(twin, results):
    """One telemetry page of every run (the release twin reads the folders)."""
    folders = [r["data"] for r in results if r["data"]]
    out = os.environ.get("KB_SOAK_REPORT", "build/soak-report.html")
    p = subprocess.run([twin, "report", *folders, "--out", out], capture_output=True, text=True, timeout=600)
    print((p.stdout.strip().splitlines() or ["soak: no report"])[0], flush=True)
    if p.returncode != 0:
        print("soak: the report failed: " + p.stderr.strip(), file=sys.stderr)
    else:
        print(f"soak: report in {out}", flush=True)
    for f in folders:
        shutil.rmtree(f, ignore_errors=True)


def main():
    binary, twin, total = sys.argv[1], sys.argv[2], int(sys.argv[3])
    w = weapons(binary)
    chunks = [min(CHUNK, total - i) for i in range(0, total, CHUNK)]
    progress = Progress(total)
    jobs = max(1, (os.cpu_count() or 2) // 2)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run, binary, twin, levels, i % w, i + 1, progress) for i, levels in enumerate(chunks)]
        for f in futures:
            results.append(f.result())
    report(twin, results)
    leaks = sum(r["leaks"] for r in results)
    crashes = [r for r in results if r["crashed"]]
    unwinnable = [r["unwinnable"] for r in results if r["unwinnable"]]
    growths = [r["growth"] for r in results if r["growth"] is not None]
    if len(growths) < len(results):
        print("soak: a release twin ended before its memory could be read", file=sys.stderr)
        crashes = crashes or [{"stderr": "(a release twin)"}]
    for r in crashes:
        print("soak: a run crashed:\n" + r["stderr"], file=sys.stderr)
    growth = max(growths) if growths else 0.0
    asan = [r["asanGrowth"] for r in results if r["asanGrowth"] is not None]
    where = f" ({'; '.join(unwinnable)})" if unwinnable else ""
    print(f"leaks: {leaks}, crashes: {len(crashes)}, RSS growth: {growth:.1f} % "
          f"(release twins; the ASan runs: {max(asan) if asan else 0.0:.1f} %), "
          f"unwinnable levels: {len(unwinnable)}{where}")
    return 0 if leaks == 0 and not crashes and not unwinnable and growth <= 2 else 1


if __name__ == "__main__":
    sys.exit(main())
