#!/usr/bin/env bash
# The shooting range replayed on its shipped scenes, at 30 and at 60 frames per second, each
# replay played twice to the same trace: the shotgun wins stage 1 with head shots (the reward
# paid once, the progress kept, the next stage offered and loaded); the sniper's view is dragged
# to its yaw and pitch bounds (the yaw arc wrapping through 0), fires, reloads from the button,
# aims through its scope, pauses and resumes, and loses the stage on time and tries again; the
# P9 pistol is dragged to its bounds, lets a target time out, scores a body hit and head shots,
# reloads from the button and by itself after emptying the magazine, pauses with a target up, wins
# stage 1, restarts stage 2 from the pause panel, loses it and tries again (stage 1's reward paid
# once); the level chooser shows its group panel or, once a group was chosen, its level tiles.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
replays="$src/tests/scenarios/replays"

# play NAME SCENE PREFS: plays NAME.json twice from a fresh install whose preferences are PREFS.
play() {
  for run in 1 2; do
    rm -rf "$work/$1-$run"
    mkdir -p "$work/$1-$run"
    printf '%s\n' "$3" > "$work/$1-$run/preferences.json"
    BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$work/$1-$run" "$bin" --headless --data "$src/data" --scene "$2" \
      --replay "$replays/$1.json" --trace "$work/$1-$run.jsonl" >"$work/$1-$run.log" 2>&1 ||
      { echo "$1: the replay failed"; tail -5 "$work/$1-$run.log"; exit 1; }
  done
  cmp "$work/$1-1.jsonl" "$work/$1-2.jsonl"
  cp "$work/$1-1/preferences.json" "$work/$1.prefs.json"
  mv "$work/$1-1.jsonl" "$work/$1.jsonl"
}

for fps in 30 60; do
  play range_sg_win_$fps ShootingRange '{"selected_gun": {"string": "4"}}'
  play range_sr_controls_$fps ShootingRange '{"selected_gun": {"string": "3"}}'
  play range_p9_$fps ShootingRange '{"selected_gun": {"string": "0"}}'
done
play range_chooser "1 LevelChooser" '{}'
play range_chooser_levels "1 LevelChooser" '{"lastLevelGroup": {"int": 0}}'

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]

def trace(name):
    with open(f"{work}/{name}.jsonl") as f:
        return [json.loads(line) for line in f]

def probes(lines):
    return [l.get("value", l.get("error")) for l in lines if l["event"] == "probe"]

def expect(name, got, want):
    if got != want:
        sys.exit(f"{name}: expected {want!r}, got {got!r}")

def near(name, got, want, tol=1e-3):
    if abs(got - want) > tol:
        sys.exit(f"{name}: expected {want} (within {tol}), got {got}")

for fps in (30, 60):
    name = f"range_sg_win_{fps}"
    lines = trace(name)
    v = probes(lines)
    expect(name, v, [60, 6, "Over", 150, "Next Stage", True, 2, "Playing"])
    downs = [l for l in lines if l["event"] == "targetDown"]
    expect(name + " targets down", [d["part"] for d in downs], ["Head"] * 6)
    overs = [l for l in lines if l["event"] == "stageOver"]
    expect(name + " stage ends", [(o["stage"], o["win"], o["reward"]) for o in overs], [(1, True, 150)])
    # 45 s of game time from the start of play, at this frame rate (give or take a frame).
    near(name + " stage length in frames", overs[0]["frame"], 45 * fps + 2, 2)
    prefs = json.load(open(f"{work}/{name}.prefs.json"))
    expect(name + " progress", prefs.get("Lvl_4"), {"int": 1})
    expect(name + " coins", prefs.get("Coins"), {"int": 1500 + 150})
    shots = [l for l in lines if l["event"] == "rangeShot"]
    if not shots or any(s["hit"] is None for s in shots):
        sys.exit(f"{name}: every shot lands on the range ({len(shots)} shots)")

    name = f"range_sr_controls_{fps}"
    lines = trace(name)
    v = probes(lines)
    expect(name + " start", v[:3], [1, "3", 0.0])
    near(name + " yaw at the right bound", v[3], 40.0)
    near(name + " yaw at the left bound, through 0", v[4], 320.0)
    near(name + " pitch at the upper bound", v[5], 335.0)
    near(name + " pitch at the lower bound", v[6], 15.0)
    expect(name + " shots and reload", v[7:12], [3, "3/5", True, 5, "5/5"])
    expect(name + " aiming through the scope", v[12:15], [True, 12.0, True])
    expect(name + " sights down", v[15:17], [False, 60.0])
    expect(name + " pause", [v[17], v[18] == v[19], v[20]], [True, True, False])
    expect(name + " the loss", v[21:26], ["Over", 0, "Try Again!", False, "Out of Time"])
    expect(name + " tried again", v[26:], [1, "Playing"])
    overs = [l for l in lines if l["event"] == "stageOver"]
    expect(name + " stage ends", [(o["stage"], o["win"], o["reward"]) for o in overs], [(1, False, 0)])
    prefs = json.load(open(f"{work}/{name}.prefs.json"))
    expect(name + " no progress", prefs.get("Lvl_3"), None)

for fps in (30, 60):
    name = f"range_p9_{fps}"
    lines = trace(name)
    v = probes(lines)
    expect(name + " start", v[:4], [1, "0", 15, "15/15"])
    near(name + " yaw at the right bound", v[4], 40.0)
    near(name + " yaw at the left bound, through 0", v[5], 320.0)
    near(name + " pitch at the upper bound", v[6], 335.0)
    near(name + " pitch at the lower bound", v[7], 15.0)
    # A risen target stands 3 s and goes down unshot.
    expect(name + " a target times out", v[8:14], [True, 0, True, False, 0, 0])
    expect(name + " a body hit, then a head shot", v[14:16], [3, 13])
    expect(name + " the reload button", v[16:18], [True, 15])
    expect(name + " the magazine emptied", v[18:20], [0, "0/15"])
    expect(name + " a dry shot reloads by itself", v[20:22], [True, 15])
    expect(name + " pause", [v[22], v[23] == v[24], v[25], v[26]], [True, True, True, False])
    expect(name + " the win", v[27:34], [63, 6, "Over", 150, "Next Stage", True, "Stage Complete!"])
    expect(name + " the next stage", v[34:36], [2, "Playing"])
    expect(name + " restarted from the pause panel", [v[37], v[38], v[39] > v[36] + 5], [2, "Playing", True])
    expect(name + " the loss", v[40:45], ["Over", 0, "Try Again!", False, "Out of Time"])
    expect(name + " tried again", v[45:], [2, "Playing"])
    downs = [l for l in lines if l["event"] == "targetDown"]
    expect(name + " targets down", [(d["part"], d["score"]) for d in downs],
           [("Body", 3)] + [("Head", 13 + 10 * i) for i in range(6)])
    shots = [l["hit"] for l in lines if l["event"] == "rangeShot"]
    expect(name + " shots", (len(shots), shots.count("Range/Floor")), (20, 13))
    events = [l["event"] for l in lines if l["event"] in ("rangeDryShot", "rangeReload")]
    expect(name + " reloads", events, ["rangeReload", "rangeDryShot", "rangeReload"])
    overs = [l for l in lines if l["event"] == "stageOver"]
    expect(name + " stage ends", [(o["stage"], o["win"], o["reward"]) for o in overs], [(1, True, 150), (2, False, 0)])
    # 45 s of play and the 4 s paused.
    near(name + " stage 1 length in frames", overs[0]["frame"], 49 * fps + 2, 2)
    prefs = json.load(open(f"{work}/{name}.prefs.json"))
    expect(name + " progress", prefs.get("Lvl_0"), {"int": 1})
    expect(name + " coins, paid once", prefs.get("Coins"), {"int": 1500 + 150})

lines = trace("range_chooser")
expect("range_chooser", probes(lines), [True, False, 3])
expect("range_chooser back", [l["scene"] for l in lines if l["event"] == "sceneLoaded"], ["Main"])
expect("range_chooser_levels", probes(trace("range_chooser_levels")), [False, True, 3])
print("range journeys: ok")
PY
