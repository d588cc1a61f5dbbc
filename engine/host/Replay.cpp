/*
 * Turns a JSON script into input and checks, one frame at a time. Load() and ParseText() lead to
 * Parse(), which has ParseStep() validate each entry and yields a replay only if nothing was
 * reported. Check() then tries the targets against the loaded scene, and BeforeFrame(), called
 * before each world step, plays steps from next_ until one of them needs a frame to pass. Waits
 * and moves that span frames live in member counters which BeforeFrame() serves before it takes
 * another step. Errors during play gather in failures_, and the first one ends the replay.
 */
#include "engine/host/Replay.h"

#include "engine/data/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Properties.h"
#include "engine/host/Trace.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
using nlohmann::json;

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names, const char* last) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The separator goes in front of a name, so a single name gets none, and the joining word
        // appears only before the last.
        if (i > 0) out += i + 1 == names.size() ? std::string(" ") + last + " " : ", ";
        out += names[i];
    }
    return out;
}

std::string Got(const json& v) { return ", got " + v.dump(); }

// A JSON integer in [lo, hi]; 2.0 is not whole here, and nothing is narrowed on the way.
bool WholeIn(const json& v, long long lo, long long hi, long long& out) {
    // Tested first because is_number_integer() is true for unsigned values too. Comparing as
    // 64-bit unsigned stops a value above the signed range from wrapping negative. `hi` must not
    // be negative, or its own conversion would wrap.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<long long>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        out = v.get<long long>();
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

bool NumberIn(const json& v, double lo, double hi, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    // `out` is written even when the range test fails, so callers must go by the result.
    return std::isfinite(out) && out >= lo && out <= hi;
}

bool NonEmptyString(const json& v) { return v.is_string() && !v.get_ref<const std::string&>().empty(); }

// A bound as written in messages: 0.001, 3600, -100000.
std::string Number(double v) {
    std::ostringstream s;
    // The default six digits would turn 1234567 into 1.23457e+06.
    s << std::setprecision(10) << v;
    return s.str();
}

std::string FramesExpected(long long lowest) {
    return "expected a whole number of frames from " + std::to_string(lowest) + " to " + std::to_string(Replay::kMaxFrames);
}

// Reports every key of `object` that is not in `known` as "<where>.<key>: unknown key"; true when there is none.
bool UnknownKeys(const json& object, std::initializer_list<const char*> known, const std::string& where,
                 const std::string& hint, const std::function<void(const std::string&, const std::string&)>& bad) {
    // The loop goes on after a bad key, so one run reports them all. An empty `where` marks the
    // top level, where the key stands without a prefix.
    bool none = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; })) continue;
        bad(where.empty() ? it.key() : where + "." + it.key(), "unknown key" + hint);
        none = false;
    }
    return none;
}

// Parses `text` as exactly one JSON value, reporting any problem against `file`.
bool ParseJsonText(const std::string& text, const std::string& file, json& out, LoadReport& report) {
    std::string error;
    if (ParseJson(text, out, error)) return true;
    report.Add(file, "", "", error);
    return false;
}
} // namespace

std::unique_ptr<Replay> Replay::Load(const std::string& path, LoadReport& report) {
    // Binary mode hands the bytes to the parser without line-end translation.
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

namespace {
// The actions a step may take (exactly one per step) and the other keys each one accepts.
struct ActionSpec {
    // The flags say which of the optional keys finger, frames and later the action accepts;
    // ParseStep() rejects the others.
    const char* name;
    bool finger, frames, later;
};
constexpr ActionSpec kActions[] = {
    {"wait", false, false, false},  {"waitSeconds", false, false, false}, {"down", true, false, true},
    {"move", true, true, true},     {"up", true, false, false},           {"key", false, false, false},
    {"keyDown", false, false, false}, {"keyUp", false, false, false},     {"text", false, false, false},
    {"probe", false, false, true},  {"timeScale", false, false, false},   {"set", false, false, true},
    {"scene", false, false, false}, {"waitScene", false, false, false},
};
} // namespace

// Keeps going after most problems, so that one pass reports as many as it can. Only a script
// without a steps array stops at once, as there is nothing further to read.
std::unique_ptr<Replay> Replay::Parse(const json& script, const std::string& file, LoadReport& report) {
    auto replay = std::unique_ptr<Replay>(new Replay());
    replay->file_ = file;
    // Success is judged by the growth of the report, so issues already in it from elsewhere do not
    // fail this script.
    const std::size_t before = report.Issues().size();
    auto bad = [&](const std::string& where, const std::string& message) { report.Add(file, "", where, message); };
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
        bad("steps", "a replay script is {\"steps\": [...]}");
        return nullptr;
    }
    UnknownKeys(script, {"screen", "frameStep", "screenshotFrame", "steps"}, "",
                " (a script has screen, frameStep, screenshotFrame and steps)", bad);
    if (script.contains("frameStep")) {
        double seconds = 0;
        if (NumberIn(script["frameStep"], kMinFrameStep, kMaxFrameStep, seconds))
            replay->frameStep_ = static_cast<float>(seconds);
        else
            bad("frameStep", "expected seconds from " + Number(kMinFrameStep) + " to " + Number(kMaxFrameStep) +
                                 Got(script["frameStep"]));
    }
    if (script.contains("screen")) {
        const json& s = script["screen"];
        long long w = 0, h = 0;
        if (s.is_array() && s.size() == 2 && WholeIn(s[0], 1, kMaxScreen, w) && WholeIn(s[1], 1, kMaxScreen, h))
            replay->screen_ = {static_cast<int>(w), static_cast<int>(h)};
        else
            bad("screen", "expected [width, height] in whole pixels from 1 to " + std::to_string(kMaxScreen) + Got(s));
    }
    // The render check picks the frame it saves from here; playing ignores it.
    if (long long frame = 0; script.contains("screenshotFrame") && !WholeIn(script["screenshotFrame"], 1, kMaxFrames, frame))
        bad("screenshotFrame", FramesExpected(1) + Got(script["screenshotFrame"]));

    const json& steps = script["steps"];
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Step step;
        step.label = "steps[" + std::to_string(i) + "]";
        // A bad step is left out and the loop goes on. The gap does no harm, since the issue it
        // reported makes Parse() return null below.
        if (ParseStep(steps[i], step, bad)) replay->steps_.push_back(std::move(step));
    }
    if (report.Issues().size() != before) return nullptr;
    return replay;
}

// Fills `step` from one entry, or reports why it can't. Keys are examined first, then the number
// of actions, then the optional keys, and last the action's own value. False means that at least
// one problem has gone to `bad`.
bool Replay::ParseStep(const json& j, Step& step, const Bad& bad) {
    auto fail = [&](const std::string& where, const std::string& message) {
        bad(where, message);
        return false;
    };
    const std::string& label = step.label;
    if (!j.is_object()) return fail(label, "expected an object, got " + detail::JsonKind(j));
    std::vector<std::string> found;
    const ActionSpec* action = nullptr;
    for (const ActionSpec& a : kActions) {
        if (!j.contains(a.name)) continue;
        found.push_back(a.name);
        // With several actions this holds the last match, so it is relied on only when `found` has
        // exactly one entry.
        action = &a;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::any_of(std::begin(kActions), std::end(kActions), [&](const ActionSpec& a) { return key == a.name; }))
            continue;
        // Keys outside the action table must be one of these three. Whether the action accepts
        // them is tested only when there is exactly one action; with none, `action` is null.
        if (key != "finger" && key != "frames" && key != "later") {
            ok = fail(label + "." + key, "unknown key");
        } else if (found.size() == 1 &&
                   !(key == "finger" ? action->finger : key == "frames" ? action->frames : action->later)) {
            // Picks the article for the message: "an up step takes no frames", but "a wait step
            // takes no finger".
            const bool vowel = std::string_view("aeiou").find(action->name[0]) != std::string_view::npos;
            ok = fail(label + "." + key, std::string(vowel ? "an " : "a ") + action->name + " step takes no " + key);
        }
    }
    if (found.empty()) {
        std::vector<std::string> names;
        for (const ActionSpec& a : kActions) names.push_back(a.name);
        return fail(label, "no action (expected one of " + Listed(names, "or") + ")");
    }
    if (found.size() > 1) return fail(label, "one action per step, found " + Listed(found, "and"));
    // Held back until here so that all bad keys of the step are reported, not just the first.
    if (!ok) return false;

    long long whole = 0;
    if (j.contains("finger")) {
        if (!WholeIn(j["finger"], 0, 9, whole)) return fail(label + ".finger", "expected a finger from 0 to 9" + Got(j["finger"]));
        step.finger = static_cast<int>(whole);
    }
    if (j.contains("frames")) {
        if (!WholeIn(j["frames"], 1, kMaxFrames, whole)) return fail(label + ".frames", FramesExpected(1) + Got(j["frames"]));
        step.frames = static_cast<int>(whole);
    }

    if (j.contains("later")) {
        if (!j["later"].is_boolean()) return fail(label + ".later", "expected true or false" + Got(j["later"]));
        step.later = j["later"].get<bool>();
    }

    step.action = action->name;
    const std::string& name = step.action;
    const std::string where = step.Where();
    // The key must exist, because indexing a const JSON object with a missing key is undefined. It
    // does, since `action` was found by that name.
    const json& v = j[name];
    auto onlyKeys = [&](std::initializer_list<const char*> known) { return UnknownKeys(v, known, where, "", bad); };
    if (name == "wait") {
        step.kind = Step::Wait;
        // Zero is allowed here, unlike for "frames"; BeforeFrame() treats such a wait as taking no
        // frame.
        if (!WholeIn(v, 0, kMaxFrames, whole)) return fail(where, FramesExpected(0) + Got(v));
        step.frames = static_cast<int>(whole);
    } else if (name == "waitSeconds") {
        step.kind = Step::WaitSeconds;
        if (!NumberIn(v, 0.0, kMaxWaitSeconds, step.number))
            return fail(where, "expected seconds from 0 to " + Number(kMaxWaitSeconds) + Got(v));
    } else if (name == "down" || name == "move") {
        step.kind = name == "down" ? Step::Down : Step::Move;
        // UnknownKeys() has already reported the key, so this returns without a second message.
        if (v.is_object() && !onlyKeys({"object", "ui", "offset"})) return false;
        if (!ReadPoint(v, step))
            return fail(where, "expected [x, y] in pixels from " + Number(-kMaxPixels) + " to " + Number(kMaxPixels) +
                                   ", an object path, {\"object\": path, \"offset\": [x, y]} or {\"ui\": path, "
                                   "\"offset\": [x, y]}" +
                                   Got(v));
    } else if (name == "up") {
        step.kind = Step::Up;
        // Only the literal true is accepted; "up": false is refused instead of being ignored.
        if (v != true) return fail(where, "expected true" + Got(v));
    } else if (name == "key" || name == "keyDown" || name == "keyUp") {
        step.kind = name == "key" ? Step::Key : (name == "keyDown" ? Step::KeyDown : Step::KeyUp);
        if (!NonEmptyString(v)) return fail(where, "expected a key name" + Got(v));
        step.key = v.get<std::string>();
        // Names are resolved while parsing, so a misspelt key stops the script from loading
        // instead of failing halfway through a run.
        if (!KeyFromName(step.key)) return fail(where, "unknown key name \"" + step.key + "\"");
    } else if (name == "text") {
        step.kind = Step::Text;
        // The limit counts bytes, not characters, so a letter that takes two bytes in UTF-8 counts
        // twice.
        if (!NonEmptyString(v) || v.get<std::string>().size() > kMaxText ||
            v.get<std::string>().find('\0') != std::string::npos)
            return fail(where, "expected text of 1 to " + std::to_string(kMaxText) + " bytes without NUL" + Got(v));
        step.key = v.get<std::string>();
    } else if (name == "probe") {
        step.kind = Step::Probe;
        // is_object() comes first because value() throws on other types. A missing key yields a
        // null, which NonEmptyString() refuses. The component may be left out, and the probe then
        // reads a property of the object itself.
        if (!v.is_object() || !NonEmptyString(v.value("object", json())) || !NonEmptyString(v.value("property", json())) ||
            (v.contains("component") && !NonEmptyString(v["component"])))
            return fail(where, "expected {\"object\": path, \"component\": type, \"property\": name}");
        if (!onlyKeys({"object", "component", "property"})) return false;
        step.object = v["object"].get<std::string>();
        step.property = v["property"].get<std::string>();
        step.component = v.value("component", std::string());
    } else if (name == "timeScale") {
        step.kind = Step::TimeScale;
        if (!NumberIn(v, 0.0, kMaxTimeScale, step.number))
            return fail(where, "expected a number from 0 to " + Number(kMaxTimeScale) + Got(v));
    } else if (name == "scene" || name == "waitScene") {
        step.kind = name == "scene" ? Step::Scene : Step::WaitScene;
        if (!NonEmptyString(v)) return fail(where, "expected a scene name" + Got(v));
        step.key = v.get<std::string>();
    } else if (name == "set") {
        step.kind = Step::Set;
        // Presence is all that is asked of the value here. Whether it fits the field is known only
        // with the component type, which Check() looks into.
        if (!v.is_object() || !NonEmptyString(v.value("object", json())) || !NonEmptyString(v.value("component", json())) ||
            !NonEmptyString(v.value("field", json())) || !v.contains("value"))
            return fail(where, "expected {\"object\": path, \"component\": type, \"field\": name, \"value\": value}");
        if (!onlyKeys({"object", "component", "field", "value"})) return false;
        step.object = v["object"].get<std::string>();
        step.component = v["component"].get<std::string>();
        step.property = v["field"].get<std::string>();
        step.value = v["value"];
    }
    return true;
}

// Accepts three forms: [x, y] for a fixed screen point, a plain string for an object's path, or an
// object holding "object" or "ui" with an optional offset. When a path is given, step.point serves
// as the offset from the target.
bool Replay::ReadPoint(const json& v, Step& step) {
    auto pixels = [&](const json& p) {
        double x = 0, y = 0;
        if (!p.is_array() || p.size() != 2 || !NumberIn(p[0], -kMaxPixels, kMaxPixels, x) ||
            !NumberIn(p[1], -kMaxPixels, kMaxPixels, y))
            return false;
        // Reached only when both coordinates are in range, so a half-valid pair leaves the point
        // untouched.
        step.point = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    };
    if (NonEmptyString(v)) {
        step.object = v.get<std::string>();
        return true;
    }
    if (v.is_object()) {
        step.ui = v.contains("ui");
        const json& path = step.ui ? v["ui"] : v.value("object", json());
        // Naming both "ui" and "object" is refused, since they are located in different ways.
        if (!NonEmptyString(path) || (step.ui && v.contains("object"))) return false;
        step.object = path.get<std::string>();
        return !v.contains("offset") || pixels(v["offset"]);
    }
    return pixels(v);
}

// Finds the step's object and, if `component` is not null, the component of the named type on it.
// On failure it returns null with the reason in `error`.
SceneObject* Replay::FindTarget(World& world, const Step& step, Component** component, std::string& error) {
    SceneObject* object = world.FindObject(step.object);
    if (!object) {
        error = "no object \"" + step.object + "\"";
        return nullptr;
    }
    if (!component) return object;
    // Asked before the object is searched, so a misspelt type gets a different message from an
    // object that lacks the component.
    if (!ComponentRegistry::Global().Find(step.component)) {
        error = "unknown component type \"" + step.component + "\"";
        return nullptr;
    }
    *component = detail::FindComponentByTypeName(*object, step.component);
    if (!*component) {
        error = "\"" + step.object + "\" has no " + step.component;
        return nullptr;
    }
    return object;
}

// Turns a step's target into screen pixels at the moment of the call, so a target that has moved
// since Check() is hit where it now is.
bool Replay::ResolvePoint(World& world, const Step& step, glm::vec2& out, std::string& error) {
    // No path means that the script gave pixels directly.
    if (step.object.empty()) {
        out = step.point;
        return true;
    }
    SceneObject* object = FindTarget(world, step, nullptr, error);
    if (!object) return false;
    if (step.ui) {
        const RectTransform* rect = object->GetComponent<RectTransform>();
        if (!rect || !rect->FindCanvas()) {
            error = "\"" + step.object + "\" is not a UI element on a canvas";
            return false;
        }
        glm::vec2 centre;
        // (0.5, 0.5) asks for the middle of the rectangle. With the centre at (400, 300) and an
        // offset of (10, -5), the touch lands on (410, 295).
        if (!rect->ScreenPointOf({0.5f, 0.5f}, centre)) {
            error = "\"" + step.object + "\" is behind the camera of its canvas";
            return false;
        }
        out = centre + step.point;
        return true;
    }
    Camera* camera = Camera::Main();
    if (!camera) {
        error = "no main camera to find \"" + step.object + "\" on the screen";
        return false;
    }
    const glm::vec3 screen = camera->WorldToScreenPoint(object->GetTransform().Position());
    // Written as a negated comparison so that a NaN depth is refused as well as zero and negative
    // ones.
    if (!(screen.z > 0.0f)) {
        error = "\"" + step.object + "\" is behind the main camera";
        return false;
    }
    out = glm::vec2(screen.x, screen.y) + step.point;
    return true;
}

bool Replay::ReadProbe(World& world, const Step& step, json& value, std::string& error) {
    Component* component = nullptr;
    // Passing null for the component pointer tells FindTarget() to stop at the object, and
    // `component` then stays null and selects the object property below.
    SceneObject* object = FindTarget(world, step, step.component.empty() ? nullptr : &component, error);
    if (!object) return false;
    return component ? ReadProperty(*component, step.property, value, error)
                     : ReadObjectProperty(*object, step.property, value, error);
}

bool Replay::Check(World& world, LoadReport& report) {
    // Set before the work, so BeforeFrame() does not run the check again if the host has already
    // done so.
    checked_ = true;
    const std::size_t before = report.Issues().size();
    // Targets after a scene or waitScene step are in a scene not loaded yet: those are found
    // while playing.
    bool sceneSwitched = false;
    for (const Step& step : steps_) {
        std::string error;
        glm::vec2 point;
        json value;
        // Once a switch has been seen, only scene steps are still examined, as the scene list does
        // not depend on what is loaded. In scene, down, probe, scene the two middle steps are
        // skipped.
        if (sceneSwitched && step.kind != Step::Scene) continue;
        if (step.later) continue; // its object is made while playing; it is found when the step runs
        switch (step.kind) {
        case Step::Down:
        case Step::Move:
            if (!ResolvePoint(world, step, point, error)) report.Add(file_, "", step.Where(), error);
            break;
        case Step::Probe:
            if (!ReadProbe(world, step, value, error)) report.Add(file_, "", step.Where(), error);
            break;
        case Step::Set: CheckSet(world, step, report); break;
        case Step::Scene:
        case Step::WaitScene:
            // A negative index means that the list has no such scene.
            if (world.BuildIndexOf(step.key) < 0)
                report.Add(file_, "", step.Where(), "\"" + step.key + "\" is not in the scene list");
            sceneSwitched = true;
            break;
        default: break;
        }
    }
    return report.Issues().size() == before;
}

// Finds the component that a set step writes to and makes sure the field can be written.
// ApplySet() relies on this, as it uses the looked-up field without a null test.
Component* Replay::FindSetTarget(World& world, const Step& step, std::string& error) {
    Component* component = nullptr;
    if (!FindTarget(world, step, &component, error)) return nullptr;
    // "enabled" is component state and not a declared field, so the field lookup is skipped;
    // ApplySet() has a matching branch.
    if (step.property == "enabled") return component;
    // The lookup can't be null here, because FindTarget() has already refused unknown types.
    const ComponentType& type = *ComponentRegistry::Global().Find(step.component);
    const FieldEntry* entry = type.fields.Find(step.property);
    if (!entry) {
        error = type.name + " has no field \"" + step.property + "\"";
        return nullptr;
    }
    // A field without a read function can't be filled from JSON, so it counts as read-only.
    if (!entry->read) {
        error = type.name + "." + step.property + " is read-only";
        return nullptr;
    }
    return component;
}

// Writes the step's value into `component`, which may be the real target or CheckSet()'s trial
// one. Success means that no issue was added to `report`.
bool Replay::ApplySet(World& world, const Step& step, Component& component, LoadReport& report) const {
    const std::size_t before = report.Issues().size();
    FieldReader reader(report, file_, DataLibrary::Current());
    FieldReader::Location at(reader, step.Where() + ".value");
    if (step.property == "enabled") {
        bool enabled = true;
        if (FieldTraits<bool>::Read(step.value, enabled, reader)) component.SetEnabled(enabled);
        return report.Issues().size() == before;
    }
    // Read as a scene file's value is read; references are paths from the scene's root.
    const ComponentType& type = *ComponentRegistry::Global().Find(step.component);
    ReferenceScope scope;
    for (SceneObject* root : world.Roots()) scope.AddRoot(root->Name(), root);
    try {
        type.fields.Find(step.property)->read(type.self(&component), step.value, reader);
        // Object references are resolved after the value has been read, against the roots gathered
        // above.
        reader.RunFixups(scope);
    } catch (const std::exception& ex) {
        // An exception from a bad value becomes a reported issue, so it does not end the run.
        reader.Error(ex.what());
    }
    return report.Issues().size() == before;
}

void Replay::CheckSet(World& world, const Step& step, LoadReport& report) const {
    std::string error;
    if (!FindSetTarget(world, step, error)) {
        report.Add(file_, "", step.Where(), error);
        return;
    }
    // The value is tried on a fresh component of the same type in a scratch world, inside a
    // construction scope (no lifecycle call runs), so checking changes nothing in the scene.
    World* current = World::Current();
    {
        World scratch;
        scratch.BeginConstruction();
        SceneObject& holder = scratch.CreateObject("replay check");
        Component* trial = holder.AddComponent(ComponentRegistry::Global().Find(step.component)->create());
        // The value goes to the trial component, but references are looked up in the real world,
        // so paths to scene objects resolve as they will in play.
        ApplySet(world, step, *trial, report);
        scratch.DestroyNow(holder);
        scratch.EndConstruction();
    }
    // Restored once the scratch world is gone, so World::Current() gives the same world as before
    // the check.
    if (current) current->MakeCurrent();
}

// Records the error and moves next_ past the last step, so nothing more is played. It returns
// false so that callers can pass the result straight on.
bool Replay::Fail(const Step& step, const std::string& error) {
    failures_.Add(file_, "", step.Where(), error);
    next_ = steps_.size();
    return false;
}

bool Replay::RunProbe(World& world, const Step& step) {
    // The ordered type keeps the keys in the order they are added, so trace lines have a steady
    // layout.
    nlohmann::ordered_json fields;
    fields["object"] = step.object;
    if (!step.component.empty()) fields["component"] = step.component;
    fields["property"] = step.property;
    json value;
    std::string error;
    const bool ok = ReadProbe(world, step, value, error);
    if (ok)
        fields["value"] = value;
    else
        fields["error"] = error;
    // Emitted before failure is handled, so a probe that could not be read still leaves its error
    // in the trace.
    Trace::Emit("probe", fields);
    return ok || Fail(step, error);
}

// True means that the caller should step one frame; false means that the script is finished or has
// failed. Pending work comes first: key releases, then a running move, a frame wait, a timed wait
// and a scene wait.
bool Replay::BeforeFrame(World& world, IReplayInput& input) {
    // Covers a host that did not call Check() itself; the issues then go to failures_.
    if (!checked_ && !Check(world, failures_)) return false;
    if (!failures_.Ok()) return false;
    // Keys pressed with "key" last one frame.
    for (const auto& k : pressedKeys_) input.Key(k, false);
    pressedKeys_.clear();

    if (moveFrames_ > 0) {
        --moveFrames_;
        // A move over 4 frames covers 1/4 in the call that starts it, leaving moveFrames_ at 3.
        // The next calls give t = 0.5, 0.75 and 1, so it ends exactly on the target.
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
        // The small tolerance keeps rounding in the summed frame times from costing an extra
        // frame.
        if (world.GetTime().time + 1e-9 < waitUntil_) {
            // The frame limit ends a wait that would otherwise hang the run, for instance when the
            // time scale drops to 0 in the middle of it.
            if (++waitedFrames_ <= kMaxFrames) return true;
            // next_ has already moved on, so the step being waited for is the one before it.
            return Fail(steps_[next_ - 1], "scaled time did not reach the end of the wait in " +
                                               std::to_string(kMaxFrames) + " frames");
        }
        // Negative means that no timed wait is active. Control falls through, so the next step
        // starts in this same call.
        waitUntil_ = -1.0;
    }
    if (!waitScene_.empty()) {
        if (world.ActiveScene().name != waitScene_) {
            if (++waitedFrames_ <= kMaxFrames) return true;
            return Fail(steps_[next_ - 1], "\"" + waitScene_ + "\" did not become the scene in " +
                                               std::to_string(kMaxFrames) + " frames");
        }
        waitScene_.clear();
    }
    // Steps that break out of the switch take no frame, so several key, probe, set or time-scale
    // steps can act before the same frame. Those that return true use up one frame.
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_++];
        glm::vec2 p;
        std::string error;
        switch (step.kind) {
        case Step::Wait:
            if (step.frames == 0) break;
            // This call already grants one frame: a wait of 3 stores 2, and the next two calls use
            // them up.
            waitFrames_ = step.frames - 1;
            return true;
        case Step::WaitSeconds:
            // Fails at once instead of running through the whole frame limit first.
            if (step.number > 0.0 && world.GetTime().timeScale == 0.0f)
                return Fail(step, "the time scale is 0, so scaled time does not pass (wait frames instead)");
            waitUntil_ = world.GetTime().time + step.number;
            waitedFrames_ = 0;
            return true;
        case Step::Down:
            if (!ResolvePoint(world, step, p, error)) return Fail(step, error);
            // Remembered as the starting point for a later move of the same finger.
            fingers_[step.finger] = p;
            input.FingerDown(step.finger, p);
            return true;
        case Step::Move:
            if (!ResolvePoint(world, step, p, error)) return Fail(step, error);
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
            // Released at the start of the next call, after the one frame in which the key is seen
            // as down.
            pressedKeys_.push_back(step.key);
            return true;
        case Step::KeyDown: input.Key(step.key, true); break;
        case Step::Text:
            // Text goes straight to the UI and not through `input`. The step takes a frame even if
            // the world has no UI system.
            if (UiSystem* ui = UiSystem::Of(world)) ui->SubmitText(step.key);
            return true;
        case Step::KeyUp: input.Key(step.key, false); break;
        case Step::Probe:
            if (!RunProbe(world, step)) return false;
            break;
        case Step::TimeScale: world.SetTimeScale(static_cast<float>(step.number)); break;
        case Step::WaitScene:
            // If the scene is already the active one, the step takes no frame.
            if (world.ActiveScene().name == step.key) break;
            waitScene_ = step.key;
            waitedFrames_ = 0;
            return true;
        case Step::Scene:
            // Switches at the end of this frame, as a scene's own load would.
            if (!world.LoadScene(step.key)) return Fail(step, "\"" + step.key + "\" did not load");
            return true;
        case Step::Set: {
            // Looked up again at play time, since Check() skips steps marked later and those after
            // a scene switch.
            Component* component = FindSetTarget(world, step, error);
            if (!component) return Fail(step, error);
            if (!ApplySet(world, step, *component, failures_)) {
                // ApplySet() has already put the reason into failures_, so this stops the script
                // without calling Fail(), which would add a second entry.
                next_ = steps_.size();
                return false;
            }
            break;
        }
        }
    }
    return false;
}

} // namespace engine

#include "engine/input/ScriptedInputSource.h"

namespace engine {

// These three pass a replay's fingers on as touches of the scripted source, with the finger number
// as the touch id.
void ScriptedReplayInput::FingerDown(int finger, glm::vec2 screen) { source_.TouchDown(finger, screen); }
void ScriptedReplayInput::FingerMove(int finger, glm::vec2 screen) { source_.TouchMove(finger, screen); }
void ScriptedReplayInput::FingerUp(int finger) { source_.TouchUp(finger); }

void ScriptedReplayInput::Key(const std::string& key, bool down) {
    const auto code = KeyFromName(key);
    // ParseStep() has already refused unknown names in scripts; a caller that passes one directly
    // gets a log entry and no key event.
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
