#!/usr/bin/env bash
# A scene that fails to load ends a windowed run with exit 1, as it does a headless one.
set -euo pipefail
bin="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$src/data" "$work/data"
printf '{ "objects": [' > "$work/data/scenes/sandbox.json"
set +e
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" --data "$work/data" --scene sandbox --frames 3 >"$work/out" 2>&1
rc=$?
set -e
grep -v '^ALSA lib\|^AL lib' "$work/out" || true
[ "$rc" -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }
grep -qF 'scene "sandbox" failed to load' "$work/out"
echo "render_load_failure: ok"
