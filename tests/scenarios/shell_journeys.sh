#!/usr/bin/env bash
# The shell's journeys replayed on the shipped scenes from a fresh install, each played twice
# to the same trace: the main menu (quit prompt, quit panel, settings, info, play and the
# daily reward), swiping to the locked AK, buying it with the confirmation and playing it into
# "Gun Activity", and a restart after that purchase (no second reward, the AK still bought,
# too few coins for the next).
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
replays="$src/tests/scenarios/replays"

# play NAME SCENE DATA: plays NAME.json twice into copies of the data folder DATA as it is
# now, compares the traces, keeps the first run's folder as DATA and its trace as NAME.jsonl.
play() {
  for run in 1 2; do
    rm -rf "$work/$3-$run"
    mkdir -p "$work/$3"
    cp -r "$work/$3" "$work/$3-$run"
    BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$work/$3-$run" "$bin" --headless --data "$src/data" --scene "$2" \
      --replay "$replays/$1.json" --trace "$work/$1-$run.jsonl" >/dev/null 2>&1 ||
      { echo "$1: the replay failed"; exit 1; }
  done
  cmp "$work/$1-1.jsonl" "$work/$1-2.jsonl"
  rm -rf "$work/$3"
  mv "$work/$3-1" "$work/$3"
  mv "$work/$1-1.jsonl" "$work/$1.jsonl"
}

play shell_menu Main menu
play shell_buy_and_play SelectionScene buyer
play shell_after_restart SelectionScene buyer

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

def check_loading(name, lines, scene):
    steps = [l for l in lines if l["event"] == "loading" and l["scene"] == scene]
    if not steps:
        sys.exit(f"{name}: no load of {scene}")
    last = 0.0
    for s in steps:
        if s["real"] < 0.9 - 1e-6 and s["shown"] > s["real"] + 1e-6:  # 0.9 as a float reads 0.8999999761
            sys.exit(f"{name}: frame {s['frame']}: the bar ({s['shown']}) ran ahead of the load ({s['real']})")
        if s["shown"] + 1e-6 < last:
            sys.exit(f"{name}: frame {s['frame']}: the bar went back")
        last = s["shown"]
    loaded = [l for l in lines if l["event"] == "sceneLoaded"]
    expect(name + " loaded scenes", [l["scene"] for l in loaded], [scene])

menu = trace("shell_menu")
values = probes(menu)
reward = values[-1] - 1500
if reward not in (500, 750, 1000):
    sys.exit(f"shell_menu: a daily reward of {reward}")
expect("shell_menu", values, [1500, "Quit", True, False, True, False, True, False, True, True, False, False,
                              True, False, 1500 + reward])
check_loading("shell_menu", menu, "SelectionScene")

buy = trace("shell_buy_and_play")
values = probes(buy)
reward = values[0]
coins = 1500 + reward
expect("shell_buy_and_play", values, [
    reward, coins, "0", True,
    1, "1", True, False,
    "Locked?", "Do you want to Buy  <color=#00ffffff>AK</color> for  <color=#ffff00ff>2000</color> coins?",
    False, coins - 2000, True,
    coins - 2000])
expect("shell_buy_and_play analytics", [(l["name"], l["data"]) for l in buy if l["event"] == "analytics"],
       [("UserSelectGun", {"GunId": "1"})])
check_loading("shell_buy_and_play", buy, "Gun Activity")
expect("shell_buy_and_play workshop gun", [l["name"] for l in buy if l["event"] == "workshopGun"], ["Gun_1_0"])

again = trace("shell_after_restart")
expect("shell_after_restart", probes(again), [False, coins - 2000, "1", True, "2", False, coins - 2000, True])
PY
echo "shell_journeys: ok"
