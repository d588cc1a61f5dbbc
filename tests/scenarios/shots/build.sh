#!/usr/bin/env bash
# The build mode's shots for the render check, on the build benches from a fresh install, in a
# landscape (1280x720) and a portrait (800x1280) window: a part strip open with the brake
# previewed, the material explorer on the bought camo finish with a swatch panel open and
# the next pattern shown, and the sniper with iron sights and a bought, applied camo stock
# (a second gun with other parts and camouflage); and the explorer in the workshop itself, on the
# P9's camo finish just bought (the build mode's own screen around it). A shot fails on a blank or uniform frame, and when a probe of its
# replay does not read what the shot is meant to show.
#   build.sh BIN SRC OUT    (render_check.sh calls it with its own output folder)
set -euo pipefail
bin="$1"
src="$2"
out="$3"
r="$src/tests/scenarios/replays"
for window in 1280x720 800x1280; do
  w="${window%x*}" h="${window#*x}"
  screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  for shot in "strip build_bench" "explorer build_bench" "sr build_bench_SR" "activity_explorer Gun Activity"; do
    read -r name scene <<<"$shot"
    replay="$r/build_$name.json"
    frame="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["screenshotFrame"])' "$replay")"
    file="$out/build-$name-$window.png"
    data="$out/.build-data/$name-$window"
    rm -rf "$data" && mkdir -p "$data"
    BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 \
      xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" --data "$src/data" --scene "$scene" \
      --screenshot "$file" --frame "$frame" --window "$window" --replay "$replay" --trace "$data/trace.jsonl" \
      >/dev/null 2>&1 || { echo "build shot $name ($window): the run failed"; exit 1; }
    python3 "$src/tools/png_stats.py" "$file"
    python3 - "$data/trace.jsonl" "$name" "$window" <<'PY'
import json, sys
probes = [json.loads(l).get("value") for l in open(sys.argv[1]) if '"event":"probe"' in l]
want = {
    "strip": [True, "BenchGun/Muzzle/Brake", "BenchGun/Muzzle/Bare", True, True],
    "explorer": ["Do you want to Buy  <color=#00ffffff>Camo</color> for  <color=#ffff00ff>250</color> coins?",
                 True, "Camo", "Plain", 1, 1250],
    "sr": ["SR/Sight/Iron", False, "Camo", "Desert", 2, 1150],
    "activity_explorer": ["Do you want to Buy  <color=#00ffffff>Camo</color> for  <color=#ffff00ff>350</color> coins?",
                          "Camo", True, "Woodland", 2, 1150],
}[sys.argv[2]]
if probes != want:
    sys.exit(f"build shot {sys.argv[2]} ({sys.argv[3]}): not on screen as meant: {probes} != {want}")
PY
  done
done
echo "build shots: ok"
