/*
 * Feeds small JSON data folders through the loader and compares either the built objects or the
 * exact text of the reported issues. A fixture gives each test its own temporary folder with
 * scenes and templates subfolders, and registers the component types that the JSON names. The
 * usual path is to write the files, load the index, then build one scene or check the whole
 * folder, with problems gathered in a LoadReport. The same component types also serve smaller
 * tests of the field reader, reading properties by name and action lists. Types must be in the
 * global registry before a file that names them is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Instantiate.h"

namespace fs = std::filesystem;

namespace {

enum class Mode { SAFE, SINGLE, AUTO };

} // namespace

// These strings are what a data file may write for the enum. Their order shows in the message for
// a bad value: "BURST" is answered with "expected one of SAFE, SINGLE, AUTO".
BW_ENUM_NAMES(Mode, {"SAFE", Mode::SAFE}, {"SINGLE", Mode::SINGLE}, {"AUTO", Mode::AUTO});

namespace {

// A plain struct rather than a component, used as the element type of Part::ranges. An element may
// leave keys out: {"max": 5} in the first scene loads without an issue.
struct Range {
    float min = 0, max = 0;
    static void DeclareFields(engine::FieldSet<Range>& f) {
        f.Add("min", &Range::min);
        f.Add("max", &Range::max);
    }
};

// Holds one field for each kind of value that the loader tests need: numbers, text, an enum, a
// vector, a colour, a list of structs, single and listed references, and a template name. The
// initialisers differ from the values in the first scene, so a field that was skipped in loading
// would show.
struct Part : engine::Component {
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Mode mode = Mode::SAFE;
    glm::vec3 offset{0};
    engine::Color tint;
    std::vector<Range> ranges;
    engine::Handle<engine::Transform> target;
    engine::Handle<Part> partner;
    std::vector<engine::Handle<engine::SceneObject>> others;
    // Keeps the template's name. A name without a template, such as "Ghost" in the bad scene, is
    // reported when the field is checked.
    engine::TemplateRef spawn;
    // What the references held when the created call ran.
    bool targetSetAtCreation = false;

    // The strings are the JSON keys, and they return in issue texts behind the type name, as in
    // "Part.count". A key that is not declared is an unknown field, so data cannot set
    // targetSetAtCreation; it is left out here on purpose of staying a pure record of what
    // OnCreated saw.
    static void DeclareFields(engine::FieldSet<Part>& f) {
        f.Add("speed", &Part::speed);
        f.Add("count", &Part::count);
        f.Add("flag", &Part::flag);
        f.Add("label", &Part::label);
        f.Add("mode", &Part::mode);
        f.Add("offset", &Part::offset);
        f.Add("tint", &Part::tint);
        f.Add("ranges", &Part::ranges);
        f.Add("target", &Part::target);
        f.Add("partner", &Part::partner);
        f.Add("others", &Part::others);
        f.Add("spawn", &Part::spawn);
    }
    // Takes a snapshot at the moment of the call. Looking at target after the build could not tell
    // whether the reference was wired before or after creation, but this flag can.
    void OnCreated() override { targetSetAtCreation = static_cast<bool>(target); }
};

struct SpecialPart : Part {
    float extra = 0;
    static void DeclareFields(engine::FieldSet<SpecialPart>& f) {
        // Brings in the fields of Part, so one "fields" object can set both "speed" and "extra" on
        // a SpecialPart.
        f.Inherit<Part>();
        f.Add("extra", &SpecialPart::extra);
    }
};

struct DataFixture : ::testing::Test {
    // The process id keeps parallel runs of the test program apart, and the test name keeps tests
    // within one process apart. The initialiser runs while the fixture is constructed, when
    // GoogleTest has already set the current test.
    fs::path dir = fs::temp_directory_path() / ("bw-data-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folders have to exist before Write is used, because an ofstream does not create missing
    // directories. The registration goes to a global registry and is repeated for each test that
    // uses the fixture, so adding the same type under the same name again has to stay allowed.
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        engine::ComponentRegistry::Global().Add<Part>("Part");
        engine::ComponentRegistry::Global().Add<SpecialPart>("SpecialPart");
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is flushed and closed at the end of the statement, so the text is on
    // disk before a library reads it. Streaming a std::string writes its full length, which lets a
    // test put a NUL byte into a file.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

// The paths inside a template start at the template's own root name. "Widget/Tip" names an object,
// and ":Part" behind it picks a component on that object. Because the root refers to its own
// child, a copy that kept pointing at some other copy's child can be detected.
const char* kWidget = R"({"object": {"name": "Widget",
  "components": [{"type": "Part", "fields": {"target": "Widget/Tip", "partner": "Widget/Tip:Part"}}],
  "children": [{"name": "Tip", "components": [{"type": "Part"}]}]}})";

TEST_F(DataFixture, SceneSetsEveryFieldKindAndWiresReferencesBeforeCreation) {
    Write("scenes.json", R"({"scenes": ["one"]})");
    Write("templates/Widget.json", kWidget);
    // Gun refers to Gun/Bolt, which comes later in the same text, so the reference cannot be
    // resolved at the point where it is read. The single number for "scale" applies to each axis,
    // and the null in "others" is a deliberate empty entry.
    Write("scenes/one.json", R"({"objects": [
      {"name": "Gun", "layer": 9, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
       "components": [{"type": "SpecialPart", "fields": {
          "speed": 2.5, "count": 3, "flag": true, "label": "hi", "mode": "AUTO", "offset": [1, 0, -1],
          "tint": "#ff000080", "ranges": [{"min": 1, "max": 2}, {"max": 5}], "target": "Gun/Bolt",
          "partner": "Gun/Bolt:Part", "others": ["Gun", "Gun/Bolt", null], "spawn": "Widget", "extra": 7}}],
       "children": [{"name": "Bolt", "active": false, "components": [{"type": "Part", "enabled": false}]}]}]})");
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    engine::World world;
    // The streamed message is evaluated only when the assertion fails, so Issues()[0] is not
    // touched while the report is empty.
    ASSERT_TRUE(library.BuildScene(world, "one", report)) << report.Issues()[0].ToString();

    auto* gun = world.FindObject("Gun");
    ASSERT_NE(gun, nullptr);
    auto* p = gun->GetComponent<SpecialPart>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gun->Layer(), 9);
    // Reading y shows that the single scale value 2 reached more than the first axis.
    EXPECT_FLOAT_EQ(gun->GetTransform().LocalScale().y, 2.0f);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mode, Mode::AUTO);
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // The colour text is read as red, green, blue, alpha in hex pairs. ff gives 255 / 255 = 1 for
    // red, and 80 is 128, so alpha is 128 / 255, about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    ASSERT_EQ(p->ranges.size(), 2u);
    EXPECT_FLOAT_EQ(p->ranges[1].max, 5.0f);
    EXPECT_FLOAT_EQ(p->extra, 7.0f);
    auto* bolt = world.FindObject("Gun/Bolt");
    // The same path leads to different things depending on the handle type: "Gun/Bolt" in a
    // Transform handle gives that object's transform, while in "others" it gives the object
    // itself.
    EXPECT_EQ(p->target.Get(), &bolt->GetTransform());
    EXPECT_EQ(p->partner.Get(), bolt->GetComponent<Part>());
    ASSERT_EQ(p->others.size(), 3u);
    EXPECT_EQ(p->others[1].Get(), bolt);
    // The null keeps its place in the list as an empty handle, which is why the size above is 3
    // and not 2.
    EXPECT_FALSE(p->others[2]);
    // Proves the order of the build: references are resolved first and OnCreated runs after that,
    // even for a target that stands later in the file.
    EXPECT_TRUE(p->targetSetAtCreation);
    EXPECT_FALSE(bolt->ActiveSelf());
    EXPECT_FALSE(bolt->GetComponent<Part>()->Enabled());
    EXPECT_EQ(p->spawn.name, "Widget");
}

// Two copies of one template must each point at their own Tip. Sharing a resolved reference
// between copies would make the second part steer the first one's child.
TEST_F(DataFixture, ClonesReferenceIntoThemselves) {
    Write("scenes.json", R"({"scenes": []})");
    Write("templates/Widget.json", kWidget);
    engine::DataLibrary library(dir.string());
    // Instantiate takes neither a library nor a world, so both are made current before it is
    // called.
    library.MakeCurrent();
    engine::LoadReport report;
    library.LoadIndex(report);
    engine::World world;
    world.MakeCurrent();
    auto* a = engine::InstantiateAs<Part>({"Widget"});
    auto* b = engine::InstantiateAs<Part>({"Widget"}, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->target.Get(), &a->Owner().Find("Tip")->GetTransform());
    EXPECT_EQ(b->target.Get(), &b->Owner().Find("Tip")->GetTransform());
    // The two checks above compare each part with its own child; this one rules out that both
    // lookups ended at the same transform.
    EXPECT_NE(a->target.Get(), b->target.Get());
    EXPECT_TRUE(a->targetSetAtCreation);
    // An unknown template name gives a null result, so callers have to test the pointer.
    EXPECT_EQ(engine::Instantiate({"Nope"}), nullptr);
}

// Puts many mistakes into one folder and expects each to be reported in a single pass. A mistake
// in one field must not hide the next field, the child objects or the other files.
TEST_F(DataFixture, EveryProblemNamesFileObjectPathAndField) {
    Write("scenes.json", R"({"scenes": ["bad", "missing"]})");
    Write("templates/Widget.json", kWidget);
    // A template that contains itself would expand without end. The nesting limit has to cut it
    // off and report it.
    Write("templates/Loop.json", R"({"object": {"name": "L", "children": [{"name": "x", "template": "Loop"}]}})");
    // "Gun:Nope" splits at the colon into an object that exists and a component type that does
    // not, so its message differs from the one for "Gun/Nope", where the object itself is missing.
    // The child without a name takes its template's name, which gives the path Gun/Ghost.
    Write("scenes/bad.json", R"({"objects": [
      {"name": "Gun", "components": [
        {"type": "Nope"},
        {"type": "Part", "fields": {"sped": 1, "mode": "BURST", "target": "Gun/Nope", "partner": "Gun:Nope",
                                    "count": 1.5, "label": 3, "tint": [2, 0, 0], "spawn": "Ghost",
                                    "ranges": [{"min": "x"}]}}],
       "children": [{"name": "Bolt", "colour": 1}, {"template": "Ghost"}]}]})");
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    library.CheckAll(report);
    std::vector<std::string> lines;
    for (const auto& i : report.Issues()) lines.push_back(i.ToString());
    // generic_string writes forward slashes on every platform, which is the form the issues use
    // for file names.
    const std::string f = (dir / "scenes/bad.json").generic_string();
    const std::vector<std::string> expected = {
        f + ": Gun: components[0]: unknown component type \"Nope\"",
        f + ": Gun: Part.sped: unknown field",
        f + ": Gun: Part.mode: unknown member \"BURST\" of Mode (expected one of SAFE, SINGLE, AUTO)",
        f + ": Gun: Part.count: expected a whole number, got a number",
        f + ": Gun: Part.label: expected a string, got a whole number",
        f + ": Gun: Part.tint: colour element 0 is outside 0..1",
        f + ": Gun: Part.spawn: unknown template \"Ghost\"",
        f + ": Gun: Part.ranges[0].min: expected a number, got a string",
        f + ": Gun/Bolt: colour: unknown key",
        f + ": Gun/Ghost: template: unknown template \"Ghost\"",
        f + ": Gun: Part.target: no object at \"Gun/Nope\"",
        f + ": Gun: Part.partner: no component \"Nope\" on \"Gun\"",
        (dir / "scenes/missing.json").generic_string() + ": cannot open the file",
    };
    // Looks up each expected line without regard to order, and extra issues do not fail the test.
    // The self-containing template is one source of such extra lines.
    for (const auto& e : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), e), lines.end()) << "missing: " << e;
    bool loopReported = false;
    // Only a part of the message is matched, so the test does not depend on which path the nesting
    // had reached when it was stopped.
    for (const auto& l : lines) loopReported |= l.find("nest too deeply") != std::string::npos;
    EXPECT_TRUE(loopReported);
}

// A bad index makes LoadIndex return false, yet the library can still be checked afterwards. The
// entry 1 in the scene list is not a name, and the broken template is still found. The index issue
// comes first, which the two checks by position rely on.
TEST_F(DataFixture, BrokenJsonAndBadIndexAreReportedNotFatal) {
    Write("scenes.json", R"({"scenes": [1]})");
    Write("templates/Broken.json", "{\"object\": {");
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    EXPECT_FALSE(library.LoadIndex(report));
    library.CheckAll(report);
    ASSERT_EQ(report.Issues().size(), 2u);
    EXPECT_EQ(report.Issues()[0].field, "scenes[0]");
    EXPECT_NE(report.Issues()[1].message.find("not valid JSON"), std::string::npos);
}

// Children nested without end would overflow the stack of the recursive builder; the data
// gets 128 levels of objects per file, and an error at the object whose children go deeper.
TEST_F(DataFixture, ObjectsNestedTooDeeplyAreAnErrorNotACrash) {
    // Far above the limit of 128, so a builder that recursed for each level of the data would go
    // very deep before stopping.
    constexpr int kLevels = 30000;
    std::string text = "{\"objects\": [";
    // Each round opens one object and its children array, and the second loop closes them with the
    // matching "]}". The result is valid JSON, so the error comes from the nesting limit and not
    // from the parser.
    for (int i = 0; i < kLevels; ++i) text += "{\"name\": \"a\", \"children\": [";
    text += "{\"name\": \"z\"}";
    for (int i = 0; i < kLevels; ++i) text += "]}";
    text += "]}";
    Write("scenes.json", R"({"scenes": ["deep"]})");
    Write("scenes/deep.json", text);
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    engine::World world;
    EXPECT_FALSE(library.BuildScene(world, "deep", report));
    // Exactly one issue: the cut is reported once, not again for each of the thousands of levels
    // left out.
    ASSERT_EQ(report.Issues().size(), 1u);
    std::string path = "a";
    // Starts with one "a" and appends 127 more, so the path has 128 names. That is the deepest
    // object still allowed, and its "children" field is the one reported.
    for (int i = 1; i < 128; ++i) path += "/a";
    EXPECT_EQ(report.Issues()[0].objectPath, path);
    EXPECT_EQ(report.Issues()[0].field, "children");
    EXPECT_EQ(report.Issues()[0].message, "objects nest more than 128 levels deep; the deeper ones are left out");
}

// Positions are scoped: leaving a scope, by return or by exception, puts the previous one back,
// and a deferred reference reports where it was read.
TEST(FieldReaderTest, LocationsRestoreThemselves) {
    engine::LoadReport report;
    engine::FieldReader r(report, "f.json", nullptr);
    {
        // Sets both the object path and the field for as long as the variable lives.
        engine::FieldReader::Location object(r, "Gun/Bolt", "Part.list");
        try {
            // Given only a field, a Location keeps the object path of the enclosing one. Here the
            // field becomes "Part.list[2]" and the object stays "Gun/Bolt".
            engine::FieldReader::Location item(r, r.Field() + "[2]");
            // The function does not run here. The reader remembers the present position with it,
            // so the later error still names element 2 although both Location objects are gone by
            // then.
            r.Defer([](const engine::ReferenceScope&, engine::FieldReader& late) { late.Error("late"); });
            // Unwinding destroys the inner Location before the handler runs, so "boom" is reported
            // at "Part.list" without the "[2]".
            throw std::runtime_error("boom");
        } catch (const std::exception& ex) {
            r.Error(ex.what());
        }
    }
    r.Error("file");
    r.RunFixups(engine::ReferenceScope());
    // Running the fix-ups moved the reader to the remembered position for a while. This error
    // shows that it came back to the bare file afterwards.
    r.Error("after");
    std::vector<std::string> lines;
    for (const auto& i : report.Issues()) lines.push_back(i.ToString());
    EXPECT_EQ(lines, (std::vector<std::string>{"f.json: Gun/Bolt: Part.list: boom", "f.json: file",
                                                "f.json: Gun/Bolt: Part.list[2]: late", "f.json: after"}));
}

// A file the JSON parser rejects in any way, or a number that does not fit its field, is one
// issue naming the file (with the line where the parser stopped) or the field; the other
// files still load. Cases are "scene text" -> "issue after the file name".
TEST_F(DataFixture, BadNumbersAndStrayTextAreIssuesNotCrashes) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string expected;
    };
    // Two limits are tested. 1e400 does not fit a double, so the parser stops the whole file and
    // gives line and column; 1e39 fits a double but not a float (largest about 3.4e38), so only
    // the field is reported. 4294967296 is 2^32 and would become 0 if cut to 32 bits, so the range
    // has to be checked before the value is narrowed. The s suffix keeps the text behind the
    // embedded NUL, which a plain C string would lose.
    const Case cases[] = {
        {"{\"objects\": [\n  {\"name\": \"A\", \"position\": [1e400, 0, 0]}]}",
         "line 2, column 30: the number 1e400 is too large"},
        {"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Part\", \"fields\": {\"speed\": -2e999}}]}]}",
         "line 1, column 80: the number -2e999 is too large"},
        {"{\"objects\": []}\0{\"objects\": 5}"s, "line 1, column 16: a NUL byte (JSON text cannot hold one)"},
        {"{\"objects\": []}\n]", "line 2, column 1: not valid JSON: syntax error while parsing value - unexpected ']'; "
                                 "expected end of input"},
        {R"({"objects": [{"name": "A", "keepAcrossLoads": 1}]})", "A: keepAcrossLoads: expected true or false, got a whole number"},
        {R"({"objects": [{"template": "Widget", "overrides": [{"path": 3, "type": "Part", "fields": {}}]}]})",
         "Widget: overrides[0]: expected {\"path\": ..., \"type\": ..., \"fields\": {...}}"},
        {R"({"objects": [{"name": "A", "scale": 1e39}]})", "A: scale: value 1e+39 is out of range for a float"},
        {R"({"objects": [{"name": "A", "position": [0, -1e39, 0]}]})",
         "A: position: element 1: value -1e+39 is out of range for a float"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Part", "fields": {"speed": 3.5e38}}]}]})",
         "A: Part.speed: value 3.5e+38 is out of range for a float"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Part", "fields": {"count": 4294967296}}]}]})",
         "A: Part.count: value 4294967296 is out of range (-2147483648..2147483647)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Part", "fields": {"count": 18446744073709551615}}]}]})",
         "A: Part.count: value 18446744073709551615 is out of range (-2147483648..2147483647)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Part", "fields": {"ranges": [{"max": 1e39}]}}]}]})",
         "A: Part.ranges[0].max: value 1e+39 is out of range for a float"},
    };
    std::string list;
    // Each entry ends with a comma and a space. The closing "fine" below follows the last one, so
    // the list is valid JSON.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Write("scenes/s" + std::to_string(i) + ".json", cases[i].text);
        list += "\"s" + std::to_string(i) + "\", ";
    }
    Write("scenes/fine.json", R"({"objects": [{"name": "Fine", "components": [{"type": "Part", "fields": {"speed": 3e38}}]}]})");
    Write("scenes.json", "{\"scenes\": [" + list + "\"fine\"]}");
    // The case with the bad override uses this template. Without the file, an unknown template
    // would be reported as well and the case would no longer give a single issue.
    Write("templates/Widget.json", kWidget);
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    library.CheckAll(report);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string file = (dir / ("scenes/s" + std::to_string(i) + ".json")).generic_string();
        std::vector<std::string> got;
        for (const auto& issue : report.Issues())
            if (issue.file == file) got.push_back(issue.ToString().substr(file.size() + 2));
        EXPECT_EQ(got, std::vector<std::string>{cases[i].expected}) << cases[i].text;
    }
    engine::World world;
    // A fresh report, because the first one already holds the issues of the bad files.
    engine::LoadReport fine;
    EXPECT_TRUE(library.BuildScene(world, "fine", fine));
    // 3e38 lies just below the largest float and must load unchanged. It guards against a range
    // check that is too strict.
    EXPECT_FLOAT_EQ(world.FindObject("Fine")->GetComponent<Part>()->speed, 3e38f);
}

} // namespace

#include "engine/data/Properties.h"

namespace {

struct Gauge : engine::Component {
    float level = 0.25f;
    Mode mode = Mode::SINGLE;
    engine::Handle<engine::SceneObject> link;
    // The cast cuts off the fraction. With the default level, 0.25 * 8 gives exactly 2, the value
    // expected in the test below.
    int Doubled() const { return static_cast<int>(level * 8); }
    static void DeclareFields(engine::FieldSet<Gauge>& f) {
        f.Add("level", &Gauge::level);
        f.Add("mode", &Gauge::mode);
        f.Add("link", &Gauge::link);
        // A property is computed from the component when it is read and has no member behind it to
        // write to.
        f.AddProperty("Doubled", [](const Gauge& g) { return engine::Json(g.Doubled()); });
    }
};

TEST(PropertiesTest, FieldsAndPropertiesReadBackByName) {
    engine::ComponentRegistry::Global().Add<Gauge>("Gauge");
    engine::World world;
    auto& o = world.CreateObject("Panel");
    auto* g = o.AddComponent<Gauge>();
    g->link = &o;
    struct Case {
        const char* property;
        engine::Json expected;
    };
    // 0.25 has an exact binary form, so the float field compares equal to the double in the JSON
    // value. The enum reads back as its name and the handle as the object's path. "enabled" is not
    // declared by Gauge and is still readable.
    const Case cases[] = {
        {"level", 0.25}, {"mode", "SINGLE"}, {"link", "Panel"}, {"Doubled", 2}, {"enabled", true},
    };
    for (const auto& c : cases) {
        engine::Json out;
        std::string error;
        ASSERT_TRUE(engine::ReadProperty(*g, c.property, out, error)) << error;
        EXPECT_EQ(out, c.expected) << c.property;
    }
    engine::Json out;
    std::string error;
    // A failed read returns false and explains itself through error, naming both the component
    // type and the property.
    EXPECT_FALSE(engine::ReadProperty(*g, "nope", out, error));
    EXPECT_EQ(error, "Gauge has no readable property \"nope\"");
    world.DestroyNow(o);
    EXPECT_EQ(engine::FieldTraits<engine::Handle<engine::SceneObject>>::Write(g->link), engine::Json());
}

} // namespace

namespace {

struct Lamp : engine::Component {
    int toggles = 0;
    float level = 0;
    void Toggle() { ++toggles; }
    void SetLevel(float v) { level = v; }
    // Declares methods and no fields. An action in a data file can call them by name, while
    // toggles and level are out of reach for a "fields" object. One method takes nothing and the
    // other a float, so both ways of calling are covered.
    static void DeclareFields(engine::FieldSet<Lamp>& f) {
        f.AddMethod("Toggle", &Lamp::Toggle);
        f.AddMethod("SetLevel", &Lamp::SetLevel);
    }
};

struct Switch : engine::Component {
    engine::ActionList onClick;
    static void DeclareFields(engine::FieldSet<Switch>& f) { f.Add("onClick", &Switch::onClick); }
};

// Moves one listener from a to b to c and counts calls in heard. The different weights (1, 100 and
// 10) show from the sum alone which listener ran.
TEST(ActionListTest, MovingKeepsCodeListeners) {
    int heard = 0;
    engine::ActionList a;
    const engine::EventToken token = a.AddListener([&] { ++heard; });
    engine::ActionList b(std::move(a));
    b.Invoke();
    EXPECT_EQ(heard, 1) << "a move-constructed list keeps the listeners";
    engine::ActionList c;
    // This listener belongs to the list that is about to be overwritten. If it survived the
    // assignment, heard would be 102 instead of 2 after the next Invoke.
    c.AddListener([&] { heard += 100; });
    c = std::move(b);
    c.Invoke();
    EXPECT_EQ(heard, 2) << "a move-assigned list takes the source's listeners in place of its own";
    // The token was handed out by a, two moves earlier.
    c.RemoveListener(token);
    c.Invoke();
    EXPECT_EQ(heard, 2) << "tokens stay valid on the new owner";
    // Invoking a adds nothing, and b, which was moved from as well, accepts a new listener: 2 + 10
    // = 12.
    a.Invoke();
    b.AddListener([&] { heard += 10; });
    b.Invoke();
    EXPECT_EQ(heard, 12) << "a moved-from list is empty and usable";
}

TEST_F(DataFixture, ActionListsCallBoundMethodsAndReportBadBindings) {
    engine::ComponentRegistry::Global().Add<Lamp>("Lamp");
    engine::ComponentRegistry::Global().Add<Switch>("Switch");
    Write("scenes.json", R"({"scenes": ["room", "bad"]})");
    // "Lamp:Lamp" is object path and component type, which happen to share a name. The number 0.5
    // is stored in the binding and handed to SetLevel at each Invoke.
    Write("scenes/room.json", R"({"objects": [
      {"name": "Lamp", "components": [{"type": "Lamp"}]},
      {"name": "Switch", "components": [{"type": "Switch", "fields": {"onClick": [
          {"target": "Lamp:Lamp", "method": "Toggle"}, {"target": "Lamp:Lamp", "method": "SetLevel", "argument": 0.5}]}}]}]})");
    Write("scenes/bad.json", R"({"objects": [
      {"name": "Lamp", "components": [{"type": "Lamp"}]},
      {"name": "Switch", "components": [{"type": "Switch", "fields": {"onClick": [
          {"target": "Lamp:Lamp", "method": "Explode"}, {"target": "Lamp:Lamp", "method": "SetLevel", "argument": "x"},
          {"target": "Lamp", "method": "Toggle"}, {"target": "Nowhere:Lamp", "method": "Toggle"}]}}]}]})");
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    engine::World world;
    ASSERT_TRUE(library.BuildScene(world, "room", report));
    auto* lamp = world.FindObject("Lamp")->GetComponent<Lamp>();
    auto* sw = world.FindObject("Switch")->GetComponent<Switch>();
    int heard = 0;
    // A listener added in code sits in the same list as the bindings from the data, and one Invoke
    // reaches both.
    sw->onClick.AddListener([&] { ++heard; });
    sw->onClick.Invoke();
    EXPECT_EQ(lamp->toggles, 1);
    EXPECT_FLOAT_EQ(lamp->level, 0.5f);
    EXPECT_EQ(heard, 1);
    // Destroys the whole object, so lamp must not be used below this point. The bindings in the
    // switch stay behind without a target, and only the code listener raises heard.
    world.DestroyNow(lamp->Owner());
    sw->onClick.Invoke(); // a gone target is skipped
    EXPECT_EQ(heard, 2);

    engine::LoadReport bad;
    engine::World other;
    EXPECT_FALSE(library.BuildScene(other, "bad", bad));
    std::vector<std::string> lines;
    for (const auto& i : bad.Issues()) lines.push_back(i.field + ": " + i.message);
    // Each binding fails for its own reason and is reported under its own index: an unknown
    // method, an argument of the wrong type, a target without a component type, and an object that
    // does not exist. One bad binding does not keep the others from being checked.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Switch.onClick[0]: Lamp has no method \"Explode\" for actions",
                         "Switch.onClick[1]: Lamp.SetLevel needs a number",
                         "Switch.onClick[2]: target \"Lamp\" needs the component type: \"path:Type\"",
                         "Switch.onClick[3]: no object at \"Nowhere\"",
                     }));
}

} // namespace

namespace {

// Two overrides of the same list field: the second replaces the list that the first one's
// pending references point into. Under ASan a fix-up that outlived its storage shows up as a
// use after free; the second override must win.
TEST_F(DataFixture, AFieldOverriddenTwiceKeepsTheLastValueSafely) {
    engine::ComponentRegistry::Global().Add<Lamp>("Lamp");
    engine::ComponentRegistry::Global().Add<Switch>("Switch");
    Write("scenes.json", R"({"scenes": ["twice"]})");
    // Holds all three components on its root, so the overrides below can replace a list of handles
    // and a list of actions on the same object.
    Write("templates/Holder.json", R"({"object": {"name": "Holder",
      "components": [{"type": "Part"}, {"type": "Switch"}, {"type": "Lamp"}],
      "children": [{"name": "A"}, {"name": "B"}]}})");
    // The instance is named "H", so reference paths start with "H" and not with "Holder". The
    // lists of the second round are longer than those of the first, so their storage has to grow
    // or be replaced while the first round's references may still be waiting.
    Write("scenes/twice.json", R"({"objects": [{"name": "H", "template": "Holder", "overrides": [
      {"type": "Part", "fields": {"others": ["H/A"], "ranges": [{"min": 1}]}},
      {"type": "Switch", "fields": {"onClick": [{"target": "H:Lamp", "method": "Toggle"}]}},
      {"type": "Part", "fields": {"others": ["H/B", "H/A", "H", "H/B", "H/A"], "ranges": [{"min": 2}, {"min": 3}]}},
      {"type": "Switch", "fields": {"onClick": [{"target": "H:Lamp", "method": "SetLevel", "argument": 0.5},
                                               {"target": "H:Lamp", "method": "Toggle"},
                                               {"target": "H:Lamp", "method": "Toggle"}]}}]}]})");
    engine::DataLibrary library(dir.string());
    engine::LoadReport report;
    library.LoadIndex(report);
    engine::World world;
    ASSERT_TRUE(library.BuildScene(world, "twice", report)) << report.Issues()[0].ToString();
    engine::SceneObject* h = world.FindObject("H");
    auto* part = h->GetComponent<Part>();
    ASSERT_EQ(part->others.size(), 5u);
    EXPECT_EQ(part->others[0].Get(), h->Find("B"));
    EXPECT_EQ(part->others[2].Get(), h);
    EXPECT_EQ(part->others[4].Get(), h->Find("A"));
    // Two entries and not three: an override replaces the list and does not append to it.
    ASSERT_EQ(part->ranges.size(), 2u);
    EXPECT_FLOAT_EQ(part->ranges[1].min, 3.0f);
    h->GetComponent<Switch>()->onClick.Invoke();
    // The second list toggles twice. A Toggle left over from the first override would make this 3.
    EXPECT_EQ(h->GetComponent<Lamp>()->toggles, 2);
    EXPECT_FLOAT_EQ(h->GetComponent<Lamp>()->level, 0.5f);
}

} // namespace
