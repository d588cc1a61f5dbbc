#include "engine/host/Replay.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Properties.h"
#include "engine/host/Trace.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
using nlohmann::json;

bool ReadPoint(const json& v, glm::vec2& point, std::string& object) {
    if (v.is_string()) {
        object = v.get<std::string>();
        return !object.empty();
    }
    if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
        point = {v[0].get<float>(), v[1].get<float>()};
        return true;
    }
    return false;
}

// Parses `text` as exactly one JSON value. Every error the parser raises is reported against
// `file`, with the line and column where the parser knows them. The parser stops at a NUL byte
// as if the text ended there, so a NUL anywhere is refused too.
bool ParseJsonText(const std::string& text, const std::string& file, json& out, LoadReport& report) {
    try {
        out = json::parse(text);
    } catch (const json::exception& e) {
        std::string what = e.what();
        const auto tag = what.find("] "); // drop the library's "[json.exception.parse_error.101] "
        if (what.starts_with("[json.exception.") && tag != std::string::npos) what.erase(0, tag + 2);
        report.Add(file, "", "", "not valid JSON: " + what);
        return false;
    }
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        const auto lineStart = text.rfind('\n', nul);
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
        const auto column = lineStart == std::string::npos ? nul + 1 : nul - lineStart;
        report.Add(file, "", "",
                   "not valid JSON: a NUL byte at line " + std::to_string(line) + ", column " + std::to_string(column));
        return false;
    }
    return true;
}
} // namespace

std::unique_ptr<Replay> Replay::Load(const std::string& path, LoadReport& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.Add(path, "", "", "cannot open the replay script");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseText(text.str(), path, report);
}

std::unique_ptr<Replay> Replay::ParseText(const std::string& text, const std::string& file, LoadReport& report) {
    json script;
    if (!ParseJsonText(text, file, script, report)) return nullptr;
    return Parse(script, file, report);
}

std::unique_ptr<Replay> Replay::Parse(const json& script, const std::string& file, LoadReport& report) {
    auto replay = std::unique_ptr<Replay>(new Replay());
    const std::size_t before = report.Issues().size();
    auto bad = [&](const std::string& where, const std::string& message) { report.Add(file, "", where, message); };
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
        bad("steps", "a replay script is {\"steps\": [...]}");
        return nullptr;
    }
    if (script.contains("frameStep")) {
        if (!script["frameStep"].is_number() || script["frameStep"].get<double>() <= 0.0)
            bad("frameStep", "expected a number of seconds > 0");
        else
            replay->frameStep_ = script["frameStep"].get<float>();
    }
    if (script.contains("screen")) {
        const json& s = script["screen"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() || !s[1].is_number_integer() || s[0] <= 0 ||
            s[1] <= 0)
            bad("screen", "expected [width, height] in pixels");
        else
            replay->screen_ = {s[0].get<int>(), s[1].get<int>()};
    }
    const json& steps = script["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const json& j = steps[i];
        Step step{};
        step.kind = Step::Wait;
        step.label = "steps[" + std::to_string(i) + "]";
        if (!j.is_object()) {
            bad(step.label, "expected an object");
            continue;
        }
        if (j.contains("finger")) {
            if (!j["finger"].is_number_integer() || j["finger"] < 0 || j["finger"] > 9) {
                bad(step.label + ".finger", "expected a finger id 0..9");
                continue;
            }
            step.finger = j["finger"].get<int>();
        }
        if (j.contains("frames")) {
            if (!j["frames"].is_number_integer() || j["frames"] < 1) {
                bad(step.label + ".frames", "expected a whole number >= 1");
                continue;
            }
            step.frames = j["frames"].get<int>();
        }
        bool ok = true;
        if (j.contains("wait")) {
            step.kind = Step::Wait;
            ok = j["wait"].is_number_integer() && j["wait"] >= 0;
            if (ok) step.frames = j["wait"].get<int>();
            if (!ok) bad(step.label + ".wait", "expected a number of frames >= 0");
        } else if (j.contains("waitSeconds")) {
            step.kind = Step::WaitSeconds;
            ok = j["waitSeconds"].is_number() && j["waitSeconds"] >= 0;
            if (ok) step.seconds = j["waitSeconds"].get<double>();
            if (!ok) bad(step.label + ".waitSeconds", "expected seconds >= 0");
        } else if (j.contains("down") || j.contains("move")) {
            const bool down = j.contains("down");
            step.kind = down ? Step::Down : Step::Move;
            ok = ReadPoint(j[down ? "down" : "move"], step.point, step.object);
            if (!ok) bad(step.label + (down ? ".down" : ".move"), "expected [x, y] in screen pixels or an object path");
        } else if (j.contains("up")) {
            step.kind = Step::Up;
        } else if (j.contains("key") || j.contains("keyDown") || j.contains("keyUp")) {
            const char* k = j.contains("key") ? "key" : (j.contains("keyDown") ? "keyDown" : "keyUp");
            step.kind = j.contains("key") ? Step::Key : (j.contains("keyDown") ? Step::KeyDown : Step::KeyUp);
            ok = j[k].is_string() && !j[k].get<std::string>().empty();
            if (ok) step.key = j[k].get<std::string>();
            if (!ok) bad(step.label + "." + k, "expected a key name");
        } else if (j.contains("probe")) {
            step.kind = Step::Probe;
            const json& p = j["probe"];
            ok = p.is_object() && p.contains("object") && p["object"].is_string() && p.contains("property") &&
                 p["property"].is_string() && (!p.contains("component") || p["component"].is_string());
            if (ok) {
                step.object = p["object"].get<std::string>();
                step.property = p["property"].get<std::string>();
                step.component = p.value("component", std::string());
            } else {
                bad(step.label + ".probe", "expected {\"object\": path, \"component\": type, \"property\": name}");
            }
        } else {
            bad(step.label, "unknown step (expected wait, waitSeconds, down, move, up, key, keyDown, keyUp or probe)");
            continue;
        }
        if (ok) replay->steps_.push_back(std::move(step));
    }
    if (report.Issues().size() != before) return nullptr;
    return replay;
}

bool Replay::ResolvePoint(const Step& step, glm::vec2& out) const {
    if (step.object.empty()) {
        out = step.point;
        return true;
    }
    World* world = World::Current();
    SceneObject* object = world ? world->FindObject(step.object) : nullptr;
    Camera* camera = Camera::Main();
    if (!object || !camera) {
        Log::Error("replay " + step.label + ": " + (!object ? "no object \"" + step.object + "\"" : std::string("no main camera")));
        return false;
    }
    const glm::vec3 screen = camera->WorldToScreenPoint(object->GetTransform().Position());
    out = {screen.x, screen.y};
    return true;
}

void Replay::RunProbe(World& world, const Step& step) const {
    nlohmann::ordered_json fields;
    fields["object"] = step.object;
    if (!step.component.empty()) fields["component"] = step.component;
    fields["property"] = step.property;
    SceneObject* object = world.FindObject(step.object);
    json value;
    std::string error;
    bool ok = false;
    if (!object) {
        error = "no object";
    } else if (step.component.empty()) {
        ok = ReadObjectProperty(*object, step.property, value, error);
    } else {
        Component* c = detail::FindComponentByTypeName(*object, step.component);
        if (!c)
            error = "no component " + step.component;
        else
            ok = ReadProperty(*c, step.property, value, error);
    }
    if (ok)
        fields["value"] = value;
    else
        fields["error"] = error;
    Trace::Emit("probe", fields);
}

bool Replay::BeforeFrame(World& world, IReplayInput& input) {
    // Keys pressed with "key" last one frame.
    for (const auto& k : pressedKeys_) input.Key(k, false);
    pressedKeys_.clear();

    if (moveFrames_ > 0) {
        --moveFrames_;
        const float t = 1.0f - static_cast<float>(moveFrames_) / static_cast<float>(moveTotal_);
        fingers_[moveFinger_] = moveFrom_ + (moveTo_ - moveFrom_) * t;
        input.FingerMove(moveFinger_, fingers_[moveFinger_]);
        return true;
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return true;
    }
    if (waitUntil_ >= 0.0) {
        if (world.GetTime().time + 1e-9 < waitUntil_) return true;
        waitUntil_ = -1.0;
    }
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_++];
        glm::vec2 p;
        switch (step.kind) {
        case Step::Wait:
            if (step.frames == 0) break;
            waitFrames_ = step.frames - 1;
            return true;
        case Step::WaitSeconds:
            waitUntil_ = world.GetTime().time + step.seconds;
            return true;
        case Step::Down:
            if (!ResolvePoint(step, p)) break;
            fingers_[step.finger] = p;
            input.FingerDown(step.finger, p);
            return true;
        case Step::Move:
            if (!ResolvePoint(step, p)) break;
            moveFinger_ = step.finger;
            moveFrom_ = fingers_[step.finger];
            moveTo_ = p;
            moveTotal_ = step.frames;
            moveFrames_ = step.frames - 1;
            fingers_[step.finger] = moveFrom_ + (moveTo_ - moveFrom_) * (1.0f / static_cast<float>(moveTotal_));
            input.FingerMove(step.finger, fingers_[step.finger]);
            return true;
        case Step::Up:
            input.FingerUp(step.finger);
            return true;
        case Step::Key:
            input.Key(step.key, true);
            pressedKeys_.push_back(step.key);
            return true;
        case Step::KeyDown: input.Key(step.key, true); break;
        case Step::KeyUp: input.Key(step.key, false); break;
        case Step::Probe: RunProbe(world, step); break;
        }
    }
    return false;
}

} // namespace engine

#include "engine/input/KeyCode.h"
#include "engine/input/ScriptedInputSource.h"

namespace engine {

void ScriptedReplayInput::FingerDown(int finger, glm::vec2 screen) { source_.TouchDown(finger, screen); }
void ScriptedReplayInput::FingerMove(int finger, glm::vec2 screen) { source_.TouchMove(finger, screen); }
void ScriptedReplayInput::FingerUp(int finger) { source_.TouchUp(finger); }

void ScriptedReplayInput::Key(const std::string& key, bool down) {
    const auto code = KeyFromName(key);
    if (!code) {
        Log::Error("replay: unknown key \"" + key + "\"");
        return;
    }
    if (down)
        source_.KeyDown(*code);
    else
        source_.KeyUp(*code);
}

} // namespace engine
