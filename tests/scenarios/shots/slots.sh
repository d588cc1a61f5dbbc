#!/usr/bin/env bash
# The build slots' shots for the render check: three slots of the sniper saved with three
# different looks (red camouflage with the scope, green with the iron sights, blue with the
# scope) on the slots bench, then the slots panel shot with their previews, in a landscape
# (1280x720) and a portrait (800x1280) window. A shot fails on a blank or uniform frame, and
# when the previews are not three different builds at the shot.
#   slots.sh BIN SRC OUT    (render_check.sh calls it with its own output folder)
set -euo pipefail
bin="$1"
src="$2"
out="$3"
r="$src/tests/scenarios/replays"
data="$out/.slots-data"
rm -rf "$data" && mkdir -p "$data"
BOLTWORKS_ADS="rewardedVideo=finish" BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" "$bin" --headless --data "$src/data" \
  --scene slots_bench --replay "$r/slots_shot_setup.json" >/dev/null 2>&1 ||
  { echo "slots shot: saving the three builds failed"; exit 1; }
for window in 1280x720 800x1280; do
  w="${window%x*}" h="${window#*x}"
  screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  file="$out/slots-$window.png"
  rm -f "$data/trace.jsonl"
  BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" \
    --data "$src/data" --scene slots_bench --screenshot "$file" --frame 30 --window "$window" \
    --replay "$r/slots_shot.json" --trace "$data/trace.jsonl" >/dev/null 2>&1 ||
    { echo "slots shot ($window): the run failed"; exit 1; }
  python3 "$src/tools/png_stats.py" "$file"
  python3 - "$data/trace.jsonl" "$window" <<'PY'
import json, sys
looks = [json.loads(l)["value"] for l in open(sys.argv[1]) if '"event":"probe"' in l]
if len(looks) != 1 or len(set(looks[0])) != 3 or "" in looks[0]:
    sys.exit(f"slots shot ({sys.argv[2]}): the previews are not three different builds: {looks}")
PY
done
echo "slots shots: ok"
