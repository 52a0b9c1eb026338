"""Levels won, as a run's analytics file tells them: one "Levels" event per
level won, written and flushed as it happens. (The log's "LevelEnded" is no
count: it repeats when a prop and the last opponent both end a level.)"""
import json


def levels_won(analytics_path, start=0):
    """The level numbers reported since byte `start`, in order; None when
    the file cannot be read."""
    won = []
    try:
        with open(analytics_path, "rb") as f:
            f.seek(start)
            for line in f:
                try:
                    ev = json.loads(line)
                    if ev.get("event") == "Levels":
                        won.append(int(ev["params"]["LevelStarted"]))
                except (ValueError, TypeError, KeyError, AttributeError):
                    continue  # a line cut off by a kill
    except OSError:
        return None
    return won
