// AnimationEventSounds on a hand rig playing a reload clip: each of the clip's four sound
// events starts its source once, in the frame that crosses its key frame, at two frame steps;
// a source left out plays nothing and the others still play. The sources are wired by their
// designer names.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/host/HeadlessHost.h"
#include "game/Register.h"
#include "game/gun/AnimationEventSounds.h"
#include "support/DesignerFields.h"
#include "support/SourceDir.h"

namespace gun_test {
namespace {

// Plays a hand-built reload clip on a rig made in code and compares what the silent audio backend
// recorded with one table of key frames. That table both puts the events into the clip and says
// which source each event should start, so the two cannot drift apart. The fixture boots the host
// with the frame step given as test parameter. A test first calls Build with the sources it wants
// wired, then starts the clip and runs frames while the record of plays grows.
struct SoundKey {
    float time;
    const char* event;
    const char* clip; // the clip of the source that event starts
};
// Keep the entries in rising time order, because the first test matches the n-th recorded play
// with the n-th entry. The last time must also stay below the 1.1 seconds the tests run.
constexpr SoundKey kReloadKeys[] = {{0.21f, "PlayMagOut", "mag_out"},
                                    {0.52f, "PlayMagIn", "mag_in"},
                                    {0.73f, "PlaySliderBack", "bolt_pull_small"},
                                    {0.94f, "PlaySliderRel", "bolt_release_small"}};

class HandRigSounds : public ::testing::TestWithParam<float> {
protected:
    engine::HeadlessHost host{(testing_support::SourceDir() / "data").string(), GetParam()};
    engine::SceneObject* rig = nullptr;
    engine::Animation* player = nullptr;

    void SetUp() override {
        game::RegisterGameComponents();
        ASSERT_TRUE(host.Boot());
    }
    engine::World& World() { return host.GetWorld(); }

    // The rig with one source per sound and AnimationEventSounds given `fields` (designer JSON).
    void Build(const char* fields) {
        World().BeginConstruction();
        rig = &World().CreateObject("HandRig");
        player = rig->AddComponent<engine::Animation>();
        auto* sounds = rig->AddComponent<AnimationEventSounds>();
        // All four sources are created whatever `fields` says, so a sound left out of the JSON is
        // missing only its wiring; its object is still on the rig.
        for (const auto& [name, clip] : {std::pair{"MagOut", "mag_out"}, std::pair{"MagIn", "mag_in"},
                                         std::pair{"SliderBack", "bolt_pull_small"},
                                         std::pair{"SliderRelease", "bolt_release_small"}})
            World().CreateObject(name, rig)
                .AddComponent<engine::AudioSource>()
                ->SetClip(engine::Resources<engine::AudioClip>::Find(clip));
        // Paths such as "HandRig/MagOut" start at the rig, so the children have to exist before
        // the fields are read. Each path that fails to resolve is reported as a failure of its
        // own.
        for (const std::string& problem :
             testing_support::ReadDesignerFields(*sounds, engine::Json::parse(fields), {rig}))
            ADD_FAILURE() << problem;
        World().EndConstruction();

        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = "Reload";
        // Longer than the 1.1 seconds the tests play, so the clip does not reach its end and no
        // key can come round twice.
        clip->length = 1.2f;
        for (const SoundKey& k : kReloadKeys) clip->AddEvent(engine::AnimationEvent::At(k.time, k.event));
        player->AddClip(clip);
    }
    const std::vector<engine::AudioPlayRecord>& Plays() { return engine::AudioSystem::Of(World()).Silent()->Plays(); }
};

TEST_P(HandRigSounds, EachKeyFrameStartsItsSourceOnceInTheFrameThatCrossesIt) {
    Build(R"({"magOut": "HandRig/MagOut", "magIn": "HandRig/MagIn", "sliderBack": "HandRig/SliderBack",
              "sliderRelease": "HandRig/SliderRelease"})");
    ASSERT_TRUE(player->Play("Reload"));
    std::vector<std::string> heard;
    float before = 0.0f;
    // Rounded up so that the run covers the whole 1.1 seconds, past the last key at 0.94.
    const int frames = static_cast<int>(std::ceil(1.1f / GetParam()));
    for (int i = 0; i < frames; ++i) {
        host.RunFrames(1);
        const float after = player->GetState("Reload")->Time();
        // The size of `heard` is also the index of the first play not yet looked at, so each pass
        // takes just the plays added by the latest frame.
        for (std::size_t p = heard.size(); p < Plays().size(); ++p) {
            heard.push_back(Plays()[p].clip);
            // A fifth, unwanted play is compared with the last key instead of reading past the
            // table; the list check at the end then fails.
            const SoundKey& key = kReloadKeys[std::min<std::size_t>(p, 3)];
            EXPECT_EQ(Plays()[p].clip, key.clip);
            // The key has to lie in [before, after). At 30 frames per second, 0.21 belongs to the
            // frame that goes from 0.200 to 0.233.
            EXPECT_LE(before, key.time) << key.event << " too late";
            EXPECT_GT(after, key.time) << key.event << " too early";
            EXPECT_FALSE(Plays()[p].oneShot) << "the source itself plays";
        }
        before = after;
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"mag_out", "mag_in", "bolt_pull_small", "bolt_release_small"}));
}

TEST_P(HandRigSounds, ASourceLeftOutPlaysNothingAndTheOthersStillPlay) {
    Build(R"({"magIn": "HandRig/MagIn", "sliderRelease": "HandRig/SliderRelease"})");
    std::vector<std::string> problems;
    // Set after Build, so just the messages logged while the clip plays are collected, and
    // anything above Info counts as a problem.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level != engine::LogLevel::Info) problems.emplace_back(text);
    });
    ASSERT_TRUE(player->Play("Reload"));
    host.RunFrames(static_cast<int>(std::ceil(1.1f / GetParam())));
    engine::Log::SetSink({});
    std::vector<std::string> heard;
    for (const auto& p : Plays()) heard.push_back(p.clip);
    EXPECT_EQ(heard, (std::vector<std::string>{"mag_in", "bolt_release_small"}));
    // The message after << is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

// The two steps put the keys in different frames: 0.21 is crossed between 0.200 and 0.233 at the
// first, between 0.200 and 0.217 at the second.
INSTANTIATE_TEST_SUITE_P(FrameSteps, HandRigSounds, ::testing::Values(1.0f / 30.0f, 1.0f / 60.0f));

} // namespace
} // namespace gun_test
