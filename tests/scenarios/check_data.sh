#!/usr/bin/env bash
# --check-data passes on the shipped data and names file, object path and field of each
# problem in a broken copy; a headless run of the shipped scene exits 0.
set -euo pipefail
bin="$1"
src="$2"

"$bin" --check-data --data "$src/data"
"$bin" --headless --data "$src/data" --scene sandbox --frames 60

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$src/data" "$work/data"
cat > "$work/data/scenes/sandbox.json" <<'JSON'
{ "objects": [
  { "name": "Gun", "components": [
      { "type": "NoSuchComponent" },
      { "type": "AutoRot", "fields": { "rotationSpeed": 3 } },
      { "type": "LookAtConstraint", "fields": { "target": "Gun/Missing" } } ] } ] }
JSON
set +e
out="$("$bin" --check-data --data "$work/data")"
rc=$?
set -e
echo "$out"
[ "$rc" -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
f="$work/data/scenes/sandbox.json"
grep -qxF "$f: Gun: components[0]: unknown component type \"NoSuchComponent\"" <<<"$out"
grep -qxF "$f: Gun: AutoRot.rotationSpeed: unknown field" <<<"$out"
grep -qxF "$f: Gun: LookAtConstraint.target: no object at \"Gun/Missing\"" <<<"$out"
echo "check_data: ok"
