#!/usr/bin/env bash
# The shell's shots for the render check: the main menu, its settings panel, the gun
# selection on an unlocked and on a locked gun, the buy confirmation, the daily-reward panel
# and the loading bar, each in a landscape (1280x720) and a portrait (800x1280) window, every
# one from a fresh install. A shot fails on a blank or uniform frame, and when a probe of its
# replay (the state the shot is meant to show: the panel open, the button shown) reads false.
#   shell.sh BIN SRC OUT    (render_check.sh calls it with its own output folder)
set -euo pipefail
bin="$1"
src="$2"
out="$3"
r="$src/tests/scenarios/replays"
shots=(
  "main Main 30 -"
  "settings Main 30 $r/shell_settings.json"
  "loading Main 22 $r/shell_loading.json"
  "daily-reward SelectionScene 30 $r/shell_reward.json"
  "selection-unlocked SelectionScene 40 $r/shell_unlocked.json"
  "selection-locked SelectionScene 50 $r/shell_locked.json"
  "buy-confirmation SelectionScene 60 $r/shell_buy.json"
)
for window in 1280x720 800x1280; do
  w="${window%x*}" h="${window#*x}"
  screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  for shot in "${shots[@]}"; do
    read -r name scene frame replay <<<"$shot"
    file="$out/shell-$name-$window.png"
    data="$out/.shell-data/$name-$window"
    rm -rf "$data" && mkdir -p "$data"
    args=(--data "$src/data" --scene "$scene" --screenshot "$file" --frame "$frame" --window "$window")
    [ "$replay" != - ] && args+=(--replay "$replay" --trace "$data/trace.jsonl")
    BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 \
      xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" "${args[@]}" >/dev/null 2>&1 ||
      { echo "shell shot $name ($window): the run failed"; exit 1; }
    python3 "$src/tools/png_stats.py" "$file"
    if [ "$replay" != - ]; then
      python3 - "$data/trace.jsonl" "$name ($window)" <<'PY'
import json, sys
probes = [json.loads(l) for l in open(sys.argv[1]) if '"event":"probe"' in l]
bad = [p for p in probes if p.get("value") is not True]
if bad:
    sys.exit(f"shell shot {sys.argv[2]}: not on screen as meant: {bad}")
PY
    fi
  done
done
echo "shell shots: ok"
