#!/usr/bin/env bash
# A short soak: seeded random taps, drags, pinches, keys and scene jumps across every scene
# from a fresh install (app/Soak.cpp). It must not crash, fail a step or (under the sanitizers)
# report anything, and must reach every scene; outside the sanitizer build it must make at
# least 100 scene loads, with resident memory after the warm-up (every scene seen once, and
# at least 10 loads) within 5 % of its size at the end of the warm-up.
#   BOLTWORKS_SOAK_SECONDS (default 60) and BOLTWORKS_SOAK_SEED (default 1) change the run.
# A failing run's replay is kept beside the test as soak-failed-SEED.json: play it with
#   boltworks --headless --scene Main --replay soak-failed-SEED.json
set -euo pipefail
bin="$1"
src="$2"
seconds="${BOLTWORKS_SOAK_SECONDS:-60}"
seed="${BOLTWORKS_SOAK_SEED:-1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"

keep() {
  cp "$work/replay.json" "soak-failed-$seed.json" 2>/dev/null || true
  echo "soak: $1 (seed $seed; replay kept as $PWD/soak-failed-$seed.json)"
  exit 1
}

# Leaks at exit count as failures here (the sanitizer preset turns leak checks off for tests
# that drive a GPU driver; this run has none).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
BOLTWORKS_SEED=7 BOLTWORKS_DATA_DIR="$work/data" "$bin" --data "$src/data" --soak "$seconds" --seed "$seed" \
  --soak-replay "$work/replay.json" >"$work/out.txt" 2>"$work/err.txt" || {
  tail -20 "$work/err.txt"
  keep "the run failed"
}
summary="$(grep '^soak: {' "$work/out.txt" | sed 's/^soak: //')"
[ -n "$summary" ] || keep "no summary"
echo "soak: $summary"

sanitized=0
# clang links the sanitizer runtimes into the binary (gcc links shared ones): look for either.
if ldd "$bin" 2>/dev/null | grep -q -E 'libasan|libubsan' || grep -qa '__asan_init' "$bin"; then sanitized=1; fi
python3 - "$summary" "$src/data/scenes.json" "$sanitized" <<'PY' || keep "a check failed"
import json, sys
s = json.loads(sys.argv[1])
scenes = json.load(open(sys.argv[2]))["scenes"]
missing = [n for n in scenes if n not in s["loadsOf"]]
if missing:
    sys.exit(f"scenes never loaded: {missing}")
if sys.argv[3] == "0":
    # The sanitizers run the game several times slower; memory is judged outside them.
    if s["sceneLoads"] < 100:
        sys.exit(f"only {s['sceneLoads']} scene loads")
    warm, peak = s["rssAfterWarmUp"], s["rssMaxAfterWarmUp"]
    if warm <= 0:
        sys.exit("resident memory could not be read")
    growth = (peak - warm) / warm * 100
    print(f"soak: resident memory {warm / 2**20:.1f} MiB after the warm-up ({s['warmUpLoads']} loads), "
          f"at most {peak / 2**20:.1f} MiB in the {s['sceneLoads'] - s['warmUpLoads']} loads after ({growth:+.2f} %)")
    if growth > 5:
        sys.exit(f"resident memory grew {growth:.2f} % over {s['sceneLoads']} loads")
PY
echo "soak: ok"
