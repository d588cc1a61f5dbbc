#!/usr/bin/env bash
# The workshop's shots for the render check: each mode with the sniper and the shotgun, the
# x-ray view with the AK mid-burst in slow motion, the automatic inspection in
# flight, and the first-use hint over the bolt (in the simulate shots of a fresh install), in
# landscape (1280x720) and portrait (800x1280). A shot fails on a blank or uniform frame, and
# when a probe of its replay (the panel shown, the button selected) reads false.
#   workshop.sh BIN SRC OUT    (render_check.sh calls it with its own output folder)
set -euo pipefail
bin="$1"
src="$2"
out="$3"
r="$src/tests/scenarios/replays"
shots=( # name gun replay window
  "simulate-SR 3 workshop_simulate 1280x720"
  "simulate-SG 4 workshop_simulate 1280x720"
  "inspect-SR 3 workshop_inspect 1280x720"
  "inspect-SG 4 workshop_inspect 1280x720"
  "build-SR 3 workshop_build 1280x720"
  "build-SG 4 workshop_build 1280x720"
  "xray-midshot 1 workshop_xray 1280x720"
  "tour-SG 4 workshop_tour 1280x720"
  "simulate-SR 3 workshop_simulate 800x1280"
  "inspect-SG 4 workshop_inspect 800x1280"
  "build-SG 4 workshop_build 800x1280"
  "xray-midshot 1 workshop_xray 800x1280"
)
for shot in "${shots[@]}"; do
  read -r name gun replay window <<<"$shot"
  w="${window%x*}" h="${window#*x}"
  screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  file="$out/workshop-$name-$window.png"
  data="$out/.workshop-data/$name-$window"
  rm -rf "$data" && mkdir -p "$data"
  printf '{\n "selected_gun": {"string": "%s"}\n}\n' "$gun" >"$data/preferences.json"
  frame="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["screenshotFrame"])' "$r/$replay.json")"
  BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" --data "$src/data" --scene "Gun Activity" --window "$window" \
    --replay "$r/$replay.json" --trace "$data/trace.jsonl" --screenshot "$file" --frame "$frame" >/dev/null 2>&1 ||
    { echo "workshop shot $name ($window): the run failed"; exit 1; }
  python3 "$src/tools/png_stats.py" "$file"
  python3 - "$data/trace.jsonl" "$name ($window)" <<'PY'
import json, sys
probes = [json.loads(l) for l in open(sys.argv[1]) if '"event":"probe"' in l]
bad = [p for p in probes if p.get("value") is not True]
if not probes or bad:
    sys.exit(f"workshop shot {sys.argv[2]}: not on screen as meant: {bad or 'no probes'}")
PY
done
echo "workshop shots: ok"
