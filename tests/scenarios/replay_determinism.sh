#!/usr/bin/env bash
# The same replay gives the same trace, byte for byte; probes land in the trace, and the set,
# time-scale and relative-move steps take effect.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# play SCENE NAME: plays tests/scenarios/replays/NAME.json twice, compares the traces and
# leaves the first in $work/NAME.jsonl.
play() {
  for run in 1 2; do
    "$bin" --headless --data "$src/data" --scene "$1" \
      --replay "$src/tests/scenarios/replays/$2.json" --trace "$work/$2-$run.jsonl"
  done
  cmp "$work/$2-1.jsonl" "$work/$2-2.jsonl"
  mv "$work/$2-1.jsonl" "$work/$2.jsonl"
  cat "$work/$2.jsonl"
  if grep -q '"error"' "$work/$2.jsonl"; then echo "$2: a probe could not be read"; exit 1; fi
}

play sandbox sandbox
t="$work/sandbox.jsonl"
[ "$(grep -c '"event":"probe"' "$t")" -eq 5 ]
grep -qF '"object":"Turntable/Right","component":"AutoRot","property":"rotationDirection","value":[0.0,-0.4,0.0]' "$t"
# The set step reached the component, and half time scale made 0.5 s of waiting take 30 frames.
grep -qF '{"frame":68,"event":"probe","object":"Turntable/Left","component":"AutoRot","property":"rotationDirection","value":[0.0,2.0,0.0]}' "$t"

# A field of a gun part set by the script, and the bolt pulled back by a move relative to its handle.
play bench magazine
t="$work/magazine.jsonl"
grep -qF '"component":"Magazine","property":"maxBullets","value":5}' "$t"
grep -qF '"component":"BoltCarrier","property":"loaded","value":true}' "$t"
echo "replay_determinism: ok"
