#!/usr/bin/env bash
# --check-data passes on the shipped data; in a copy with one fault in every kind of designer
# data it names file, object path and field of each, never crashes, and exits 1. A headless run
# of the shipped scene exits 0.
set -euo pipefail
bin="$1"
src="$2"

"$bin" --check-data --data "$src/data"
"$bin" --headless --data "$src/data" --scene sandbox --frames 60

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$src/data" "$work/data"
d="$work/data"

# Scenes and templates: unknown names, a bad reference, a wrong type, a number beyond a double,
# text after a NUL byte, and a scene file the list leaves out.
cat > "$d/scenes/sandbox.json" <<'JSON'
{ "objects": [
  { "name": "Gun", "keepAcrossLoads": 1, "components": [
      { "type": "NoSuchComponent" },
      { "type": "AutoRot", "fields": { "rotationSpeed": 3 } },
      { "type": "LookAtConstraint", "fields": { "target": "Gun/Missing" } } ] } ] }
JSON
printf '{"objects": [\n  {"name": "A", "position": [1e400, 0, 0]}]}\n' > "$d/scenes/move_handle.json"
printf '{"object": {"name": "Spinner"}}\0junk' > "$d/templates/Spinner.json"
echo '{"objects": []}' > "$d/scenes/extra.json"
# Clips and controllers.
echo '{"lenght": 1}' > "$d/clips/CarbineRecoil.json"
sed -i 's/"alpha"/"alphaa"/' "$d/clips/PanelHidden.json"
sed -i 's/"Bool"/"Number"/' "$d/animators/ShowHidePanel.json"
# Materials, atlases, textures, meshes, fonts, sounds.
sed -i 's/"_Roughness": 0.35/"_Roughness": 1e39/' "$d/materials/Steel.json"
sed -i 's/\[192, 0, 64, 64\]/[224, 0, 64, 64]/' "$d/textures/UiGallery.atlas.json"
echo 'not a png' > "$d/textures/Snow.png"
mkdir -p "$d/meshes"
echo '{"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "missing.bin"}]}' > "$d/meshes/Broken.gltf"
echo 'not a font' > "$d/fonts/DejaVuSans-Bold.ttf"
echo 'not a sound' > "$d/sounds/mag_in.wav"
# Catalogue and stages: template names, a number too large for a float, a NUL byte.
sed -i 's/"Gun_P9"/"Gun_Nope"/' "$d/catalogue.json"
sed -i 's/"Gun_AK"/"Gun_Later"/' "$d/catalogue.json"
sed -i '0,/"_pointsNeededToCompleteLevel": 60/s//"_pointsNeededToCompleteLevel": 1e39/' "$d/stages/levels_0.json"
sed -i '0,/"TM_Moving"/s//"TM_Nope"/' "$d/stages/levels_1.json"
sed -i '0,/"_reward": 150/s//"_reward": 18446744073709551615/' "$d/stages/levels_3.json"
nul_line=$(( $(wc -l < "$d/stages/levels_2.json") + 1 ))
printf '\0{}' >> "$d/stages/levels_2.json"
# Customisation: an item slot without its button, a part slot showing two items at start.
sed -i '/"Gun_SR\/Builders\/Mount:GoTypePartBuilder", "_buttonPrefab"/d' "$d/templates/Gun_SR.json"
sed -i 's/{ "name": "Pistol grip", "active": false,/{ "name": "Pistol grip",/' "$d/templates/Gun_SG.json"
# The expected-missing list names a template still to come, one that exists and one that
# nothing names; a file of no known kind.
echo '{"templates": ["Gun_Later", "Spinner", "Gun_Nobody"]}' > "$d/expected-missing.json"
echo 'a,b' > "$d/notes.csv"

set +e
out="$("$bin" --check-data --data "$d")"
rc=$?
set -e
echo "$out"
[ "$rc" -eq 1 ] || { echo "expected exit 1, got $rc"; exit 1; }

missing=0
expect() { grep -qxF -- "$1" <<<"$out" || { echo "missing line: $1"; missing=1; }; }
expect_start() { grep -qF -- "$1" <<<"$out" || { echo "missing text: $1"; missing=1; }; }
f="$d/scenes/sandbox.json"
expect "$f: Gun: components[0]: unknown component type \"NoSuchComponent\""
expect "$f: Gun: AutoRot.rotationSpeed: unknown field"
expect "$f: Gun: LookAtConstraint.target: no object at \"Gun/Missing\""
expect "$f: Gun: keepAcrossLoads: expected true or false, got a whole number"
expect "$d/scenes/move_handle.json: line 2, column 30: the number 1e400 is too large"
expect "$d/templates/Spinner.json: line 1, column 32: a NUL byte (JSON text cannot hold one)"
expect "warning: $d/scenes/extra.json: not listed in $d/scenes.json, so the game cannot load it"
expect "$d/clips/CarbineRecoil.json: lenght: is not a clip field"
expect "$d/clips/PanelHidden.json: curves[0].property: CanvasGroup has no property \"alphaa\" that clips can animate"
expect "$d/animators/ShowHidePanel.json: parameters[0].type: \"Number\" is not one of \"Float\", \"Int\", \"Bool\", \"Trigger\""
expect "$d/materials/Steel.json: properties._Roughness: value 1e+39 is out of range for a float"
expect "$d/textures/UiGallery.atlas.json: sprites[3]: rect lies outside the 256 x 128 texture"
expect_start "$d/textures/Snow.png: cannot read image: "
expect_start "$d/meshes/Broken.gltf: "
expect "$d/fonts/DejaVuSans-Bold.ttf: not a readable font file"
expect_start "$d/sounds/mag_in.wav: cannot be read as a WAV or Ogg sound"
expect "$d/catalogue.json: _gunDetailsList[0]: _gunPrefab: unknown template \"Gun_Nope\""
expect "warning: $d/catalogue.json: _gunDetailsList[1]: _gunPrefab: template \"Gun_Later\" does not exist yet (listed in expected-missing.json)"
expect "$d/stages/levels_0.json: _levels[0]: _pointsNeededToCompleteLevel: expected a number within a float's range, got number 1e+39"
expect "$d/stages/levels_1.json: _levels[1]: _mEnvironmentSetup._targetManagerPref: unknown template \"TM_Nope\""
expect "$d/stages/levels_3.json: _levels[0]: _reward: expected a whole number, got number 18446744073709551615"
expect "$d/stages/levels_2.json: line $nul_line, column 1: a NUL byte (JSON text cannot hold one)"
expect "$d/templates/Gun_SR.json: Gun_SR: GunBuilder.allPartBuilds[1]: Gun_SR/Builders/Mount has no entry in _buttonAndPartBuilders: the build panel cannot show it"
expect "$d/templates/Gun_SG.json: Gun_SG/Builders/Stock: GoTypePartBuilder._buildItemGoTypes: exactly one item's part object must be shown in the template, 2 are"
expect "warning: $d/expected-missing.json: templates: template \"Spinner\" exists now: take it off the list"
expect "warning: $d/expected-missing.json: templates: nothing names \"Gun_Nobody\": take it off the list"
expect "warning: $d/notes.csv: no check reads this file: it is not a kind of designer data"
[ "$missing" -eq 0 ] || exit 1
echo "check_data: ok"
