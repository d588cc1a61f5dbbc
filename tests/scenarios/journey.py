#!/usr/bin/env python3
"""Plays a player's journey through the real game and checks its traces step by step.

    journey.py BOLTWORKS SOURCE_DIR JOURNEY.journey.json

A journey file:

    {"journey": "what the player does",
     "runs": [{"scene": "Main", "replay": "a.replay.json"},
              {"scene": "Main", "replay": "b.replay.json"}],
     "steps": [{"step": "what should have happened", "run": 0,
                "expect": [{"event": "probe", "property": "Coins", "value": 1500, "save": "coins"},
                           {"event": "sceneLoaded", "scene": "SelectionScene"}]}]}

Every run is a new process over the same persistent-data folder, which starts empty, so a
second run is the game started again. Replays are named from the journey file's folder.
A run may also give "ads": the advertising service's script for that process (BOLTWORKS_ADS,
e.g. "rewardedVideo=finish"), "seed" (BOLTWORKS_SEED, default 7), and "selects": the catalogue
gun id stored as the chosen gun before the run starts, for a gun a fresh install cannot afford
in seconds (the workshop and the range open with the stored choice), and "coins": the player's
coins stored before the run starts (the "Coins" preference, with the starting coins counted as
granted, so a fresh install keeps the number), for a purchase the coins carried over from the
runs before would not give. "window": true plays the
run in a window on a virtual screen (xvfb-run, software drawing) instead of headless, for what
only drawn frames give, such as a screenshot; such a run opens addresses with the desktop's
own handler, so it taps no links.
A step's patterns are looked for in order in its run's trace (JSON lines, docs/replay.md),
each after the event the previous pattern matched; a step goes on from where the step before
it in the same run stopped. A pattern matches an event holding every key it gives with an
equal value; "save": NAME keeps the matched event's "value", and a value written
{"saved": NAME, "plus": N} is that kept value plus N; {"min": A, "max": B} is any number
from A to B (either bound may be left out, or be a kept value plus N), and {"differs": NAME}
any value but the one kept. A step may also list "absent" patterns: no event of its run from
where the step began to its last match may match one. "run" defaults to the run of the step
before (the first run at the start). The first step that does not hold is named, with the
events that followed, and the journey fails.
"""
import json
import os
import subprocess
import sys
import tempfile


def fail(journey, message):
    sys.exit(f"journey {journey}: {message}")


def store_prefs(store, values):
    """Writes `values` (key: {"int": n} or {"string": s}, the stored form the game reads) into
    the preference store, keeping the rest of the stored preferences."""
    path = os.path.join(store, "preferences.json")
    prefs = {}
    if os.path.exists(path):
        with open(path) as f:
            prefs = json.load(f)
    prefs.update(values)
    with open(path, "w") as f:
        json.dump(prefs, f, indent=1)


def coins(journey, number):
    """The stored form of a run's "coins": that many coins, the starting coins already granted."""
    if not isinstance(number, int) or isinstance(number, bool) or not 0 <= number <= 2**31 - 1:
        fail(journey, f"\"coins\": {json.dumps(number)} is not a whole number of coins from 0 to 2147483647")
    return {"Coins": {"int": number}, "NewUser": {"int": 0}}


def main():
    binary, source, path = sys.argv[1:4]
    name = os.path.basename(path).replace(".journey.json", "")
    with open(path) as f:
        plan = json.load(f)
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.TemporaryDirectory() as work:
        store = os.path.join(work, "persistent")
        os.mkdir(store)
        traces = []
        for i, run in enumerate(plan["runs"]):
            trace = os.path.join(work, f"run{i}.jsonl")
            env = dict(os.environ, BOLTWORKS_SEED=str(run.get("seed", 7)), BOLTWORKS_DATA_DIR=store)
            env.pop("BOLTWORKS_ADS", None)
            if "ads" in run:
                env["BOLTWORKS_ADS"] = run["ads"]
            if "selects" in run:
                store_prefs(store, {"selected_gun": {"string": run["selects"]}})
            if "coins" in run:
                store_prefs(store, coins(name, run["coins"]))
            cmd = [binary, "--headless", "--data", os.path.join(source, "data"), "--scene", run["scene"],
                   "--replay", os.path.join(folder, run["replay"]), "--trace", trace]
            if run.get("window"):
                env["LIBGL_ALWAYS_SOFTWARE"] = "1"
                cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"] + [a for a in cmd if a != "--headless"]
            done = subprocess.run(cmd, env=env, capture_output=True, text=True)
            if done.returncode != 0:
                tail = "\n".join(done.stderr.strip().splitlines()[-15:])
                fail(name, f"run {i} ({run['replay']} in \"{run['scene']}\") exited {done.returncode}:\n{tail}")
            with open(trace) as t:
                traces.append([json.loads(line) for line in t if line.strip()])

        saved = {}
        cursor = [0] * len(traces)
        run = 0

        def wanted(value):
            if isinstance(value, dict) and "saved" in value:
                if value["saved"] not in saved:
                    return None
                kept = saved[value["saved"]]
                return kept + value["plus"] if "plus" in value else kept
            return value

        def holds(value, actual):
            if isinstance(value, dict) and ("min" in value or "max" in value):
                if not isinstance(actual, (int, float)) or isinstance(actual, bool):
                    return False
                lo, hi = wanted(value.get("min", actual)), wanted(value.get("max", actual))
                return lo is not None and hi is not None and lo <= actual <= hi
            if isinstance(value, dict) and "differs" in value:
                return value["differs"] in saved and actual != saved[value["differs"]]
            return actual == wanted(value)

        def matches(pattern, event):
            for key, value in pattern.items():
                if key == "save":
                    continue
                if key not in event or not holds(value, event[key]):
                    return False
            return True

        for number, step in enumerate(plan["steps"], 1):
            run = step.get("run", run)
            events = traces[run]
            began = cursor[run]
            for pattern in step.get("expect", []):
                at = next((i for i in range(cursor[run], len(events)) if matches(pattern, events[i])), None)
                if at is None:
                    after = events[cursor[run] - 1]["frame"] if cursor[run] > 0 else 0
                    shown = {k: wanted(v) for k, v in pattern.items() if k != "save"}
                    following = "\n  ".join(json.dumps(e) for e in events[cursor[run]:cursor[run] + 8]) or "(none)"
                    fail(name, f"step {number} \"{step['step']}\": no {json.dumps(shown)} in run {run} after frame "
                               f"{after}; the events that followed:\n  {following}")
                if "save" in pattern:
                    saved[pattern["save"]] = events[at].get("value")
                cursor[run] = at + 1
            for pattern in step.get("absent", []):
                hit = next((e for e in events[began:cursor[run]] if matches(pattern, e)), None)
                if hit is not None:
                    fail(name, f"step {number} \"{step['step']}\": {json.dumps(pattern)} should not happen in run {run}, "
                               f"but did: {json.dumps(hit)}")
    print(f"journey {name}: {len(plan['steps'])} steps held ({plan['journey']})")


if __name__ == "__main__":
    main()
