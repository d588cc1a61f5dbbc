#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/host/Replay.h"
#include "engine/host/Trace.h"
#include "support/TempFolder.h"

namespace {

struct FakeInput : engine::IReplayInput {
    std::vector<std::string> calls;
    void FingerDown(int f, glm::vec2 p) override { Add("down", f, p); }
    void FingerMove(int f, glm::vec2 p) override { Add("move", f, p); }
    void FingerUp(int f) override { calls.push_back("up " + std::to_string(f)); }
    void Key(const std::string& k, bool down) override { calls.push_back((down ? "key+" : "key-") + k); }
    void Add(const char* what, int f, glm::vec2 p) {
        calls.push_back(std::string(what) + " " + std::to_string(f) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
    }
};

// Runs the script to its end; returns the input calls, one group per frame.
std::vector<std::vector<std::string>> Play(engine::Replay& replay, engine::World& world) {
    FakeInput input;
    std::vector<std::vector<std::string>> frames;
    while (replay.BeforeFrame(world, input)) {
        frames.push_back(std::move(input.calls));
        input.calls.clear();
        world.Step(replay.FrameStep());
    }
    return frames;
}

TEST(ReplayTest, FingersKeysAndWaitsFrameByFrame) {
    const auto script = nlohmann::json::parse(R"({"steps": [
        {"down": [100, 200]}, {"move": [160, 200], "frames": 3}, {"wait": 2}, {"up": true},
        {"key": "Escape"}, {"down": [5, 5], "finger": 1}, {"waitSeconds": 0.1}]})");
    engine::LoadReport report;
    auto replay = engine::Replay::Parse(script, "s.json", report);
    ASSERT_TRUE(replay);
    engine::World world;
    const auto frames = Play(*replay, world);
    const std::vector<std::vector<std::string>> expected = {
        {"down 0 100,200"}, {"move 0 120,200"}, {"move 0 140,200"}, {"move 0 160,200"}, {}, {}, {"up 0"},
        {"key+Escape"},     {"key-Escape", "down 1 5,5"}, {}, {}, {}};
    EXPECT_EQ(frames, expected);
}

// Text that is not exactly one JSON value is refused with the file named (and the line, where
// the parser knows it); nothing the parser raises escapes.
TEST(ReplayTest, TextThatIsNotOneJsonValueIsRefused) {
    using namespace std::string_literals;
    const struct {
        std::string text, message;
    } cases[] = {
        {R"({"steps": [{"wait": 1e400}]})", "not valid JSON: number overflow parsing '1e400'"},
        {R"({"steps": [{"wait": -1e400}]})", "not valid JSON: number overflow parsing '-1e400'"},
        {"{\"steps\": []}\0{\"steps\": 7}"s, "not valid JSON: a NUL byte at line 1, column 14"},
        {"{\"steps\": [\n  {\"wait\": 1}\n]}\n\0"s, "not valid JSON: a NUL byte at line 4, column 1"},
        {"{\"steps\": []}\n{}",
         "not valid JSON: parse error at line 2, column 1: syntax error while parsing value - unexpected '{'; "
         "expected end of input"},
        {"{\"steps\": [\n  {\"wait\": 1x}]}",
         "not valid JSON: parse error at line 2, column 13: syntax error while parsing object - invalid literal; last "
         "read: '1x'; expected '}'"},
    };
    testing_support::TempFolder dir;
    const std::string path = (dir / "s.json").string();
    for (const auto& c : cases) {
        testing_support::WriteText(path, c.text);
        engine::LoadReport report;
        EXPECT_FALSE(engine::Replay::Load(path, report)) << c.message;
        ASSERT_EQ(report.Issues().size(), 1u) << c.message;
        EXPECT_EQ(report.Issues()[0].ToString(), path + ": " + c.message);
    }
}

TEST(ReplayTest, BadStepsAreNamed) {
    const auto script = nlohmann::json::parse(R"({"frameStep": 0, "steps": [
        {"down": [1]}, {"jump": 1}, {"wait": -1}, {"probe": {"object": "Gun"}}, {"finger": 12, "up": true}]})");
    engine::LoadReport report;
    EXPECT_FALSE(engine::Replay::Parse(script, "s.json", report));
    std::vector<std::string> fields;
    for (const auto& i : report.Issues()) fields.push_back(i.field);
    EXPECT_EQ(fields, (std::vector<std::string>{"frameStep", "steps[0].down", "steps[1]", "steps[2].wait",
                                                "steps[3].probe", "steps[4].finger"}));
}

TEST(ReplayTest, ProbesWriteTheTraceAndTheSameReplayWritesTheSameBytes) {
    const auto script = nlohmann::json::parse(R"({"steps": [
        {"wait": 1}, {"probe": {"object": "Box", "property": "position"}},
        {"probe": {"object": "Box", "property": "nope"}}, {"probe": {"object": "Gone", "property": "active"}}]})");
    const auto path = std::filesystem::temp_directory_path() / ("bw-trace-" + std::to_string(::getpid()) + ".jsonl");
    std::string runs[2];
    for (auto& out : runs) {
        engine::LoadReport report;
        auto replay = engine::Replay::Parse(script, "s.json", report);
        engine::World world;
        world.CreateObject("Box").GetTransform().SetPosition({1.5f, 0, -2});
        ASSERT_TRUE(engine::Trace::Open(path.string()));
        Play(*replay, world);
        engine::Trace::Close();
        std::ifstream in(path);
        out.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove(path);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0],
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box\",\"property\":\"position\",\"value\":[1.5,0.0,-2.0]}\n"
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Box\",\"property\":\"nope\",\"error\":\"scene objects have "
              "no property \\\"nope\\\"\"}\n"
              "{\"frame\":1,\"event\":\"probe\",\"object\":\"Gone\",\"property\":\"active\",\"error\":\"no object\"}\n");
}

} // namespace
