// Replays on the bench, played as `boltworks --headless --scene bench --replay FILE --trace
// FILE` plays them: the trace of a full magazine of continuous fire, the magazine out and in
// by hand and the reload, and the same trace from the same replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/host/HeadlessHost.h"
#include "engine/host/Replay.h"
#include "engine/host/Trace.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Screen.h"
#include "game/Register.h"
#include "game/gun/GunSettings.h"
#include "support/SourceDir.h"

namespace {

// Plays a replay of tests/game/gun/replays on the bench and returns the trace's text.
std::string Play(const std::string& replayName) {
    GunSettings::unlimitedAmmo = false;
    GunSettings::smokeFx = true;
    game::RegisterGameComponents();
    const std::filesystem::path script = testing_support::SourceDir() / "tests/game/gun/replays" / replayName;
    engine::LoadReport report;
    std::unique_ptr<engine::Replay> replay = engine::Replay::Load(script.string(), report);
    EXPECT_TRUE(replay) << (report.Issues().empty() ? "" : report.Issues()[0].ToString());
    if (!replay) return {};
    engine::Screen::SetSize(replay->ScreenSize().x, replay->ScreenSize().y);
    const std::filesystem::path trace = std::filesystem::temp_directory_path() / ("bw-" + replayName + ".jsonl");
    {
        engine::HeadlessHost host((testing_support::SourceDir() / "data").string(), replay->FrameStep());
        EXPECT_TRUE(host.Boot());
        engine::ScriptedInputSource input;
        engine::InputSystem::Of(host.GetWorld()).SetSource(&input);
        EXPECT_TRUE(host.LoadScene("bench"));
        EXPECT_TRUE(engine::Trace::Open(trace.string()));
        engine::ScriptedReplayInput feed(input);
        int frames = 0;
        while (replay->BeforeFrame(host.GetWorld(), feed) && frames < 2000) {
            host.GetWorld().Step(replay->FrameStep());
            ++frames;
        }
        engine::Trace::Close();
    }
    std::ifstream in(trace, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove(trace);
    return text.str();
}

std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> Named(const std::vector<nlohmann::json>& lines, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l["event"] == event) out.push_back(l);
    return out;
}

nlohmann::json ProbeValue(const std::vector<nlohmann::json>& lines, std::size_t index) {
    return Named(lines, "probe").at(index)["value"];
}

TEST(BenchReplay, AFullMagazineOfContinuousFireTracesEveryShotAndItsCaseThenTheStop) {
    const std::string first = Play("bench_full_magazine.json");
    const std::vector<nlohmann::json> lines = Lines(first);
    ASSERT_FALSE(lines.empty());

    EXPECT_EQ(ProbeValue(lines, 0), true) << "racked: a cartridge is chambered";
    EXPECT_EQ(ProbeValue(lines, 1), 29) << "and the magazine holds one less";
    EXPECT_EQ(ProbeValue(lines, 2), "CONTINUES");

    const auto shots = Named(lines, "shot");
    const auto thrown = Named(lines, "cartridgeThrown");
    const auto thrownAt = [&](std::size_t i) { return thrown.at(i)["frame"]; };
    ASSERT_EQ(shots.size(), 30u);
    ASSERT_EQ(thrown.size(), 30u);
    const auto chambered = Named(lines, "cartridgeChambered");
    const auto fed = Named(lines, "cartridgeFed");
    ASSERT_EQ(chambered.size(), 30u) << "the rack's and 29 of the cycles";
    ASSERT_EQ(fed.size(), 30u) << "the last cycle finds the magazine empty";
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_EQ(fed[i]["magazine"], 29 - static_cast<int>(i)) << fed[i].dump();
        EXPECT_EQ(fed[i]["bolt"], chambered[i]["bolt"]);
        EXPECT_LE(fed[i]["frame"], chambered[i]["frame"]) << "fed at the lips, then chambered";
        if (i > 0) {
            EXPECT_GE(fed[i]["frame"], thrownAt(i - 1)) << "each feed follows the throw of the case before";
        }
    }
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i]["magazine"], 29 - static_cast<int>(i)) << shots[i].dump();
        EXPECT_EQ(thrown[i]["frame"], shots[i]["frame"]) << "each shot throws its case out at once";
        EXPECT_EQ(thrown[i]["fired"], true);
    }
    EXPECT_EQ(ProbeValue(lines, 3), "RETURN_LOCKED") << "empty: the bolt holds open";
    EXPECT_EQ(ProbeValue(lines, 4), "SHOOTING") << "firing has stopped, the trigger is still held";
    EXPECT_EQ(ProbeValue(lines, 5), "NONE");
    EXPECT_EQ(ProbeValue(lines, 6), 0);
    // Nothing fires after the last shot: only the trigger falling back and the probes follow.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const auto& l) { return l["event"] == "shot"; });
    std::vector<std::string> after;
    for (auto it = last.base(); it != lines.end(); ++it)
        if ((*it)["event"] != "probe") after.push_back((*it)["event"] == "gunMode" ? (*it)["mode"] : (*it)["event"]);
    EXPECT_EQ(after, (std::vector<std::string>{"cartridgeThrown", "READING_FOR_SHOOTING", "NONE"}));

    EXPECT_EQ(Play("bench_full_magazine.json"), first) << "the same replay gives the same trace, byte for byte";
}

TEST(BenchReplay, TheMagazineOutAndInByHandThenDroppedAndReloaded) {
    const std::vector<nlohmann::json> lines = Lines(Play("bench_magazine.json"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(ProbeValue(lines, 0), "INTERACTION") << "held out short of the drop point";
    EXPECT_EQ(ProbeValue(lines, 1), "NONE") << "let go, it slid back into its seat";
    EXPECT_EQ(ProbeValue(lines, 2), nlohmann::json::array({0.0, 0.0, 0.0}));
    std::vector<std::string> sequence;
    for (const auto& l : lines)
        if (l["event"] != "probe" && l["event"] != "cartridgeChambered")
            sequence.push_back(l["event"] == "gunMode" ? "mode " + l["mode"].get<std::string>() : l["event"].get<std::string>());
    EXPECT_EQ(sequence, (std::vector<std::string>{"mode LOADING", "cartridgeFed", "mode NONE", "mode RELOADING",
                                                  "mode NONE", "mode RELOADING", "magazineOut", "magazineIn",
                                                  "reloadStart", "mode NONE", "reloadFinish"}));
    EXPECT_EQ(Named(lines, "magazineOut").at(0)["magazine"], 29) << "it left with what it held";
    EXPECT_EQ(Named(lines, "magazineIn").at(0)["magazine"], 30) << "it came back full";
    EXPECT_EQ(ProbeValue(lines, 3), "NONE");
    EXPECT_EQ(ProbeValue(lines, 4), 30);
    EXPECT_EQ(ProbeValue(lines, 5), nlohmann::json::array({0.0, 0.0, 0.0})) << "the reload clip seated it";
}

} // namespace
