#!/usr/bin/env bash
# Render check: draws scenes in a real window under Xvfb with Mesa's software renderer and
# fails on a blank or uniform frame. Shots marked "shadow" are drawn a second time with
# shadows turned off (through the preference store), and the check fails unless the first
# frame shows a shadow the second lacks (tools/png_stats.py --shadow-against).
#
# Each shot is "name scene frame [replay] [WxH] [shadow]": the replay's steps drive the
# scene, WxH sizes the window (1280x720 unless given). Bench replays not listed below are
# shot as well, at their screenshotFrame.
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
# Each run gets a data folder of its own whose preferences fix the quality switches, so that
# a player's own settings never reach the check.
prefs() { # folder shadows anti-aliasing
  mkdir -p "$1"
  printf '{\n "render.antiAliasing": {"int": %s},\n "render.shadows": {"int": %s}\n}\n' "$3" "$2" >"$1/preferences.json"
}
prefs "$out/.data-full" 1 1
prefs "$out/.data-noshadow" 0 1

r="$src/tests/scenarios/replays"
shots=(
  "sandbox sandbox 5"
  "ui-gallery ui-gallery 5"
  "ui-gallery-portrait ui-gallery 5 800x1280"
  "build-workshop-strip-portrait Gun_Activity 150 $r/build_workshop_strip.json 720x1280" # the finish strip open in the workshop
)
if grep -q '"bench"' "$src/data/scenes.json"; then
  shots+=(
    "bench-rest bench 30 shadow"                           # the gun on the table, at rest
    "bench-boltback bench 16 $r/bench_boltback.json"       # the bolt held back by a finger
    "bench-firing bench 58 $r/bench_firing.json"           # full auto: flash, sparks, smoke, brass in the air
    "bench-cases bench 150 $r/bench_cases.json shadow"     # after a burst, the spent cases lying about
    "bench-closeup bench 45 $r/bench_closeup.json shadow"  # pinched in to the receiver
    "bench-rearquarter bench 60 $r/bench_rearquarter.json shadow" # orbited round behind the stock
    "bench-portrait bench 30 800x1280 shadow"              # a phone held upright
  )
  for replay in "$r"/bench_*.json; do
    [ -e "$replay" ] || continue
    listed=0
    for shot in "${shots[@]}"; do [[ "$shot" == *" $replay"* ]] && listed=1; done
    [ "$listed" = 1 ] && continue
    frames="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get("screenshotFrame", 30))' "$replay")"
    shots+=("bench-$(basename "$replay" .json | sed 's/^bench_//') bench $frames $replay")
  done
fi
# Each catalogue gun's own bench scene ("bench_<id>"), from the side and, orbited round behind
# the stock, from the rear quarter.
for scene in $(python3 -c 'import json,sys; print(" ".join(n for n in json.load(open(sys.argv[1]))["scenes"] if n.startswith("bench_")))' "$src/data/scenes.json"); do
  shots+=("$scene $scene 10" "$scene-rearquarter $scene 60 $r/bench_rearquarter.json shadow")
done

shoot() { # data-folder file scene frame replay window
  local args=(--data "$src/data" --scene "$3" --screenshot "$2" --frame "$4") screen="1280x720"
  [ -n "$5" ] && args+=(--replay "$5")
  if [ -n "$6" ]; then
    args+=(--window "$6")
    local w="${6%x*}" h="${6#*x}"
    screen="$((w > 1280 ? w : 1280))x$((h > 720 ? h : 720))" # the virtual screen holds the window
  fi
  BOLTWORKS_DATA_DIR="$1" LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 ${screen}x24" "$bin" "${args[@]}" 2>/dev/null
}

for shot in "${shots[@]}"; do
  read -r name scene frame extra <<<"$shot"
  [ "$scene" = Gun_Activity ] && scene="Gun Activity" # a scene name with a blank, written with "_" in the list
  replay="" window="" shadow=""
  for word in $extra; do
    if [[ "$word" =~ ^[0-9]+x[0-9]+$ ]]; then window="$word"
    elif [ "$word" = shadow ]; then shadow=1
    else replay="$word"; fi
  done
  shoot "$out/.data-full" "$out/$name.png" "$scene" "$frame" "$replay" "$window"
  if [ -n "$shadow" ]; then
    shoot "$out/.data-noshadow" "$out/$name-noshadow.png" "$scene" "$frame" "$replay" "$window"
    python3 "$src/tools/png_stats.py" "$out/$name.png" --shadow-against "$out/$name-noshadow.png"
  else
    python3 "$src/tools/png_stats.py" "$out/$name.png"
  fi
done
bash "$src/tests/scenarios/shots/shell.sh" "$bin" "$src" "$out" # the shell screens, landscape and portrait
bash "$src/tests/scenarios/shots/slots.sh" "$bin" "$src" "$out" # the build slots panel with three previews
bash "$src/tests/scenarios/shots/range.sh" "$bin" "$src" "$out" # the shooting range, landscape and portrait
bash "$src/tests/scenarios/shots/workshop.sh" "$bin" "$src" "$out" # the workshop's modes, x-ray, tour and hints
bash "$src/tests/scenarios/shots/build.sh" "$bin" "$src" "$out" # the build mode, landscape and portrait
echo "render_check: ok ($out)"
