#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/World.h"
#include "engine/host/Replay.h"
#include "engine/host/Trace.h"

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
