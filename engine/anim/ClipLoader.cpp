/*
 * Turns JSON text into animation clips and single curves, or into one error that names the field
 * at fault. ParseAndBuild parses the text and calls BuildClip or BuildCurve; both get their keys
 * through ParseKeys, so clips and designer curves obey the same key rules. The helpers report
 * trouble by throwing FieldError through Fail, which is caught in ParseAndBuild or ReadCurve.
 * Reading stops at the first problem, so no half-built clip reaches a caller.
 */
#include "engine/anim/ClipLoader.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/JsonFields.h"

namespace engine {

using nlohmann::json;
using anim_detail::FieldError;
using anim_detail::Fail;
using anim_detail::Number;

namespace {

struct PropertySpec {
    ClipProperty property;
    int axis;     // -1: every channel
    int channels; // channels a key carries
};

// Accepts a full name such as "localScale", or a three-channel name with .x, .y or .z.
// "localRotation.x" matches neither test and yields false. The result is written only on success.
bool ParsePropertyName(const std::string& name, PropertySpec& parsed) {
    struct Base {
        const char* name;
        ClipProperty property;
        int channels;
    };
    static const Base kBases[] = {
        {"localPosition", ClipProperty::LocalPosition, 3},
        {"localScale", ClipProperty::LocalScale, 3},
        {"localEulerAngles", ClipProperty::LocalEulerAngles, 3},
        {"localRotation", ClipProperty::LocalRotation, 4},
    };
    for (const Base& b : kBases) {
        const std::string base = b.name;
        if (name == base) {
            parsed = {b.property, -1, b.channels};
            return true;
        }
        // The length test comes first so that indexing the dot is in range: "localPosition.y" has
        // 15 characters, 13 for the base plus 2.
        if (b.channels == 3 && name.size() == base.size() + 2 && name.compare(0, base.size(), base) == 0 &&
            name[base.size()] == '.') {
            const char c = name.back();
            if (c < 'x' || c > 'z') return false;
            parsed = {b.property, c - 'x', 1};
            return true;
        }
    }
    return false;
}

// Reads a per-channel value list (a number when there is one channel).
std::vector<float> Channels(const json& value, int count, const std::string& where) {
    std::vector<float> out;
    // One channel takes -4 or [-4]; with three, a lone number is refused rather than spread over
    // the channels.
    if (value.is_number()) {
        if (count != 1) Fail(where, "needs " + std::to_string(count) + " numbers, not one");
        out.push_back(Number(value, where));
        return out;
    }
    if (!value.is_array() || static_cast<int>(value.size()) != count)
        Fail(where, "needs " + std::to_string(count) + (count == 1 ? " number" : " numbers"));
    for (std::size_t i = 0; i < value.size(); ++i) out.push_back(Number(value[i], where + "[" + std::to_string(i) + "]"));
    return out;
}

// Checks the keys and splits them by channel: out gets one curve per channel, all with identical
// key times. Callers count on that when they read the end time from channel 0 alone. An empty list
// is refused, so each curve has at least one key.
void ParseKeys(const json& keys, int channels, const std::string& where, std::vector<Curve>& out) {
    if (!keys.is_array() || keys.empty()) Fail(where, "needs a non-empty array of keys");
    out.assign(static_cast<std::size_t>(channels), Curve());
    std::vector<std::vector<Keyframe>> perChannel(static_cast<std::size_t>(channels));
    float previous = 0.0f;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& key = keys[i];
        float time = 0.0f;
        std::vector<float> values, in, outT;
        if (key.is_array()) {
            // The time takes the first slot, so a localPosition key has four entries: [0, 0,
            // -0.08, 0] is time 0 with x 0, y -0.08 and z 0.
            if (static_cast<int>(key.size()) != channels + 1)
                Fail(at, "needs a time and " + std::to_string(channels) + (channels == 1 ? " value" : " values"));
            time = Number(key[0], at + "[0]");
            for (int c = 0; c < channels; ++c) values.push_back(Number(key[c + 1], at + "[" + std::to_string(c + 1) + "]"));
        } else if (key.is_object()) {
            // Other names are errors, so that a misspelt optional field such as "inn" is not
            // silently dropped.
            for (const auto& [name, unused] : key.items())
                if (name != "t" && name != "v" && name != "in" && name != "out") Fail(at + "." + name, "is not a key field");
            if (!key.contains("t")) Fail(at + ".t", "is missing");
            if (!key.contains("v")) Fail(at + ".v", "is missing");
            time = Number(key["t"], at + ".t");
            values = Channels(key["v"], channels, at + ".v");
            // An empty vector stands for an absent tangent; Channels never returns an empty one
            // here, since the channel count is at least 1.
            if (key.contains("in")) in = Channels(key["in"], channels, at + ".in");
            if (key.contains("out")) outT = Channels(key["out"], channels, at + ".out");
        } else {
            Fail(at, "must be [time, values...] or an object with \"t\" and \"v\"");
        }
        if (time < 0.0f) Fail(at, "time " + anim_detail::Format(time) + " is negative");
        // Equal times fail too, so no segment has zero length. The comparison uses float values,
        // so times that differ only beyond float precision count as equal. The first key has no
        // predecessor, hence i > 0: a first key at 0 is fine.
        if (i > 0 && !(time > previous))
            Fail(at, "time " + anim_detail::Format(time) + " is not after the previous key (" +
                         anim_detail::Format(previous) + ")");
        previous = time;
        for (int c = 0; c < channels; ++c) {
            Keyframe k = Keyframe::Linear(time, values[static_cast<std::size_t>(c)]);
            // Each side is set by itself, so a key may carry a tangent on one side and take the
            // segment's straight slope on the other.
            if (!in.empty()) {
                k.hasInTangent = true;
                k.inTangent = in[static_cast<std::size_t>(c)];
            }
            if (!outT.empty()) {
                k.hasOutTangent = true;
                k.outTangent = outT[static_cast<std::size_t>(c)];
            }
            perChannel[static_cast<std::size_t>(c)].push_back(k);
        }
    }
    for (int c = 0; c < channels; ++c) out[static_cast<std::size_t>(c)] = Curve(std::move(perChannel[static_cast<std::size_t>(c)]));
}

// Quaternion keys q and -q are the same rotation; keep neighbours in one hemisphere so
// that interpolating between them takes the short way.
void AlignQuaternionKeys(std::vector<Curve>& channels) {
    std::vector<std::vector<Keyframe>> keys;
    for (const Curve& c : channels) keys.push_back(c.Keys());
    // Goes forward so that each key is compared with its already aligned neighbour. Take keys with
    // w 1, -1, 1 and the rest 0: the second gives dot -1 and is flipped to 1, the third then gives
    // 1 and stays.
    for (std::size_t i = 1; i < keys[0].size(); ++i) {
        float dot = 0.0f;
        for (int c = 0; c < 4; ++c) dot += keys[c][i].value * keys[c][i - 1].value;
        if (dot < 0.0f)
            for (int c = 0; c < 4; ++c) {
                Keyframe& k = keys[c][i];
                k.value = -k.value;
                // Slopes change sign with the values, or the curve would leave the key in the
                // wrong direction.
                k.inTangent = -k.inTangent;
                k.outTangent = -k.outTangent;
            }
    }
    for (int c = 0; c < 4; ++c) channels[c] = Curve(std::move(keys[c]));
}

WrapMode ParseWrapMode(const json& value, const std::string& where) {
    if (!value.is_string()) Fail(where, "must be \"Once\", \"Loop\" or \"ClampForever\"");
    const std::string s = value.get<std::string>();
    if (s == "Once") return WrapMode::Once;
    if (s == "Loop") return WrapMode::Loop;
    if (s == "ClampForever") return WrapMode::ClampForever;
    // Fail does not return, so no value is needed after it.
    Fail(where, "\"" + s + "\" is not one of \"Once\", \"Loop\", \"ClampForever\"");
}

// Reads curves and events before the length, because the length is checked against their times or
// derived from them. Anything invalid leaves by FieldError.
std::shared_ptr<AnimationClip> BuildClip(const json& root, const std::string& defaultName) {
    if (!root.is_object()) Fail("", "a clip file holds one JSON object");
    for (const auto& [name, unused] : root.items())
        if (name != "length" && name != "wrapMode" && name != "curves" && name != "events")
            Fail(name, "is not a clip field");

    auto clip = std::make_shared<AnimationClip>();
    clip->name = defaultName;
    if (root.contains("wrapMode")) clip->wrapMode = ParseWrapMode(root["wrapMode"], "wrapMode");

    // Starts at 0, so a clip with no curves, no events and no "length" gets length 0.
    float lastTime = 0.0f;
    if (root.contains("curves")) {
        const json& curves = root["curves"];
        if (!curves.is_array()) Fail("curves", "must be an array");
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const std::string at = "curves[" + std::to_string(i) + "]";
            const json& c = curves[i];
            if (!c.is_object()) Fail(at, "must be an object");
            for (const auto& [name, unused] : c.items())
                if (name != "path" && name != "property" && name != "component" && name != "keys")
                    Fail(at + "." + name, "is not a curve field");
            ClipCurve curve;
            // An absent path means the same as "", which PoseBlender binds to the root object.
            curve.path = c.contains("path") ? anim_detail::String(c["path"], at + ".path") : std::string();
            if (!c.contains("property")) Fail(at + ".property", "is missing");
            const std::string property = anim_detail::String(c["property"], at + ".property");
            int channels = 1;
            // "component" decides how "property" is read: with it, as a name on that component,
            // which is not looked up until the clip is bound; without it, as a transform property.
            // Component curves keep one channel.
            if (c.contains("component")) {
                curve.property = ClipProperty::Float;
                curve.componentType = anim_detail::String(c["component"], at + ".component");
                curve.propertyName = property;
                if (curve.componentType.empty()) Fail(at + ".component", "is empty");
                if (property.empty()) Fail(at + ".property", "is empty");
            } else {
                PropertySpec parsed{};
                if (!ParsePropertyName(property, parsed))
                    Fail(at + ".property",
                         "\"" + property +
                             "\" is not localPosition, localRotation, localEulerAngles or localScale (with .x, .y or "
                             ".z for one axis); a component property needs \"component\"");
                curve.property = parsed.property;
                curve.axis = parsed.axis;
                channels = parsed.channels;
            }
            if (!c.contains("keys")) Fail(at + ".keys", "is missing");
            ParseKeys(c["keys"], channels, at + ".keys", curve.channels);
            // Needs all four channels filled, so it follows ParseKeys. It changes values and
            // slopes but no times.
            if (curve.property == ClipProperty::LocalRotation) AlignQuaternionKeys(curve.channels);
            lastTime = std::max(lastTime, curve.channels[0].EndTime());
            clip->curves.push_back(std::move(curve));
        }
    }
    if (root.contains("events")) {
        const json& events = root["events"];
        if (!events.is_array()) Fail("events", "must be an array");
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string at = "events[" + std::to_string(i) + "]";
            const json& e = events[i];
            if (!e.is_object()) Fail(at, "must be an object");
            for (const auto& [name, unused] : e.items())
                if (name != "time" && name != "function" && name != "string" && name != "float" && name != "int")
                    Fail(at + "." + name, "is not an event field");
            AnimationEvent event;
            if (!e.contains("time")) Fail(at + ".time", "is missing");
            event.time = Number(e["time"], at + ".time");
            if (event.time < 0.0f) Fail(at + ".time", "is negative");
            if (!e.contains("function")) Fail(at + ".function", "is missing");
            event.function = anim_detail::String(e["function"], at + ".function");
            if (event.function.empty()) Fail(at + ".function", "is empty");
            if (e.contains("string")) event.stringParameter = anim_detail::String(e["string"], at + ".string");
            if (e.contains("float")) event.floatParameter = Number(e["float"], at + ".float");
            if (e.contains("int")) event.intParameter = anim_detail::WholeNumber(e["int"], at + ".int");
            lastTime = std::max(lastTime, event.time);
            clip->AddEvent(std::move(event));
        }
    }

    if (root.contains("length")) {
        clip->length = Number(root["length"], "length");
        if (clip->length < 0.0f) Fail("length", "is negative");
        // A stated length may exceed the last key (length 1, last key 0.5) but not cut it off.
        // Each "curves" entry either threw or added one curve, so i is also its index in the file.
        for (std::size_t i = 0; i < clip->curves.size(); ++i)
            if (clip->curves[i].channels[0].EndTime() > clip->length)
                Fail("curves[" + std::to_string(i) + "].keys",
                     "last key time " + anim_detail::Format(clip->curves[i].channels[0].EndTime()) +
                         " is beyond the clip's length " + anim_detail::Format(clip->length));
        // Looking at the last event is enough only while Events() is ordered by time.
        if (!clip->Events().empty() && clip->Events().back().time > clip->length)
            Fail("events", "event time " + anim_detail::Format(clip->Events().back().time) +
                               " is beyond the clip's length " + anim_detail::Format(clip->length));
    } else {
        clip->length = lastTime;
    }
    return clip;
}

// Drops the folders and the last extension: "clips/reload.json" gives "reload".
std::string StemOf(const std::string& source) {
    return std::filesystem::path(source).stem().string();
}

} // namespace

std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& source, LoadReport& report) {
    return anim_detail::ParseAndBuild(text, source, report,
                                      [&](const json& root) { return BuildClip(root, StemOf(source)); });
}

// On success the error text is left as it was, so callers must test the pointer and not the text.
std::shared_ptr<AnimationClip> ParseClip(std::string_view text, const std::string& source, std::string& error) {
    return anim_detail::ParseAndBuild(text, source, error,
                                      [&](const json& root) { return BuildClip(root, StemOf(source)); });
}

std::shared_ptr<AnimationClip> LoadClipFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadFileText(file, text)) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    return ParseClip(text, file.string(), error);
}

namespace {
// Held by pointer so that ParseAndBuild can return null on failure, which an empty Curve could not
// express.
std::shared_ptr<Curve> BuildCurve(const json& keys, const std::string& where) {
    std::vector<Curve> channels;
    ParseKeys(keys, 1, where, channels);
    return std::make_shared<Curve>(std::move(channels[0]));
}
} // namespace

// The empty prefix makes key errors start with "[", as in "[1][0]", and FieldTraits<Curve> tests
// for that bracket when it joins its message. BuildCurve throws before the move, so out keeps its
// old value on failure.
bool ReadCurve(const json& keys, Curve& out, std::string& error) {
    try {
        out = std::move(*BuildCurve(keys, ""));
        return true;
    } catch (const FieldError& ex) {
        error = ex.Text();
        return false;
    }
}

bool ParseCurve(std::string_view text, const std::string& source, Curve& out, std::string& error) {
    auto curve = anim_detail::ParseAndBuild(text, source, error, [](const json& root) { return BuildCurve(root, "keys"); });
    if (!curve) return false;
    out = std::move(*curve);
    return true;
}

} // namespace engine
