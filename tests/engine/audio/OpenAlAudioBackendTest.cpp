// The device backend, run on OpenAL Soft's "null" output driver: it mixes in real time
// like a sound card but needs none, so the OpenAL path is exercised on any machine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

// OpenAL Soft reads its driver list once, when it is first used; set it before any test runs.
const bool kNullDriver = [] {
    // This runs during static initialisation, ahead of main and so of any test that opens a
    // device. The last argument makes setenv replace a value that is already set.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_LOGLEVEL", "0", 1);
    return true;
}();

// The sample count is cut to a whole number: 0.05 s at 22050 Hz is 1102.5 and becomes 1102
// samples.
engine::AudioClipRef Clip(const char* name, float seconds) {
    return std::make_shared<engine::AudioClip>(name, 22050, 1,
                                               std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 22050)));
}

class OpenAlBackend : public ::testing::Test {
protected:
    // Each test opens a backend of its own on the default device and closes it when the pointer is
    // destroyed. Open returns null on failure and puts the reason in the string.
    void SetUp() override {
        ASSERT_TRUE(kNullDriver);
        std::string error;
        backend_ = engine::OpenAlAudioBackend::Open({}, error);
        ASSERT_NE(backend_, nullptr) << "OpenAL's null driver did not open: " << error;
    }
    std::unique_ptr<engine::OpenAlAudioBackend> backend_;
};

TEST_F(OpenAlBackend, VoiceSettingsReachTheSourceWithZMirrored) {
    engine::AudioVoiceDesc d;
    d.clip = Clip("shot", 1.0f);
    d.volume = 0.4f;
    d.pitch = 0.5f;
    d.loop = true;
    d.spatialBlend = 1.0f;
    d.position = {1.0f, 2.0f, 3.0f};
    const engine::AudioVoice v = backend_->Start(d);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(backend_->IsPlaying(v));

    engine::OpenAlAudioBackend::SourceState s;
    ASSERT_TRUE(backend_->ReadSource(v, s));
    EXPECT_FLOAT_EQ(s.gain, 0.4f);
    EXPECT_FLOAT_EQ(s.pitch, 0.5f);
    EXPECT_TRUE(s.looping);
    EXPECT_FALSE(s.relative);
    // The engine looks along +Z and OpenAL along -Z, so z changes sign on the way: 3 becomes -3.
    EXPECT_EQ(s.position, glm::vec3(1.0f, 2.0f, -3.0f));

    // Half spatial: halfway between the listener and the source, following the listener.
    engine::AudioListenerPose pose;
    pose.position = {0.0f, 0.0f, 1.0f};
    backend_->SetListener(pose);
    // Halfway between the listener at (0, 0, 1) and the source at (2, 0, 1) is (1, 0, 1), which
    // OpenAL receives as (1, 0, -1).
    backend_->SetPlacement(v, {2.0f, 0.0f, 1.0f}, 0.5f);
    ASSERT_TRUE(backend_->ReadSource(v, s));
    EXPECT_EQ(s.position, glm::vec3(1.0f, 0.0f, -1.0f));

    // 2D voices play at the listener.
    backend_->SetPlacement(v, {5.0f, 5.0f, 5.0f}, 0.0f);
    // At blend 0 the given position is dropped. The source becomes relative to the listener with
    // no offset, so it stays there however the listener moves.
    ASSERT_TRUE(backend_->ReadSource(v, s));
    EXPECT_TRUE(s.relative);
    EXPECT_EQ(s.position, glm::vec3(0.0f));

    backend_->SetPitch(v, 0.0f); // the game's pitch at time scale 0
    ASSERT_TRUE(backend_->ReadSource(v, s));
    // Pitch 0 is not passed on as it is: the source gets a small positive value below 0.01, which
    // all but stops the sound.
    EXPECT_GT(s.pitch, 0.0f);
    EXPECT_LT(s.pitch, 0.01f);

    // The master volume is applied as the gain of the listener, so one call affects every voice.
    backend_->SetMasterVolume(0.0f);
    EXPECT_FLOAT_EQ(backend_->ListenerGain(), 0.0f);
}

TEST_F(OpenAlBackend, AShortClipFinishesAndIsReleased) {
    engine::AudioVoiceDesc d;
    d.clip = Clip("click", 0.05f);
    const engine::AudioVoice v = backend_->Start(d);
    ASSERT_NE(v, 0u);
    // The backend mixes in real time, so the test has to wait on the clock. The deadline turns a
    // voice that never ends into a failed check rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (backend_->IsAlive(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(backend_->IsAlive(v));
    // A finished voice already counts as not alive, but Update is what removes it. After that its
    // id can no longer be read.
    backend_->Update(0.0f);
    EXPECT_EQ(backend_->VoiceCount(), 0u);
    engine::OpenAlAudioBackend::SourceState s;
    EXPECT_FALSE(backend_->ReadSource(v, s));
}

TEST_F(OpenAlBackend, PausedVoicesHoldTheirPlace) {
    engine::AudioVoiceDesc d;
    d.clip = Clip("music", 0.3f);
    d.startTime = 0.1f;
    const engine::AudioVoice v = backend_->Start(d);
    ASSERT_NE(v, 0u);
    backend_->SetPaused(v, true);
    // The voice may have moved on a little between Start and the pause, so the first check only
    // asks for at least the start time. Later reads must match this value exactly.
    const float at = backend_->Time(v);
    EXPECT_GE(at, 0.1f);
    // Only 0.2 s of the clip is left, so a voice that kept running would be over after these 400
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(backend_->IsAlive(v));
    EXPECT_FALSE(backend_->IsPlaying(v));
    EXPECT_FLOAT_EQ(backend_->Time(v), at);

    // The application pause holds it too, but the game still sees it as playing.
    backend_->SetPaused(v, false);
    backend_->SetAllPaused(true);
    const float held = backend_->Time(v);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // This is where the two pauses differ: a voice paused by itself reports that it is not
    // playing, while one held by SetAllPaused still does.
    EXPECT_TRUE(backend_->IsPlaying(v));
    EXPECT_FLOAT_EQ(backend_->Time(v), held);
    backend_->SetAllPaused(false);
    backend_->Stop(v);
    EXPECT_FALSE(backend_->IsAlive(v));
}

TEST_F(OpenAlBackend, WhenEveryVoiceIsBusyTheOldestOneShotIsCut) {
    auto clip = Clip("long", 10.0f);
    engine::AudioVoiceDesc music;
    music.clip = clip;
    music.loop = true;
    const engine::AudioVoice first = backend_->Start(music);
    std::vector<engine::AudioVoice> shots;
    engine::AudioVoiceDesc shot;
    shot.clip = clip;
    std::vector<std::string> logged;
    engine::Log::SetSink([&](engine::LogLevel, std::string_view m) { logged.emplace_back(m); });
    // Together with the looping voice this asks for kMaxSources + 2 voices, so more than one shot
    // has to give way. The ten-second clip keeps any from ending by itself meanwhile.
    for (int i = 0; i < engine::OpenAlAudioBackend::kMaxSources + 1; ++i) shots.push_back(backend_->Start(shot));
    engine::Log::SetSink({});
    EXPECT_TRUE(backend_->IsAlive(first)) << "the looping voice is kept";
    EXPECT_FALSE(backend_->IsAlive(shots.front())) << "the oldest one-shot was cut";
    EXPECT_TRUE(backend_->IsAlive(shots.back()));
    EXPECT_LE(backend_->VoiceCount(), static_cast<std::size_t>(engine::OpenAlAudioBackend::kMaxSources));
    // The sink records messages of every level, so this also fails if the backend logs anything
    // else during the starts.
    EXPECT_EQ(logged.size(), 1u) << "the cut is reported once";
}

TEST(AudioDevice, SourcesPlayThroughTheDeviceBackend) {
    ASSERT_TRUE(kNullDriver);
    engine::World world;
    world.MakeCurrent();
    auto& audio = world.AddSystem<engine::AudioSystem>(engine::MakeDeviceAudioBackend());
    ASSERT_FALSE(audio.Backend().IsSilent());
    auto* source = world.CreateObject("Gun").AddComponent<engine::AudioSource>();
    source->SetClip(Clip("shot", 0.05f));
    source->Play();
    source->PlayOneShot(Clip("case", 0.05f));
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(audio.Backend().VoiceCount(), 2u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sleeping lets the device play and stepping lets the world notice. The step length does not
    // drive the sound, which follows real time here.
    while (source->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        world.Step(0.01f);
    }
    EXPECT_FALSE(source->IsPlaying());
    // One more step gives the backend an update in which to release voices that have finished.
    world.Step(0.01f);
    EXPECT_EQ(audio.Backend().VoiceCount(), 0u);
}

TEST(AudioDevice, WithoutADeviceFallsBackToSilenceAndSaysSoOnce) {
    ASSERT_TRUE(kNullDriver);
    std::vector<std::string> warnings;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    // The notice is remembered beyond a single backend, so an earlier fallback in the same process
    // could otherwise swallow the warning expected here.
    engine::detail::ResetAudioFallbackNotice();
    auto first = engine::MakeDeviceAudioBackend("no such sound card");
    auto second = engine::MakeDeviceAudioBackend("no such sound card");
    auto real = engine::MakeDeviceAudioBackend();
    engine::Log::SetSink({});

    EXPECT_TRUE(first->IsSilent());
    EXPECT_TRUE(second->IsSilent());
    EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(first.get()), nullptr);
    EXPECT_FALSE(real->IsSilent()) << real->Name();
    // Two fallbacks give one warning, and opening the default device adds none. The text must name
    // the device that was asked for.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no such sound card"), std::string::npos) << warnings[0];
}

} // namespace
