/*
 * Turns the JSON text of an animator controller into a checked AnimatorController. Both parse
 * functions hand Build to ParseAndBuild, and the file loader reads the text and goes through one
 * of them. Build reads parameters, then states, then transitions, because the later parts name the
 * earlier ones and are stored as indices into them. Any field that is unknown, missing or
 * contradictory ends the build through Fail with the path of the field, so a controller that comes
 * out has passed every check here.
 */
#include "engine/anim/AnimatorController.h"

#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace engine {

using nlohmann::json;
using anim_detail::Fail;
using anim_detail::Number;
using anim_detail::String;

// 32-bit FNV-1a over the bytes of the name. Hashes of 2^31 and above come out as negative
// identifiers, so a negative value cannot serve as a mark for "no identifier"; the empty name
// gives -2128831035.
int AnimatorStringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        // The cast stops bytes from 0x80 up from being sign-extended where char is signed, which
        // would make the hash depend on the platform.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Returns an index into `states`, or -1. The scan takes the first match, and Build keeps
// identifiers unique so that there is only one.
int AnimatorController::FindState(int id) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].id == id) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(int id) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

namespace {

// Rejects fields outside the allowed list, so that a misspelt optional field is reported and does
// not silently leave its default in place. At the root `where` is empty and the path is just the
// field; below it, "sped" in the first state is reported as "states[0].sped".
void OnlyFields(const json& object, const std::string& where, std::initializer_list<const char*> allowed,
                const char* what) {
    for (const auto& [name, unused] : object.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || name == a;
        if (!ok) Fail(where.empty() ? name : where + "." + name, std::string("is not ") + what);
    }
}

// Ends in Fail without a return value: the code here counts on Fail not coming back. The match is
// exact, so "float" is refused.
AnimatorParameterType ParseType(const json& value, const std::string& where) {
    const std::string s = String(value, where);
    if (s == "Float") return AnimatorParameterType::Float;
    if (s == "Int") return AnimatorParameterType::Int;
    if (s == "Bool") return AnimatorParameterType::Bool;
    if (s == "Trigger") return AnimatorParameterType::Trigger;
    Fail(where, "\"" + s + "\" is not one of \"Float\", \"Int\", \"Bool\", \"Trigger\"");
}

ConditionMode ParseMode(const json& value, const std::string& where) {
    const std::string s = String(value, where);
    static const std::pair<const char*, ConditionMode> kModes[] = {
        {"If", ConditionMode::If},           {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less},       {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual},
    };
    for (const auto& [name, mode] : kModes)
        if (s == name) return mode;
    Fail(where, "\"" + s + "\" is not one of \"If\", \"IfNot\", \"Greater\", \"Less\", \"Equals\", \"NotEqual\"");
}

// Resolves a state name to its index, so it can be used only once the states have been read.
int StateIndex(const AnimatorController& c, const json& value, const std::string& where) {
    const std::string name = String(value, where);
    const int index = c.FindState(name);
    // Two names can share a hash, so the name itself is compared too; otherwise an unknown name
    // might quietly pick some other state.
    if (index < 0 || c.states[static_cast<std::size_t>(index)].name != name)
        Fail(where, "no state is named \"" + name + "\"");
    return index;
}

// `defaultName` becomes the controller's name; the root has no "name" field of its own, and one in
// the file is rejected as unknown.
std::shared_ptr<AnimatorController> Build(const json& root, const std::string& defaultName,
                                          const ClipResolver& clips) {
    if (!root.is_object()) Fail("", "an animator controller file holds one JSON object");
    OnlyFields(root, "", {"parameters", "defaultState", "states", "transitions"}, "a controller field");
    auto c = std::make_shared<AnimatorController>();
    c->name = defaultName;

    if (root.contains("parameters")) {
        // operator[] on a const json needs the key to exist, which is why a contains test comes
        // before each lookup in this function.
        const json& params = root["parameters"];
        if (!params.is_array()) Fail("parameters", "must be an array");
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string at = "parameters[" + std::to_string(i) + "]";
            const json& p = params[i];
            if (!p.is_object()) Fail(at, "must be an object");
            OnlyFields(p, at, {"name", "type", "default"}, "a parameter field");
            AnimatorParameter param;
            if (!p.contains("name")) Fail(at + ".name", "is missing");
            param.name = String(p["name"], at + ".name");
            if (param.name.empty()) Fail(at + ".name", "is empty");
            param.id = AnimatorStringToHash(param.name);
            // Parameters are looked up by identifier at run time, so two names with one hash could
            // not be told apart and are refused like a true duplicate.
            if (c->FindParameter(param.id) >= 0)
                Fail(at + ".name", "\"" + param.name + "\" is declared twice (or shares its identifier)");
            if (!p.contains("type")) Fail(at + ".type", "is missing");
            param.type = ParseType(p["type"], at + ".type");
            if (p.contains("default")) {
                const json& d = p["default"];
                const std::string where = at + ".default";
                // The type decides how the default is read and which field takes it, so it has to
                // be parsed first. A parameter without a default keeps the one from
                // AnimatorParameter.
                switch (param.type) {
                case AnimatorParameterType::Float: param.defaultFloat = Number(d, where); break;
                case AnimatorParameterType::Int: param.defaultInt = anim_detail::WholeNumber(d, where); break;
                case AnimatorParameterType::Bool: param.defaultBool = anim_detail::Bool(d, where); break;
                case AnimatorParameterType::Trigger: Fail(where, "a trigger has no default");
                }
            }
            c->parameters.push_back(std::move(param));
        }
    }

    if (!root.contains("states")) Fail("states", "is missing");
    const json& states = root["states"];
    // At least one state is required, since a machine has to be in some state.
    if (!states.is_array() || states.empty()) Fail("states", "must be a non-empty array");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const std::string at = "states[" + std::to_string(i) + "]";
        const json& s = states[i];
        if (!s.is_object()) Fail(at, "must be an object");
        OnlyFields(s, at, {"name", "clip", "speed"}, "a state field");
        AnimatorState state;
        if (!s.contains("name")) Fail(at + ".name", "is missing");
        state.name = String(s["name"], at + ".name");
        if (state.name.empty()) Fail(at + ".name", "is empty");
        state.id = AnimatorStringToHash(state.name);
        // The same rule as for parameters: one identifier, one state. A parameter and a state may
        // share a name, as they are searched in separate lists.
        if (c->FindState(state.id) >= 0)
            Fail(at + ".name", "\"" + state.name + "\" is declared twice (or shares its identifier)");
        if (s.contains("clip")) {
            const std::string clipName = String(s["clip"], at + ".clip");
            // An empty resolver finds no clip, so any state that names one then fails. A state
            // without a "clip" field is accepted and has no clip.
            state.clip = clips ? clips(clipName) : nullptr;
            if (!state.clip) Fail(at + ".clip", "no clip is named \"" + clipName + "\"");
        }
        if (s.contains("speed")) state.speed = Number(s["speed"], at + ".speed");
        c->states.push_back(std::move(state));
    }
    // Comes after the loop because the name is resolved against the finished state list.
    if (root.contains("defaultState")) c->defaultState = StateIndex(*c, root["defaultState"], "defaultState");

    if (root.contains("transitions")) {
        const json& transitions = root["transitions"];
        if (!transitions.is_array()) Fail("transitions", "must be an array");
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const std::string at = "transitions[" + std::to_string(i) + "]";
            const json& t = transitions[i];
            if (!t.is_object()) Fail(at, "must be an object");
            OnlyFields(t, at,
                       {"from", "anyState", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset",
                        "canTransitionToSelf"},
                       "a transition field");
            AnimatorTransition tr;
            // "anyState": false counts the same as leaving it out.
            const bool any = t.contains("anyState") && anim_detail::Bool(t["anyState"], at + ".anyState");
            // Exactly one source is allowed. With both, `any` and contains("from") are true and
            // equal, and with neither they are both false, so both cases fail; "from" alone gives
            // false against true and passes.
            if (any == t.contains("from")) Fail(at, "needs either \"from\" or \"anyState\": true");
            // An any-state transition leaves `from` at its default from AnimatorTransition.
            if (!any) tr.from = StateIndex(*c, t["from"], at + ".from");
            if (!t.contains("to")) Fail(at + ".to", "is missing");
            tr.to = StateIndex(*c, t["to"], at + ".to");
            if (t.contains("hasExitTime")) tr.hasExitTime = anim_detail::Bool(t["hasExitTime"], at + ".hasExitTime");
            if (t.contains("exitTime")) {
                // Relies on hasExitTime having been read just above. An exit time without the flag
                // would have no effect, so it is reported.
                if (!tr.hasExitTime) Fail(at + ".exitTime", "is set but \"hasExitTime\" is not true");
                tr.exitTime = Number(t["exitTime"], at + ".exitTime");
                if (tr.exitTime < 0.0f) Fail(at + ".exitTime", "is negative");
            }
            if (tr.hasExitTime && any) Fail(at + ".hasExitTime", "an any-state transition has no exit time");
            if (t.contains("duration")) {
                tr.duration = Number(t["duration"], at + ".duration");
                if (tr.duration < 0.0f) Fail(at + ".duration", "is negative");
            }
            if (t.contains("offset")) tr.offset = Number(t["offset"], at + ".offset");
            if (t.contains("canTransitionToSelf")) {
                // A transition with a "from" state may name that same state as "to"; the flag has
                // a meaning only where the source is open.
                if (!any) Fail(at + ".canTransitionToSelf", "applies to any-state transitions only");
                tr.canTransitionToSelf = anim_detail::Bool(t["canTransitionToSelf"], at + ".canTransitionToSelf");
            }
            if (t.contains("conditions")) {
                const json& conds = t["conditions"];
                if (!conds.is_array()) Fail(at + ".conditions", "must be an array");
                for (std::size_t k = 0; k < conds.size(); ++k) {
                    const std::string cat = at + ".conditions[" + std::to_string(k) + "]";
                    const json& cj = conds[k];
                    if (!cj.is_object()) Fail(cat, "must be an object");
                    OnlyFields(cj, cat, {"parameter", "mode", "threshold"}, "a condition field");
                    AnimatorCondition cond;
                    if (!cj.contains("parameter")) Fail(cat + ".parameter", "is missing");
                    const std::string pname = String(cj["parameter"], cat + ".parameter");
                    // The condition stores the index of the parameter, so the order of
                    // `parameters` must not change after this.
                    cond.parameter = c->FindParameter(pname);
                    if (cond.parameter < 0) Fail(cat + ".parameter", "no parameter is named \"" + pname + "\"");
                    if (!cj.contains("mode")) Fail(cat + ".mode", "is missing");
                    cond.mode = ParseMode(cj["mode"], cat + ".mode");
                    const AnimatorParameterType type = c->parameters[static_cast<std::size_t>(cond.parameter)].type;
                    // Two checks pair the mode with the type. If and IfNot go with Bool and
                    // Trigger, the other modes with Float and Int, and Equals and NotEqual with
                    // Int alone. Equals on a Float passes the first check, as both flags are
                    // false, and fails the second.
                    const bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
                    const bool wantsFlag = cond.mode == ConditionMode::If || cond.mode == ConditionMode::IfNot;
                    if (flag != wantsFlag)
                        Fail(cat + ".mode", wantsFlag ? "If and IfNot test a bool or a trigger"
                                                      : "Greater, Less, Equals and NotEqual test an int or a float");
                    if ((cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual) &&
                        type != AnimatorParameterType::Int)
                        Fail(cat + ".mode", "Equals and NotEqual test an int");
                    // A threshold is refused where it would be ignored and required where it is
                    // compared, so neither slip goes unnoticed.
                    if (wantsFlag) {
                        if (cj.contains("threshold")) Fail(cat + ".threshold", "If and IfNot take no threshold");
                    } else {
                        if (!cj.contains("threshold")) Fail(cat + ".threshold", "is missing");
                        cond.threshold = Number(cj["threshold"], cat + ".threshold");
                        // Looks at how the number is written and not at its value: for an int
                        // parameter 3 passes and 3.0 fails, because the JSON library stores the
                        // latter as a floating-point number.
                        if (type == AnimatorParameterType::Int && !cj["threshold"].is_number_integer())
                            Fail(cat + ".threshold", "must be a whole number for an int parameter");
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // Checked last, when the conditions are known. An exit time alone is enough, and so is
            // one condition.
            if (tr.conditions.empty() && !tr.hasExitTime)
                Fail(at, "needs a condition or an exit time, or it would fire at once every frame");
            c->transitions.push_back(std::move(tr));
        }
    }
    return c;
}

} // namespace

// Parses text that is already in memory, with problems going to a LoadReport. `source` also
// supplies the controller's name: its stem loses the folder and the last extension only, so
// "ui/door.json" gives "door" and "door.v2.json" gives "door.v2".
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                            const ClipResolver& clips, LoadReport& report) {
    return anim_detail::ParseAndBuild(text, source, report, [&](const json& root) {
        return Build(root, std::filesystem::path(source).stem().string(), clips);
    });
}

// The same build, with the error handed back as a string for callers that keep no LoadReport.
std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text, const std::string& source,
                                                            const ClipResolver& clips, std::string& error) {
    return anim_detail::ParseAndBuild(text, source, error, [&](const json& root) {
        return Build(root, std::filesystem::path(source).stem().string(), clips);
    });
}

// Returns nullptr with `error` set when the file cannot be read; otherwise the result and the
// error are those of the parse. The path is passed on as `source`, so the controller is named
// after its file.
std::shared_ptr<AnimatorController> LoadAnimatorControllerFile(const std::filesystem::path& file,
                                                               const ClipResolver& clips, std::string& error) {
    std::string text;
    if (!ReadFileText(file, text)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    return ParseAnimatorController(text, file.string(), clips, error);
}

} // namespace engine
