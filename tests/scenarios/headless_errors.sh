#!/usr/bin/env bash
# Broken input to a headless run: the run exits 1, names the file, and never claims to have
# run frames.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# expect_failure NAME ARGS...: the run exits 1 (not 0, not a crash); its output goes to $work/NAME.out.
expect_failure() {
  local name="$1"
  shift
  set +e
  "$bin" "$@" >"$work/$name.out" 2>&1
  local rc=$?
  set -e
  cat "$work/$name.out"
  [ "$rc" -eq 1 ] || { echo "$name: expected exit 1, got $rc"; exit 1; }
  ! grep -q "ran [0-9]* frame" "$work/$name.out" || { echo "$name: claims to have run"; exit 1; }
}

cp -r "$src/data" "$work/data"
printf '{ "objects": [' > "$work/data/scenes/sandbox.json"
expect_failure scene --headless --data "$work/data" --scene sandbox --frames 3
grep -qF "$work/data/scenes/sandbox.json: line 1, column 15: not valid JSON" "$work/scene.out"
grep -qF 'scene "sandbox" failed to load' "$work/scene.out"

printf '{"steps": [{"wait": 1e400}]}' > "$work/overflow.json"
expect_failure overflow --headless --data "$src/data" --scene sandbox --replay "$work/overflow.json"
grep -qxF "$work/overflow.json: line 1, column 21: the number 1e400 is too large" "$work/overflow.out"

# A missing object is found before the first frame; the trace gets nothing.
printf '{"steps": [{"wait": 1}, {"down": "Turntable/Nope"}]}' > "$work/missing.json"
expect_failure missing --headless --data "$src/data" --scene sandbox --replay "$work/missing.json" \
  --trace "$work/missing.jsonl"
grep -qxF "$work/missing.json: steps[1].down: no object \"Turntable/Nope\"" "$work/missing.out"
[ ! -s "$work/missing.jsonl" ] || { echo "missing: the trace is not empty"; exit 1; }

echo "headless_errors: ok"
