#!/usr/bin/env bash
# Frame time of every scene in a window at 1280x720 on Mesa's software renderer with 4 render
# threads, each next to a run of the floor program (../shared/perf/floor: bare GL drawing the
# first bench), all under one virtual display so the ratios compare like with like.
#   bench/frame_times.sh [FRAMES] [SCENE...]    FRAMES per run (default 600); every scene by default
# RENDER_SCALE=S draws the 3D scene at a fixed scale (0.5..1); by default it is automatic, as a
# new player's is, and the scale each run settled at is shown.
# Needs the release build (scripts/play builds it, or cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-600}"
shift || true
game=build-release/app/boltworks
floor_src=../shared/perf/floor/floor.cpp
[ -x "$game" ] || { echo "frame_times: build the release preset first ($game is missing)" >&2; exit 1; }
[ -f "$floor_src" ] || { echo "frame_times: the floor program is not at $floor_src" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++20 "$floor_src" -o "$work/floor" $(pkg-config --cflags --libs sdl2 epoxy)
if [ $# -gt 0 ]; then scenes=("$@"); else
  mapfile -t scenes < <(python3 -c 'import json; print("\n".join(json.load(open("data/scenes.json"))["scenes"]))')
fi
printf '%s\n' "${scenes[@]}" > "$work/scenes"

cat > "$work/run.sh" <<'SH'
set -euo pipefail
work="$1" game="$2" frames="$3" scale="$4"
export LP_NUM_THREADS=4
while read -r scene; do
  f="$("$work/floor" "$frames" 1280x720 | grep -o 'median [0-9.]* ms, p99 [0-9.]* ms')"
  mkdir -p "$work/data"
  out="$(BOLTWORKS_DATA_DIR="$work/data" "$game" --scene "$scene" --bench-frames "$frames" --render-scale "$scale" 2>/dev/null | grep '^bench-frames')"
  rm -rf "$work/data"
  g="$(grep -o 'median [0-9.]* ms, p99 [0-9.]* ms' <<<"$out")"
  d="$(grep -o '[0-9]* draw calls, [0-9]* triangles' <<<"$out")"
  s="$(grep -o 'render scale [0-9.]*.*' <<<"$out")"
  m="$(grep -o 'peak resident memory [0-9.]* MiB' <<<"$out")"
  echo "$scene|$g|$f|$d|$s; $m"
done < "$work/scenes"
SH
printf '%-16s %10s %10s %10s %10s %7s  %s\n' scene median p99 floor floor-p99 ratio "last frame; scale; peak memory"
xvfb-run -a -s "-screen 0 1280x720x24" bash "$work/run.sh" "$work" "$game" "$frames" "${RENDER_SCALE:-0}" |
while IFS='|' read -r scene g f d s; do
  read -r _ gm _ _ gp _ <<<"${g//,/}"
  read -r _ fm _ _ fp _ <<<"${f//,/}"
  ratio=$(python3 -c "print(f'{$gm/$fm:.1f}')")
  printf '%-16s %8s ms %8s ms %8s ms %8s ms %6sx  %s; %s\n' "$scene" "$gm" "$gp" "$fm" "$fp" "$ratio" "$d" "$s"
done
