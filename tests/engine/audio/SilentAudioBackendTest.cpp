// The silent backend: voices keep time like a device's would, and every start is recorded.
#include <gtest/gtest.h>

#include "engine/audio/SilentAudioBackend.h"
#include "support/AllocationCounter.h"

namespace {

using engine::AudioVoiceDesc;

// A one-second clip at 1000 Hz: one sample per millisecond.
engine::AudioClipRef Clip(const char* name, float seconds = 1.0f) {
    return std::make_shared<engine::AudioClip>(name, 1000, 1,
                                               std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000)));
}

// Volume, pitch, loop and start time keep their defaults, so a test sets only what it checks.
AudioVoiceDesc Desc(engine::AudioClipRef clip) {
    AudioVoiceDesc d;
    d.clip = std::move(clip);
    d.sourcePath = "Gun/Shot";
    return d;
}

TEST(SilentAudioBackend, RecordsEveryStartWithItsSettings) {
    engine::SilentAudioBackend backend;
    AudioVoiceDesc d = Desc(Clip("shot"));
    d.volume = 0.5f;
    d.pitch = 0.25f;
    d.position = {1, 2, 3};
    d.spatialBlend = 1.0f;
    d.oneShot = true;
    d.frame = 42;
    EXPECT_NE(backend.Start(d), 0u);
    // Id 0 means that no voice was started. The refused start leaves no record either, as the
    // count of one below shows.
    EXPECT_EQ(backend.Start(Desc(nullptr)), 0u) << "no clip, no voice";

    ASSERT_EQ(backend.Plays().size(), 1u);
    const engine::AudioPlayRecord& r = backend.Plays()[0];
    EXPECT_EQ(r.clip, "shot");
    EXPECT_EQ(r.source, "Gun/Shot");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FLOAT_EQ(r.pitch, 0.25f);
    EXPECT_EQ(r.position, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(r.spatialBlend, 1.0f);
    EXPECT_TRUE(r.oneShot);
    EXPECT_EQ(r.frame, 42u);
    backend.ClearPlays();
    EXPECT_TRUE(backend.Plays().empty());
}

TEST(SilentAudioBackend, AVoiceEndsAfterItsLengthDividedByPitch) {
    struct Case {
        float pitch;
        int updatesToEnd; // of 0.1 s each
    };
    for (const Case c : {Case{1.0f, 10}, Case{2.0f, 5}, Case{0.5f, 20}}) {
        SCOPED_TRACE(c.pitch);
        engine::SilentAudioBackend backend;
        AudioVoiceDesc d = Desc(Clip("bolt"));
        d.pitch = c.pitch;
        const engine::AudioVoice v = backend.Start(d);
        int updates = 0;
        // The limit of 100 stops the loop if a voice never ends. The count must be exact, for
        // example 1 s / (0.1 s * 0.5) = 20 updates, so rounding in the added steps must not cost
        // an extra one.
        for (; updates < 100 && backend.IsAlive(v); ++updates) backend.Update(0.1f);
        EXPECT_EQ(updates, c.updatesToEnd);
        EXPECT_FALSE(backend.IsPlaying(v));
        EXPECT_EQ(backend.VoiceCount(), 0u);
    }
}

TEST(SilentAudioBackend, PitchZeroHoldsAVoiceStill) {
    engine::SilentAudioBackend backend;
    AudioVoiceDesc d = Desc(Clip("trigger"));
    d.pitch = 0.0f;
    const engine::AudioVoice v = backend.Start(d);
    // Five seconds at pitch 0 add nothing to the time, so the voice neither moves nor ends. Once
    // the pitch is 1 it goes on from where it stood.
    for (int i = 0; i < 50; ++i) backend.Update(0.1f);
    EXPECT_TRUE(backend.IsPlaying(v));
    EXPECT_FLOAT_EQ(backend.Time(v), 0.0f);
    backend.SetPitch(v, 1.0f);
    backend.Update(0.25f);
    EXPECT_NEAR(backend.Time(v), 0.25f, 1e-6f);
}

TEST(SilentAudioBackend, PauseKeepsTheVoiceAndItsTime) {
    engine::SilentAudioBackend backend;
    const engine::AudioVoice v = backend.Start(Desc(Clip("music")));
    backend.Update(0.3f);
    backend.SetPaused(v, true);
    EXPECT_TRUE(backend.IsAlive(v));
    EXPECT_FALSE(backend.IsPlaying(v));
    // Only 0.7 s of the clip remains, so these 5 s would end the voice if its pause were ignored.
    backend.Update(5.0f);
    EXPECT_NEAR(backend.Time(v), 0.3f, 1e-6f);
    backend.SetPaused(v, false);
    EXPECT_TRUE(backend.IsPlaying(v));
    backend.Update(0.2f);
    EXPECT_NEAR(backend.Time(v), 0.5f, 1e-6f);

    // The application pause holds every voice without changing what the game sees.
    backend.SetAllPaused(true);
    backend.Update(5.0f);
    EXPECT_TRUE(backend.IsPlaying(v));
    EXPECT_NEAR(backend.Time(v), 0.5f, 1e-6f);
    backend.SetAllPaused(false);
    // The voice goes on from 0.5 s, and another 0.6 s takes it past the end of the one-second
    // clip.
    backend.Update(0.6f);
    EXPECT_FALSE(backend.IsAlive(v));
}

TEST(SilentAudioBackend, LoopingVoicesWrapAndStopEndsThem) {
    engine::SilentAudioBackend backend;
    AudioVoiceDesc d = Desc(Clip("music", 2.0f));
    d.loop = true;
    d.startTime = 1.5f;
    const engine::AudioVoice v = backend.Start(d);
    // From 1.5 s this reaches 2.5 s, which wraps around the two-second clip to 0.5 s.
    backend.Update(1.0f);
    EXPECT_NEAR(backend.Time(v), 0.5f, 1e-5f);
    backend.SetTime(v, 1.9f);
    // Looping can be turned off while the voice runs. From 1.9 s the next update passes the end at
    // 2 s, and the voice now ends there instead of wrapping.
    backend.SetLoop(v, false);
    backend.Update(0.2f);
    EXPECT_FALSE(backend.IsAlive(v));

    const engine::AudioVoice w = backend.Start(d);
    backend.Stop(w);
    EXPECT_FALSE(backend.IsAlive(w));
    // Asking a stopped voice for its time is allowed and gives 0.
    EXPECT_FLOAT_EQ(backend.Time(w), 0.0f);
    EXPECT_NE(w, v) << "voice ids are not reused";
}

TEST(SilentAudioBackend, SettersChangeALiveVoice) {
    engine::SilentAudioBackend backend;
    const engine::AudioVoice v = backend.Start(Desc(Clip("mag_in")));
    backend.SetVolume(v, 0.2f);
    backend.SetPlacement(v, {4, 5, 6}, 0.5f);
    // Voice gives the current settings of a live voice, while Plays holds a copy taken at the
    // start, so the setters show up here only. For a dead voice it returns null.
    const engine::AudioVoiceDesc* now = backend.Voice(v);
    ASSERT_NE(now, nullptr);
    EXPECT_FLOAT_EQ(now->volume, 0.2f);
    EXPECT_EQ(now->position, glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(now->spatialBlend, 0.5f);
    EXPECT_FLOAT_EQ(backend.Plays()[0].volume, 1.0f) << "the record keeps the settings at the start";
    backend.Stop(v);
    backend.SetVolume(v, 1.0f); // a dead voice is ignored
    EXPECT_EQ(backend.Voice(v), nullptr);
}

} // namespace

namespace {

// Voices started and ending, over and over, as a gun's shots are: once the lists have their
// size, the backend allocates nothing for them.
TEST(SilentAudioBackend, VoicesComingAndGoingAllocateNothing) {
    engine::SilentAudioBackend backend;
    const engine::AudioClipRef shot = Clip("shot", 0.25f);
    // Each start is followed by one update, so a voice gets its first 0.1 s in the round that
    // starts it and ends in the third update.
    auto round = [&](int shots) {
        for (int i = 0; i < shots; ++i) {
            backend.Start(Desc(shot));
            backend.Update(0.1f);
        }
    };
    // This warm-up lets the lists of voices and records grow to the size the counted loop needs.
    // ClearPlays must then empty the records but keep their room, or the next twenty would
    // allocate.
    round(20);
    backend.ClearPlays();
    // The description is built once, before counting starts, so that its own path string and clip
    // reference are not part of the measurement.
    const engine::AudioVoiceDesc desc = Desc(shot);
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 20; ++i) {
        backend.Start(desc);
        backend.Update(0.1f);
    }
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    // The last two voices stand at 0.1 s and 0.2 s. The one before them reached 0.3 s and has
    // ended.
    EXPECT_EQ(backend.VoiceCount(), 2u) << "a quarter-second voice outlives two updates of 0.1 s, not three";
    EXPECT_EQ(backend.Plays().size(), 20u);
    const engine::AudioVoice newest = backend.Start(desc);
    const std::vector<engine::AudioVoice> live = backend.LiveVoices();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_TRUE(live[0] < live[1] && live[1] < newest && live[2] == newest) << "oldest first";
    // Removing a voice from the middle must leave its neighbours reachable by their ids and the
    // older one's time untouched at 0.2 s.
    backend.Stop(live[1]);
    EXPECT_FALSE(backend.IsAlive(live[1]));
    EXPECT_TRUE(backend.IsAlive(live[0]) && backend.IsAlive(newest));
    EXPECT_NEAR(backend.Time(live[0]), 0.2f, 1e-6f);
}

} // namespace
