// ClipLoader: reads animation clips from their JSON form (data/clips/*.json).
//
// A clip file (documented in docs/data-format.md, "Animation clips"); its name is the file's
// name without ".json":
//   {
//     "length": 0.5,                      seconds; optional, the last key or event time otherwise
//     "wrapMode": "Once",                 "Once" (default), "Loop" or "ClampForever"
//     "curves": [
//       { "path": "MagHandle", "property": "localPosition",
//         "keys": [[0, 0, -0.08, 0], [0.5, 0, 0, 0]] },
//       { "path": "", "property": "localEulerAngles.x",
//         "keys": [[0, 0], { "t": 0.1, "v": -4, "in": 0, "out": -20 }, [0.2, 0]] },
//       { "path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 0], [0.25, 1]] }
//     ],
//     "events": [ { "time": 0, "function": "ReadyToReload" } ]
//   }
// A key is [time, values...] (linear) or {"t", "v", "in", "out"} with optional tangents
// (value per second; a number, or one per channel). Keys are in strictly increasing time
// within the clip's length. Every error names the file and the field, e.g.
// "reload.json: curves[1].keys[2]: time 0.3 is not after the previous key (0.4)".
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/data/LoadReport.h"

namespace engine {

// `source` names the text in error messages (normally the file's path below data/); the
// clip is named after it.
// Returns nullptr and sets `error` when the text is not a valid clip.
std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& source, std::string& error);
// The same with the problem added to `report` (file `source`, the field, the message).
std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& source, LoadReport& report);
std::shared_ptr<AnimationClip> LoadClipFile(const std::filesystem::path& file, std::string& error);

// Parses a designer curve (an array of keys of one channel, as in a clip's "keys") from
// JSON text; for designer fields that hold a curve.
bool ParseCurve(std::string_view text, const std::string& source, Curve& out, std::string& error);
// The same from a parsed value; `error` names the key ("[1][0]: must be a number").
bool ReadCurve(const nlohmann::json& keys, Curve& out, std::string& error);

} // namespace engine
