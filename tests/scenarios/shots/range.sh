#!/usr/bin/env bash
# The shooting range's shots for the render check, each in a landscape (1280x720) and a portrait
# (800x1280) window from a fresh install: a stage starting with its help, the sniper looking
# through its scope (the round sight picture shown), the shotgun aimed down its sights at an
# armoured target it has hit (its health bar up, a hole in the berm), the pause panel, a won and
# a lost game-over panel, and the level chooser. A shot fails on a blank or uniform frame, and
# when a probe of its replay (the state the shot is meant to show) reads false.
#   range.sh BIN SRC OUT    (render_check.sh calls it with its own output folder)
set -euo pipefail
bin="$1"
src="$2"
out="$3"
r="$src/tests/scenarios/replays"
shots=( # name scene replay preferences
  'start ShootingRange range_shot_start {"selected_gun":{"string":"3"}}'
  'scope ShootingRange range_shot_scope {"selected_gun":{"string":"3"}}'
  'aim-hit ShootingRange range_shot_aim {"selected_gun":{"string":"4"},"Lvl_4":{"int":2}}'
  'pause ShootingRange range_shot_pause {"selected_gun":{"string":"3"}}'
  'won ShootingRange range_shot_won {"selected_gun":{"string":"4"}}'
  'lost ShootingRange range_shot_lost {"selected_gun":{"string":"3"}}'
  'chooser 1_LevelChooser range_shot_chooser {"lastLevelGroup":{"int":0}}'
)
for window in 1280x720 800x1280; do
  w="${window%x*}" h="${window#*x}"
  screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  for shot in "${shots[@]}"; do
    read -r name scene replay prefs <<<"$shot"
    scene="${scene//_/ }"
    file="$out/range-$name-$window.png"
    data="$out/.range-data/$name-$window"
    rm -rf "$data" && mkdir -p "$data"
    printf '%s\n' "$prefs" >"$data/preferences.json"
    frame="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["screenshotFrame"])' "$r/$replay.json")"
    BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 \
      xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" --data "$src/data" --scene "$scene" --screenshot "$file" \
      --frame "$frame" --window "$window" --replay "$r/$replay.json" --trace "$data/trace.jsonl" >/dev/null 2>&1 ||
      { echo "range shot $name ($window): the run failed"; exit 1; }
    python3 "$src/tools/png_stats.py" "$file"
    python3 - "$data/trace.jsonl" "$name ($window)" <<'PY'
import json, sys
probes = [json.loads(l) for l in open(sys.argv[1]) if '"event":"probe"' in l]
bad = [p for p in probes if p.get("value") is not True]
if not probes or bad:
    sys.exit(f"range shot {sys.argv[2]}: not on screen as meant: {bad or 'no probe ran'}")
PY
  done
done
echo "range shots: ok"
