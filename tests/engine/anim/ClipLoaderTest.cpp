/*
 * Checks how clips and single curves are read from JSON text, both the values a good text yields
 * and the wording of the error a bad one gives. ParseClip and ParseCurve work on text plus a name
 * that leads the message, while LoadClipFile starts from a path on disk. These three hand failure
 * back as a false result with a message in the caller's string, whereas the designer field reader
 * records an issue in a LoadReport. Errors are compared as text, so rewording one in the loader
 * means changing the expectation here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/anim/ClipLoader.h"
#include "engine/anim/CurveField.h"
#include "support/SourceDir.h"

namespace engine {
namespace {

TEST(ClipLoader, ReadsCurvesEventsAndDefaults) {
    // Both key forms appear here: an array holds the time and then the values, an object names
    // them as t and v and may add the tangents in and out.
    const char* text = R"({
        "wrapMode": "Loop",
        "curves": [
            { "path": "Mag", "property": "localPosition", "keys": [[0, 0, -0.1, 0], [0.5, 0, 0, 0]] },
            { "property": "localEulerAngles.y",
              "keys": [[0, 0], { "t": 0.25, "v": 90, "in": 0, "out": 0 }, [0.75, 0]] },
            { "path": "Panel", "component": "CanvasGroup", "property": "alpha", "keys": [[0, 1]] },
            { "property": "localRotation", "keys": [[0, 0, 0, 0, 1], [0.5, 0, 0, 0, -1]] }
        ],
        "events": [ { "time": 0.6, "function": "Late" }, { "time": 0, "function": "ReadyToReload", "int": 3 } ]
    })";
    std::string error;
    auto clip = ParseClip(text, "clips/reload.json", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "reload") << "a clip is named after its file";
    EXPECT_EQ(clip->wrapMode, WrapMode::Loop);
    // No length field is given. The curves end at 0.5, 0.75, 0 and 0.5 and the last event is at
    // 0.6, so 0.75 wins.
    EXPECT_FLOAT_EQ(clip->length, 0.75f) << "the length defaults to the last key or event";
    ASSERT_EQ(clip->curves.size(), 4u);

    const ClipCurve& mag = clip->curves[0];
    EXPECT_EQ(mag.path, "Mag");
    EXPECT_EQ(mag.property, ClipProperty::LocalPosition);
    ASSERT_EQ(mag.channels.size(), 3u);
    // Channel 1 is y, which goes from -0.1 at time 0 to 0 at 0.5, so halfway it is -0.05.
    EXPECT_FLOAT_EQ(mag.channels[1].Evaluate(0.25f), -0.05f);

    const ClipCurve& yaw = clip->curves[1];
    EXPECT_EQ(yaw.property, ClipProperty::LocalEulerAngles);
    // The ".y" suffix selects axis 1 and leaves a single channel, where the same kind of property
    // without a suffix has one channel per component.
    EXPECT_EQ(yaw.axis, 1);
    ASSERT_EQ(yaw.channels.size(), 1u);
    // The tangent in the text is 0, so the flag has to record that it was given; the value alone
    // could not tell a flat tangent from an absent one.
    EXPECT_TRUE(yaw.channels[0].Keys()[1].hasInTangent);

    EXPECT_EQ(clip->curves[2].property, ClipProperty::Float);
    EXPECT_EQ(clip->curves[2].componentType, "CanvasGroup");
    EXPECT_EQ(clip->curves[2].propertyName, "alpha");

    // (0,0,0,-1) is the same rotation as (0,0,0,1): the loader keeps keys in one hemisphere.
    EXPECT_FLOAT_EQ(clip->curves[3].channels[3].Evaluate(0.5f), 1.0f);

    // The text lists the event at 0.6 first, so finding ReadyToReload at index 0 shows that events
    // are put in time order.
    ASSERT_EQ(clip->Events().size(), 2u);
    EXPECT_EQ(clip->Events()[0].function, "ReadyToReload");
    EXPECT_EQ(clip->Events()[0].intParameter, 3);
}

TEST(ClipLoader, ErrorsNameTheFileAndTheField) {
    using namespace std::string_literals;
    // The text is a std::string because one case has a NUL in the middle: with the s suffix its
    // literal keeps the bytes after the NUL, which a plain C string would drop. The expected text
    // is only the start of the message, so a case may stop before a long list of allowed names.
    struct Case {
        std::string text;
        const char* expected;
    } const cases[] = {
        {R"({"curves": [)", "bad.json: line 1, column 13: not valid JSON: syntax error"},
        {R"([1, 2])", "bad.json: a clip file holds one JSON object"},
        {R"({"lenght": 1})", "bad.json: lenght: is not a clip field"},
        {R"({"wrapMode": "Forever"})", "bad.json: wrapMode: \"Forever\" is not one of"},
        {R"({"length": -1})", "bad.json: length: is negative"},
        {R"({"curves": [{"property": "position", "keys": [[0, 1, 2, 3]]}]})",
         "bad.json: curves[0].property: \"position\" is not localPosition"},
        {R"({"curves": [{"property": "localPosition.w", "keys": [[0, 1]]}]})", "bad.json: curves[0].property:"},
        {R"({"curves": [{"property": "localScale"}]})", "bad.json: curves[0].keys: is missing"},
        {R"({"curves": [{"property": "localScale", "keys": [[0, 1, 1]]}]})",
         "bad.json: curves[0].keys[0]: needs a time and 3 values"},
        {R"({"curves": [{"property": "localScale.x", "keys": [[0, 1], [0.5, "big"]]}]})",
         "bad.json: curves[0].keys[1][1]: must be a number"},
        {R"({"curves": [{"property": "localScale.x", "keys": [[0.4, 1], [0.3, 2]]}]})",
         "bad.json: curves[0].keys[1]: time 0.3 is not after the previous key (0.4)"},
        {R"({"curves": [{"property": "localScale.x", "keys": [{"t": 0, "v": 1, "slope": 2}]}]})",
         "bad.json: curves[0].keys[0].slope: is not a key field"},
        {R"({"curves": [{"property": "localPosition", "keys": [{"t": 0, "v": [1, 2, 3], "in": [0, 0]}]}]})",
         "bad.json: curves[0].keys[0].in: needs 3 numbers"},
        {R"({"curves": [{"component": "CanvasGroup", "property": "", "keys": [[0, 1]]}]})",
         "bad.json: curves[0].property: is empty"},
        {R"({"length": 0.5, "curves": [{"property": "localScale.x", "keys": [[0, 1], [0.8, 2]]}]})",
         "bad.json: curves[0].keys: last key time 0.8 is beyond the clip's length 0.5"},
        {R"({"events": [{"time": 0.1}]})", "bad.json: events[0].function: is missing"},
        {R"({"length": 0.5, "events": [{"time": 0.9, "function": "X"}]})",
         "bad.json: events: event time 0.9 is beyond the clip's length 0.5"},
        {R"({"events": [{"time": 0.1, "function": "X", "int": 1.5}]})", "bad.json: events[0].int: must be a whole number"},
        {R"({"length": 1e400})", "bad.json: line 1, column 12: the number 1e400 is too large"},
        {"{\"length\": 1}\n\0{}"s, "bad.json: line 2, column 1: a NUL byte (JSON text cannot hold one)"},
        {R"({"length": 1} {})", "bad.json: line 1, column 15: not valid JSON: syntax error"},
        {R"({"length": 1e39})", "bad.json: length: value 1e+39 is out of range for a float"},
        {R"({"curves": [{"property": "localScale.x", "keys": [[0, -1e39]]}]})",
         "bad.json: curves[0].keys[0][1]: value -1e+39 is out of range for a float"},
        {R"({"events": [{"time": 0.1, "function": "X", "int": 4294967296}]})",
         "bad.json: events[0].int: value 4294967296 is out of range (-2147483648..2147483647)"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message left by the previous one cannot satisfy
        // the check.
        std::string error;
        EXPECT_FALSE(ParseClip(c.text, "bad.json", error)) << c.text;
        // With position 0, rfind can match only at the very start, which makes this a "starts
        // with" test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
    }
}

TEST(ClipLoader, MissingFileIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(LoadClipFile("no/such/clip.json", error));
    // Searched for anywhere in the message, since the rest of the path may stand in front of the
    // file name.
    EXPECT_NE(error.find("clip.json: cannot be read"), std::string::npos) << error;
}

TEST(ClipLoader, EveryShippedClipLoads) {
    const auto folder = testing_support::SourceDir() / "data" / "clips";
    // Stops the test here when the folder is absent, because the directory iterator below would
    // throw.
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::string error;
        // EXPECT rather than ASSERT, so one run lists every clip that fails to load.
        EXPECT_TRUE(LoadClipFile(entry.path(), error)) << error;
        ++count;
    }
    // Without this an empty folder would pass with nothing checked.
    EXPECT_GT(count, 0);
}

TEST(CurveField, ParsesOneChannelKeys) {
    Curve curve;
    std::string error;
    ASSERT_TRUE(ParseCurve(R"([[0, 0.3], {"t": 0.5, "v": 1, "in": 0, "out": 0}, [1, 0.3]])", "ease", curve, error))
        << error;
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 1.0f);
    // A plain curve has one channel, so a key of three numbers has one value too many. The name
    // passed in leads the message, and the key's place follows without the curves[i] part that a
    // clip adds.
    EXPECT_FALSE(ParseCurve(R"([[0, 1, 2]])", "AutoInspectorPref.inspectCurve", curve, error));
    EXPECT_EQ(error, "AutoInspectorPref.inspectCurve: keys[0]: needs a time and 1 value");
    // Columns count from 1: in this text the two brackets, the 0, the comma and the space take
    // columns 1 to 5, so the number starts at 6.
    EXPECT_FALSE(ParseCurve("[[0, 1e400]]", "ease", curve, error));
    EXPECT_EQ(error, "ease: line 1, column 6: the number 1e400 is too large");
}

} // namespace
} // namespace engine

namespace engine {
namespace {

TEST(CurveField, DesignerFieldsReadCurvesAndReportTheKey) {
    LoadReport report;
    FieldReader reader(report, "data/templates/AutoInspectorPref.json", nullptr);
    // Not used by name again, but it must stay alive during the reads: it supplies the object and
    // field names that the issue text below shows between the file and the message.
    FieldReader::Location at(reader, "AutoInspectorPref", "AutoInspector.inspectCurve");
    Curve curve;
    ASSERT_TRUE(FieldTraits<Curve>::Read(Json::parse(R"([[0, 0.3], [1, 1]])"), curve, reader));
    // Halfway between 0.3 and 1 is 0.65.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.65f);
    // Two keys at the same time are refused when read from data, unlike Curve::AddKey, where the
    // later key replaces the earlier.
    EXPECT_FALSE(FieldTraits<Curve>::Read(Json::parse(R"([[0, 0.3], [0, 1]])"), curve, reader));
    // The successful read added nothing, so the single issue belongs to the second read.
    ASSERT_EQ(report.Issues().size(), 1u);
    EXPECT_EQ(report.Issues()[0].ToString(),
              "data/templates/AutoInspectorPref.json: AutoInspectorPref: AutoInspector.inspectCurve: curve keys[1]: "
              "time 0 is not after the previous key (0)");
}

} // namespace
} // namespace engine
