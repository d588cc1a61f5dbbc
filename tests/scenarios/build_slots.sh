#!/usr/bin/env bash
# The build slots replayed on their bench ("slots_bench", the sniper) from a fresh install, each
# run played twice to the same trace and chained over one persistent-data folder:
#   1. a locked slot's unlock video is skipped: the slot stays locked;
#   2. the video is finished: slot 2 unlocks; the gun is repainted, named and saved into slot 2
#      (the rate question comes), repainted again, and slot 2 is loaded back: the gun matches it;
#   3. a restart shows the same gun and the same preview; slot 2's name is deleted;
#   4. another restart: the name stays deleted, the stored build stays.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
replays="$src/tests/scenarios/replays"

# play NAME ADS: plays NAME.json twice into copies of the data folder as it is now, with
# BOLTWORKS_ADS set to ADS, compares the traces, keeps the first run's folder and trace.
play() {
  for run in 1 2; do
    rm -rf "$work/data-$run"
    mkdir -p "$work/data"
    cp -r "$work/data" "$work/data-$run"
    BOLTWORKS_ADS="$2" BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$work/data-$run" "$bin" --headless --data "$src/data" \
      --scene slots_bench --replay "$replays/$1.json" --trace "$work/$1-$run.jsonl" >"$work/$1-$run.log" 2>&1 ||
      { echo "$1: the replay failed"; tail -5 "$work/$1-$run.log"; exit 1; }
  done
  cmp "$work/$1-1.jsonl" "$work/$1-2.jsonl"
  rm -rf "$work/data"
  mv "$work/data-1" "$work/data"
  mv "$work/$1-1.jsonl" "$work/$1.jsonl"
}

play slots_unlock_skipped "rewardedVideo=skip"
play slots_save_and_load "rewardedVideo=finish"
play slots_after_restart "rewardedVideo=finish"
play slots_after_delete "rewardedVideo=finish"

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]

def trace(name):
    with open(f"{work}/{name}.jsonl") as f:
        return [json.loads(line) for line in f]

def probes(name):
    return [l.get("value", l.get("error")) for l in trace(name) if l["event"] == "probe"]

def expect(what, got, want):
    if got != want:
        sys.exit(f"{what}: expected {want!r}, got {got!r}")

expect("slots_unlock_skipped", probes("slots_unlock_skipped"), [
    "Gun_3_0", ["Gun_3_0", "Gun_3_1", "Gun_3_2"], [True, False, False], "UnLock", False,
    "Unlock slot", True, "UnLock"])

v = probes("slots_save_and_load")
saved, changed, default = v[0], v[11], v[10][0]
if not saved or changed == saved or default == saved:
    sys.exit(f"slots_save_and_load: the repaints did not change the gun: {saved!r}, {changed!r}, {default!r}")
expect("slots_save_and_load", v, [
    saved, True, False, "Load", False, True, "Enjoying the game?",
    "Gun_3_2", "Scoped red", True, [default, "", saved],
    changed, [default, "", saved],
    "Gun_3_2", saved])
loads = [l for l in trace("slots_save_and_load") if l["event"] == "analytics" and l["name"] == "LoadBuildBtnClick"]
expect("slots_save_and_load analytics", [l["data"] for l in loads], [{"GunId": "3"}])

expect("slots_after_restart", probes("slots_after_restart"), [
    "Gun_3_2", saved, [default, "", saved], "Scoped red", False, "", False, False])
expect("slots_after_delete", probes("slots_after_delete"), ["Gun_3_2", saved, "", False, False])
PY
echo "build_slots: ok"
