#!/usr/bin/env python3
"""Runs the benchmarks and prints every figure beside its goal in one table.

  benchtable.py all [--peer DIR] [--rounds R]
  benchtable.py guard

`all`: the game bench (1,000-level run included), the ragdoll bench, the
render bench unpinned and on two cores (taskset -c 0,1, LP_NUM_THREADS=2),
and, given the Godot peer's folder (--peer or KB_GODOT_PEER), its ragdoll
bench beside ours. `guard`: short forms of the game, ragdoll and render
benches; exits 1 when a ratio is more than 20 % over its goal. Ratios only:
each compares two measurements taken side by side in the same run, so a
slower or busier machine moves both halves alike. Run from the checkout
root with the release binaries built (tools/bench does both).
"""
import argparse
import os
import re
import subprocess
import sys

BIN = "build/release/bin"
SLACK = 1.20  # the guard fails a ratio this far over its goal


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def run(cmd, env=None, timeout=3600):
    e = dict(os.environ, SDL_AUDIODRIVER="dummy")
    e.update(env or {})
    r = subprocess.run(cmd, capture_output=True, text=True, env=e, timeout=timeout)
    if r.returncode != 0:
        sys.exit("bench: %s failed (exit %d):\n%s%s" % (" ".join(cmd), r.returncode, r.stdout, r.stderr))
    return r.stdout


def find(pattern, text, what):
    m = re.search(pattern, text, re.M)
    if not m:
        sys.exit("bench: no %s in:\n%s" % (what, text))
    return [float(g) for g in m.groups()]


class Table:
    def __init__(self):
        self.rows = []
        self.guards = {}

    # kind "max": the figure must not exceed the goal; "min": must reach it.
    # guard: what the guard measures a ratio against when the goal is not
    # met yet (the level the tree holds today), so it catches a regression
    # without failing on the noise around an unmet goal.
    def add(self, name, value, goal, kind, unit="", ratio=True, note="", guard=None):
        self.rows.append((name, value, goal, kind, unit, ratio, note))
        self.guards[name] = goal if guard is None else guard

    def met(self, value, goal, kind, slack=1.0):
        return value <= goal * slack if kind == "max" else value >= goal / slack

    def show(self, slack=1.0):
        w = max(len(r[0]) for r in self.rows)
        print("%-*s %10s %12s  %s" % (w, "figure", "measured", "goal", "verdict"))
        bad = 0
        for name, value, goal, kind, unit, _, note in self.rows:
            ok = self.met(value, goal if slack == 1.0 else self.guards.get(name, goal), kind, slack)
            bad += not ok
            sign = "<=" if kind == "max" else ">="
            # The guard passes a ratio short of its goal, so say which of the two it is.
            if self.met(value, goal, kind):
                verdict = "met"
            elif slack == 1.0:
                verdict = "MISSED"
            else:
                verdict = "held, goal not met" if ok else "FAILED"
            print("%-*s %10.3f %9s %-5s %s%s" % (w, name, value, sign, ("%g%s" % (goal, unit)), verdict,
                                                 ("  " + note) if note else ""))
        return bad


def game(table, seconds, runs, levels):
    out = run([BIN + "/bench_game", "--seconds", str(seconds), "--runs", str(runs), "--levels", str(levels)])
    ratio, = find(r"^game/raw ([\d.]+)", out, "game/raw line")
    _, start_max = find(r"instantiate\): median ([\d.]+) ms, max ([\d.]+) ms", out, "level start line")
    # 1.39-1.42 today against a bare world with the same capsule-box test:
    # the guard holds 1.30 (fails past 1.56) until the goal is met.
    table.add("game/raw (headless game with the bot)", ratio, 1.10, "max", guard=1.30)
    wall_max, preempted, starts = find(r"wall time max ([\d.]+) ms, (\d+) of (\d+) starts preempted", out, "level start wall line")
    table.add("level start, 10 opponents, max CPU ms", start_max, 1.0, "max", ratio=False,
              note="wall max %.3f ms, %d of %d starts preempted" % (wall_max, preempted, starts))
    if levels >= 1000:
        wall, = find(r"after \d+ \(.*\) \[(\d+) s\]", out, "memory run line")
        table.add("%d autoplayed levels, s" % levels, wall, 75, "max", ratio=False)


def ragdolls(table, reps):
    out = run([BIN + "/bench_ragdolls", "--reps", str(reps)])
    ratio, = find(r"^engine/raw ([\d.]+)", out, "engine/raw line")
    table.add("engine/raw physics, 10 ragdolls", ratio, 1.05, "max")


def render(table, frames, pinned):
    cmd = [BIN + "/bench_render", str(frames)]
    env = {}
    if pinned:
        cmd = ["taskset", "-c", "0,1"] + cmd
        env = {"LP_NUM_THREADS": "2"}
    out = run(cmd, env)
    ratio, fps, _, shipped = find(r"^render/raw ([\d.]+) fps ([\d.]+) draw-calls (\d+) shipped-fps ([\d.]+)", out,
                                  "render/raw line")
    q = re.search(r"as shipped.*at (\dx multisampling, shadow map \d+, resolution [\d.]+)", out)
    picked = q.group(1) if q else ""
    if pinned:
        table.add("render fps on 2 cores, as shipped", shipped, 60, "min", ratio=False, note=picked)
    else:
        table.add("render/raw, 20 characters", ratio, 1.10, "max")
        table.add("render fps unpinned, as shipped", shipped, 120, "min", ratio=False, note=picked)


def peer(table, folder, rounds):
    out = run([sys.executable, os.path.join(folder, "bench.py"), "--knockabout", os.getcwd(), "--rounds", str(rounds)],
              timeout=7200)
    vals = find(r"^\s*Godot Bullet / engine\s+N=1\s+([\d.]+)\s+N=10\s+([\d.]+)\s+N=50\s+([\d.]+)", out, "peer ratios")
    for n, v in zip((1, 10, 50), vals):
        table.add("Godot (Bullet) cost / ours, ragdolls N=%d" % n, v, 2.0, "min")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=["all", "guard"])
    ap.add_argument("--peer", default=os.environ.get("KB_GODOT_PEER", ""))
    ap.add_argument("--rounds", type=int, default=1)
    a = ap.parse_args()
    t = Table()
    before = load()
    if a.what == "guard":
        game(t, 20, 3, 0)
        ragdolls(t, 3)
        render(t, 60, False)
        ratios = Table()
        ratios.rows = [r for r in t.rows if r[5]]
        ratios.guards = t.guards
        print("bench guard (load average %.1f before, %.1f after; a ratio fails %d %% over its goal)" % (
            before, load(), round((SLACK - 1) * 100)))
        return 1 if ratios.show(SLACK) else 0
    game(t, 60, 5, 1000)
    ragdolls(t, 9)
    render(t, 300, False)
    render(t, 300, True)
    if a.peer:
        peer(t, a.peer, a.rounds)
    print("bench all (load average %.1f before, %.1f after)" % (before, load()))
    t.show()
    if not a.peer:
        print("the Godot peer's figures need its folder: --peer DIR or KB_GODOT_PEER")
    return 0


if __name__ == "__main__":
    sys.exit(main())
