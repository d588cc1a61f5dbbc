#!/usr/bin/env bash
# Render check: draws scenes in a real window under Xvfb with Mesa's software renderer and
# fails on a blank or uniform frame. Each shot is "scene frame [replay] [WxH]" (WxH: the
# window's size, 1280x720 unless given).
set -euo pipefail
bin="$1"
src="$2"
# BOLTWORKS_RENDER_OUT keeps the screenshots; otherwise they go to a temporary folder.
if [ -n "${BOLTWORKS_RENDER_OUT:-}" ]; then
  out="$BOLTWORKS_RENDER_OUT"
  mkdir -p "$out"
else
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
fi
shots=(
  "sandbox 5"
  "ui-gallery 5"
  "ui-gallery 5 800x1280"
)
if grep -q '"bench"' "$src/data/scenes.json"; then
  shots+=("bench 10")
  for r in "$src"/tests/scenarios/replays/bench_*.json; do
    [ -e "$r" ] || continue
    frames="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("screenshotFrame", 30))' "$r")"
    shots+=("bench $frames $r")
  done
fi
for shot in "${shots[@]}"; do
  read -r scene frame extra <<<"$shot"
  replay="" window=""
  for word in $extra; do
    if [[ "$word" =~ ^[0-9]+x[0-9]+$ ]]; then window="$word"; else replay="$word"; fi
  done
  name="$scene-$frame${replay:+-$(basename "$replay" .json)}${window:+-$window}"
  args=(--data "$src/data" --scene "$scene" --screenshot "$out/$name.png" --frame "$frame")
  [ -n "$replay" ] && args+=(--replay "$replay")
  screen="1280x720"
  if [ -n "$window" ]; then
    args+=(--window "$window")
    w="${window%x*}" h="${window#*x}"
    screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  fi
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" "${args[@]}" 2>/dev/null
  python3 "$src/tools/png_stats.py" "$out/$name.png"
done
bash "$src/tests/scenarios/shots/shell.sh" "$bin" "$src" "$out" # the shell screens, landscape and portrait
echo "render_check: ok ($out)"
