#!/usr/bin/env bash
# The same replay gives the same trace, byte for byte; probes land in the trace.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
  "$bin" --headless --data "$src/data" --scene sandbox \
    --replay "$src/tests/scenarios/replays/sandbox.json" --trace "$work/trace$run.jsonl"
done
cmp "$work/trace1.jsonl" "$work/trace2.jsonl"
cat "$work/trace1.jsonl"
[ "$(grep -c '"event":"probe"' "$work/trace1.jsonl")" -eq 3 ]
grep -qF '"property":"rotationDirection","value":[0.0,-0.4,0.0]' "$work/trace1.jsonl"
! grep -q '"error"' "$work/trace1.jsonl"
echo "replay_determinism: ok"
