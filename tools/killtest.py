"""The loop behind tools/killtest: runs, kills and checks; see that script."""
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from levelswon import levels_won

LEVEL_KEY = "levleNo_UI"  # the number the player sees: it only ever grows


def saved_level(prefs_path):
    """The saved level number, or None when the file is torn or damaged."""
    try:
        with open(prefs_path, encoding="utf-8") as f:
            doc = json.load(f)
        ints = doc.get("int", {})
        return int(ints.get(LEVEL_KEY, 1))
    except (OSError, ValueError, TypeError, AttributeError):
        return None


def main():
    binary, kills = sys.argv[1], int(sys.argv[2])
    rng = random.Random(int(os.environ.get("KB_KILLTEST_SEED", "1")))
    data = tempfile.mkdtemp(prefix="kb-killtest-")
    prefs = os.path.join(data, "preferences.json")
    analytics = os.path.join(data, "analytics.jsonl")
    torn = went_back = worst = 0
    level = 1
    for i in range(kills):
        start = os.path.getsize(analytics) if os.path.exists(analytics) else 0
        cmd = [binary, "--headless", "--autoplay", "--levels", "1000000", "--seed", str(i + 1),
               "--data-dir", data]
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.5, 5.0))
        p.send_signal(signal.SIGKILL)
        p.wait()
        now = saved_level(prefs) if os.path.exists(prefs) else level
        if now is None:
            torn += 1
            print(f"kill {i + 1}: {prefs} does not parse", flush=True)
            break  # the next start would begin from defaults: nothing more to learn
        if now < level:
            went_back += 1
            print(f"kill {i + 1}: level went back from {level} to {now}", flush=True)
        won = levels_won(analytics, start)
        loss = max(0, max(won) - now) if won else 0
        worst = max(worst, loss)
        if (i + 1) % 50 == 0:
            print(f"after {i + 1} kills: level {now}, worst loss {worst}", flush=True)
        level = max(level, now)
    if torn or went_back or worst > 1:
        print(f"killtest: the data folder is kept for a look: {data}", flush=True)
    else:
        shutil.rmtree(data, ignore_errors=True)
    print(f"kills: {kills}, torn: {torn}, went back: {went_back}, worst loss: {worst} levels")
    return 0 if torn == 0 and went_back == 0 and worst <= 1 else 1


if __name__ == "__main__":
    sys.exit(main())
