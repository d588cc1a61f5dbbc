#!/usr/bin/env bash
# The workshop ("Gun Activity") played through as a player would, from a fresh install, with
# each of the five catalogue guns (P9 "0", AK "1", AR "2", SR "3", SG "4"; the AK and the AR
# start at safe, so their action and trigger do nothing): the simulate buttons (load, fire held and
# released, reload), the x-ray on and off, inspect mode and the automatic inspection to its
# end, build mode, the back key back through simulation and out to "SelectionScene". Each
# journey is played at 1/30 s frames twice (the same trace) and at 1/60 s. Then: slow motion
# from the slider (the same reload takes about four times the frames at a quarter speed, and
# inspect mode runs at full speed), and leaving the workshop with the P9 and coming back to
# find the camera where it was.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
replays="$src/tests/scenarios/replays"

# The same replay at 1/60 s: every frame count doubled.
python3 - "$replays" "$work" <<'PY'
import json, sys
src, work = sys.argv[1], sys.argv[2]
for name in ("workshop_journey", "workshop_slowmo"):
    d = json.load(open(f"{src}/{name}.json"))
    d["frameStep"] = 1 / 60
    for s in d["steps"]:
        if "wait" in s: s["wait"] *= 2
        if "frames" in s: s["frames"] *= 2
    json.dump(d, open(f"{work}/{name}_60.json", "w"))
PY

# play NAME GUN REPLAY: a fresh install whose stored selection is GUN; the trace is NAME.jsonl.
play() {
  rm -rf "$work/data-$1" && mkdir -p "$work/data-$1"
  printf '{\n "selected_gun": {"string": "%s"}\n}\n' "$2" >"$work/data-$1/preferences.json"
  BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$work/data-$1" "$bin" --headless --data "$src/data" --scene "Gun Activity" \
    --replay "$3" --trace "$work/$1.jsonl" >/dev/null 2>&1 || { echo "$1: the replay failed"; exit 1; }
}

for gun in 0 1 2 3 4; do
  play "journey-$gun-a" "$gun" "$replays/workshop_journey.json"
  play "journey-$gun-b" "$gun" "$replays/workshop_journey.json"
  cmp "$work/journey-$gun-a.jsonl" "$work/journey-$gun-b.jsonl"
  play "journey-$gun-60" "$gun" "$work/workshop_journey_60.json"
done
play slowmo 3 "$replays/workshop_slowmo.json"
play slowmo-60 3 "$work/workshop_slowmo_60.json"
play return 0 "$replays/workshop_return.json"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]

def trace(name):
    with open(f"{work}/{name}.jsonl") as f:
        return [json.loads(line) for line in f]

def probes(lines):
    return [l.get("value", l.get("error")) for l in lines if l["event"] == "probe"]

def events(lines, name, gun=None):
    return [l for l in lines if l["event"] == name and (gun is None or l.get("gun") == gun)]

def expect(name, got, want):
    if got != want:
        sys.exit(f"{name}: expected {want!r}, got {got!r}")

for gun in ("0", "1", "2", "3", "4"):
    for run in ("a", "60"):
        name = f"journey-{gun}-{run}"
        lines = trace(name)
        v = probes(lines)
        expect(f"{name} modes", [v[0], v[9], v[13], v[14]], ["SIMULATION_MODE", "INSPECT_MODE", "BUILD_MODE", "SIMULATION_MODE"])
        expect(f"{name} first hint", v[1], True)
        live = gun in ("0", "3", "4")  # the AK and the AR start at safe: Fire stays off
        expect(f"{name} fire held, then released", [v[4], v[5]], [live, False])
        if not (isinstance(v[7], int) and v[7] > 0) or v[8] != 0:
            sys.exit(f"{name}: the x-ray ghosted {v[7]!r} parts and left {v[8]!r}")
        expect(f"{name} tour shown, then over", [v[10], v[11], v[12]], [True, False, False])
        expect(f"{name} left for", [l["scene"] for l in events(lines, "sceneLoaded")], ["SelectionScene"])
        shots = len(events(lines, "shot", f"Gun_{gun}_0"))
        expect(f"{name} shots", shots, 1 if live else 0)
        # The AK's bolt is held at safe, so its hint stays; every other gun's bolt was worked.
        expect(f"{name} bolt hint after the load", v[2], gun == "1")
        expect(f"{name} reload", [len(events(lines, "reloadStart")), len(events(lines, "reloadFinish"))], [1, 1])
        if gun == "3":
            expect(f"{name} read-out after the load", v[3], "Magazine  4 / 5     Chamber  round")
            expect(f"{name} read-out after the reload", v[6], "Magazine  5 / 5     Chamber  spent case")
        if gun == "4":
            expect(f"{name} read-out after the load", v[3], "Tube  5 / 6     Chamber  round")
            expect(f"{name} read-out after the reload", v[6], "Tube  6 / 6     Chamber  spent case")
        if gun == "0":
            expect(f"{name} read-out after the reload", v[6], "Magazine  15 / 15     Chamber  round")

def reload_frames(name):
    lines = trace(name)
    modes = [l for l in lines if l["event"] == "gunMode"]
    start = next(l["frame"] for l in modes if l["mode"] == "RELOADING")
    end = next(l["frame"] for l in modes if l["mode"] == "NONE" and l["frame"] > start)
    return end - start, probes(lines)

normal = reload_frames("journey-3-a")[0]
for name, per_frame in (("slowmo", 1), ("slowmo-60", 2)):
    slow, v = reload_frames(name)
    expect(f"{name} slider and time scale, inspect at full speed, simulation slow again", v, [0.25, 0.25, 1.0, 0.25])
    ratio = slow / (normal * per_frame)
    if not 3.5 <= ratio <= 4.5:
        sys.exit(f"{name}: a reload took {slow} frames at a quarter speed against {normal * per_frame} at full speed")

back = trace("return")
v = probes(back)
expect("return scenes", [l["scene"] for l in events(back, "sceneLoaded")], ["SelectionScene", "Gun Activity", "SelectionScene"])
expect("return mode", v[1], "SIMULATION_MODE")
if max(abs(a - b) for a, b in zip(v[0], v[2])) > 1e-4:
    sys.exit(f"return: the camera was at {v[0]} and came back at {v[2]}")
if len(events(back, "shot")) != 1:
    sys.exit("return: the pistol did not fire once for one pull")
PY
echo "workshop_journeys: ok"
