// Replays on the bench, played as `boltworks --headless --scene bench --replay FILE --trace
// FILE` plays them: the trace of a full magazine of continuous fire, the magazine out and in
// by hand and the reload, and the same trace from the same replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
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

// Plays a replay of tests/game/gun/replays on a bench scene (at the replay's own frame step,
// or at `step` when given) and returns the trace's text.
std::string Play(const std::string& replayName, const std::string& scene = "bench", float step = 0.0f) {
    // These settings are static and outlive a test, so they are set on each play; otherwise a
    // trace could depend on what ran earlier in the same process.
    GunSettings::unlimitedAmmo = false;
    GunSettings::smokeFx = true;
    game::RegisterGameComponents();
    const std::filesystem::path script = testing_support::SourceDir() / "tests/game/gun/replays" / replayName;
    engine::LoadReport report;
    std::unique_ptr<engine::Replay> replay = engine::Replay::Load(script.string(), report);
    EXPECT_TRUE(replay) << (report.Issues().empty() ? "" : report.Issues()[0].ToString());
    // EXPECT_TRUE records the failure but carries on, so a null replay has to be turned away
    // before it is used. The empty text becomes an empty line list, which the tests assert
    // against.
    if (!replay) return {};
    engine::Screen::SetSize(replay->ScreenSize().x, replay->ScreenSize().y);
    // The name depends on the replay alone, so plays of one replay have to follow each other; a
    // finished play removes its file before it returns.
    const std::filesystem::path trace = std::filesystem::temp_directory_path() / ("bw-" + replayName + ".jsonl");
    {
        // A step of 0 or less means the replay's own. The same value goes to the host and to
        // World::Step, so the two cannot disagree.
        const float frameStep = step > 0.0f ? step : replay->FrameStep();
        engine::HeadlessHost host((testing_support::SourceDir() / "data").string(), frameStep);
        EXPECT_TRUE(host.Boot());
        // The input system is handed the address of this local, so it has to stay alive for as
        // long as frames are stepped.
        engine::ScriptedInputSource input;
        engine::InputSystem::Of(host.GetWorld()).SetSource(&input);
        EXPECT_TRUE(host.LoadScene(scene));
        // Opened after the scene has loaded, so nothing that boot or loading does ends up in the
        // trace.
        EXPECT_TRUE(engine::Trace::Open(trace.string()));
        engine::ScriptedReplayInput feed(input);
        int frames = 0;
        // BeforeFrame runs ahead of the step, so the input it feeds is there for that frame, and
        // its false ends the play. The cap stops a replay that would not end: 4000 frames are
        // about 133 s at 1/30 s a frame and about 67 s at 1/60 s.
        while (replay->BeforeFrame(host.GetWorld(), feed) && frames < 4000) {
            host.GetWorld().Step(frameStep);
            ++frames;
        }
        // The trace has to be closed before it is read back, or its last lines might not be in the
        // file yet.
        engine::Trace::Close();
    }
    // Binary mode turns off newline translation, so the text holds the bytes as written; one test
    // compares two traces byte for byte.
    std::ifstream in(trace, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Closed before the remove, because Windows can refuse to delete a file that is still open.
    in.close();
    std::filesystem::remove(trace);
    return text.str();
}

// Parses one JSON value per line. A blank or cut-off line makes parse throw, which fails the test
// instead of dropping the line; an empty text gives an empty list.
std::vector<nlohmann::json> Lines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Keeps the trace's order, so entry i is the i-th event of that name, and the tests pair shots,
// throws and feeds by that index. A line must have an event key, since operator[] on a const json
// cannot add a missing one.
std::vector<nlohmann::json> Named(const std::vector<nlohmann::json>& lines, const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l["event"] == event) out.push_back(l);
    return out;
}

// Probes are told apart only by their order, so adding one to a replay shifts the index of those
// after it. Asking for more than the trace holds makes at() throw, which fails the test.
nlohmann::json ProbeValue(const std::vector<nlohmann::json>& lines, std::size_t index) {
    return Named(lines, "probe").at(index)["value"];
}

// The magazine starts with 30. The rack takes the first and leaves 29, the cycles after shots 1 to
// 29 take the rest, and the cycle after shot 30 finds nothing, so the bolt stays back. Hence 30
// each of feeds, chamberings, shots and thrown cases.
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
    // Feed i and chambering i are two steps of the same cartridge, so they must carry the same
    // bolt value. Entry 0 is the rack, with no case before it to throw.
    for (std::size_t i = 0; i < fed.size(); ++i) {
        EXPECT_EQ(fed[i]["magazine"], 29 - static_cast<int>(i)) << fed[i].dump();
        EXPECT_EQ(fed[i]["bolt"], chambered[i]["bolt"]);
        EXPECT_LE(fed[i]["frame"], chambered[i]["frame"]) << "fed at the lips, then chambered";
        if (i > 0) {
            EXPECT_GE(fed[i]["frame"], thrownAt(i - 1)) << "each feed follows the throw of the case before";
        }
    }
    // Shot i sees what feed i left in the magazine: 29 at the first shot, 0 at the thirtieth.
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
    // The base() of a reverse iterator points one past the element it found, so the walk starts on
    // the line after the last shot. A mode change is listed by its mode, other events by their
    // name.
    for (auto it = last.base(); it != lines.end(); ++it)
        if ((*it)["event"] != "probe") after.push_back((*it)["event"] == "gunMode" ? (*it)["mode"] : (*it)["event"]);
    EXPECT_EQ(after, (std::vector<std::string>{"cartridgeThrown", "shotSound", "READING_FOR_SHOOTING", "NONE"}))
        << "the last shot's own case and sound";
    const auto sounds = Named(lines, "shotSound");
    ASSERT_EQ(sounds.size(), 30u) << "every shot is heard";
    for (const auto& sound : sounds) EXPECT_EQ(sound["silenced"], false) << "no silencer on the bench gun";

    // The second play runs in the same process, so state left over from the first would show up
    // here as a difference.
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
    // The first three entries are the loading. The first RELOADING ends without a magazineOut
    // because the magazine was let go short of the drop point; only the second one drops it and
    // brings one back.
    EXPECT_EQ(sequence, (std::vector<std::string>{"mode LOADING", "cartridgeFed", "mode NONE", "mode RELOADING",
                                                  "mode NONE", "mode RELOADING", "magazineOut", "magazineIn",
                                                  "reloadStart", "mode NONE", "reloadFinish"}));
    // The loading took one of the 30. Nothing is fed after the reload, so probe 4 still reads the
    // full 30.
    EXPECT_EQ(Named(lines, "magazineOut").at(0)["magazine"], 29) << "it left with what it held";
    EXPECT_EQ(Named(lines, "magazineIn").at(0)["magazine"], 30) << "it came back full";
    EXPECT_EQ(ProbeValue(lines, 3), "NONE");
    EXPECT_EQ(ProbeValue(lines, 4), 30);
    EXPECT_EQ(ProbeValue(lines, 5), nlohmann::json::array({0.0, 0.0, 0.0})) << "the reload clip seated it";
}

// Each catalogue gun's load, fire and reload on its own bench, by hand (finger drags on the
// parts) and by the simulation buttons (the bench's keys), at 1/30 and at 1/60 s a frame.
struct GunReplay {
    // Both strings go into file, scene and test names: P9 and hand play P9_hand.json on the scene
    // bench_P9.
    const char* gun;
    const char* how; // "hand" or "buttons"
    std::vector<std::string> own; // the family's own events the cycle must trace
};

// gtest prints the parameter with this when a case fails; without it the output would be the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const GunReplay& r) { return out << r.gun << "_" << r.how; }

class GunReplays : public ::testing::TestWithParam<GunReplay> {};

// The trace's events in order, the gun's modes apart from the parts' events. A feed and the
// pistol's hammer are counted, not placed: a rack covers the slide's whole travel in one frame
// at 1/30 s, and then the two come out in that frame in the carrier's order, not the slide's.
struct Sequence {
    // Each list keeps its own order but the two are not tied together, so a mode change may fall
    // differently among the part events at another frame step.
    std::vector<std::string> parts, modes;
    std::map<std::string, int> counted;
    // The defaulted comparison covers the counts too, so one feed more at one of the steps fails
    // even when both orders agree.
    bool operator==(const Sequence&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sequence& s) {
    for (const auto& p : s.parts) out << p << " ";
    out << "| ";
    for (const auto& m : s.modes) out << m << " ";
    for (const auto& [name, n] : s.counted) out << "| " << name << " x" << n;
    return out;
}
// An event that is neither counted nor a probe goes into parts, so a new trace event is held to
// strict order until it is named here.
Sequence Sequences(const std::vector<nlohmann::json>& lines) {
    Sequence s;
    for (const auto& l : lines) {
        const std::string event = l["event"];
        if (event == "gunMode") s.modes.push_back(l["mode"]);
        else if (event == "cartridgeFed" || event == "hammer") ++s.counted[event];
        else if (event != "probe") s.parts.push_back(event);
    }
    return s;
}

TEST_P(GunReplays, LoadFireAndReloadTraceTheSameAtBothFrameSteps) {
    const GunReplay& r = GetParam();
    const std::string file = std::string(r.gun) + "_" + r.how + ".json", scene = std::string("bench_") + r.gun;
    const std::vector<nlohmann::json> at30 = Lines(Play(file, scene, 1.0f / 30.0f));
    const std::vector<nlohmann::json> at60 = Lines(Play(file, scene, 1.0f / 60.0f));
    ASSERT_FALSE(at30.empty());
    // Equality alone would also hold for two runs in which nothing happened, so the counts below
    // check that the gun did load, fire and reload. They read only at30, because at60 has just
    // been compared with it.
    EXPECT_EQ(Sequences(at30), Sequences(at60));
    EXPECT_GE(Named(at30, "cartridgeChambered").size(), 2u) << "loaded, and again after the shot";
    EXPECT_GE(Named(at30, "shot").size(), 1u);
    EXPECT_GE(Named(at30, "cartridgeThrown").size(), 1u);
    EXPECT_EQ(Named(at30, "reloadFinish").size(), 1u);
    for (const std::string& event : r.own) EXPECT_FALSE(Named(at30, event).empty()) << event;
}

// A gun's two rows ask for the same events, since hand and buttons must work the same parts. The
// SG rows expect cartridgesLoaded where the others expect magazineOut. The name function may
// return only letters, digits and underscores, and each name has to be unique.
INSTANTIATE_TEST_SUITE_P(
    Guns, GunReplays,
    ::testing::Values(GunReplay{"P9", "hand", {"hammer", "magazineOut"}}, GunReplay{"P9", "buttons", {"hammer", "magazineOut"}},
                      GunReplay{"AK", "hand", {"magazineOut"}}, GunReplay{"AK", "buttons", {"magazineOut"}},
                      GunReplay{"AR", "hand", {"gate", "magazineOut"}}, GunReplay{"AR", "buttons", {"gate", "magazineOut"}},
                      GunReplay{"SR", "hand", {"boltTurn", "magazineOut"}}, GunReplay{"SR", "buttons", {"boltTurn", "magazineOut"}},
                      GunReplay{"SG", "hand", {"pump", "cartridgesLoaded"}}, GunReplay{"SG", "buttons", {"pump", "cartridgesLoaded"}}),
    [](const ::testing::TestParamInfo<GunReplay>& info) { return std::string(info.param.gun) + "_" + info.param.how; });

} // namespace
