// AudioSource, AudioListener and AudioSystem in a world stepped at 0.1 s, on the silent backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "support/AllocationCounter.h"

namespace {

using engine::AudioSource;

// A clip of `seconds` at 1000 Hz.
engine::AudioClipRef Clip(const char* name, float seconds = 1.0f) {
    // The samples are zero-filled and one lasts a millisecond, so 0.25 s becomes 250 samples. Only
    // the length of a clip matters to these tests.
    return std::make_shared<engine::AudioClip>(name, 1000, 1,
                                               std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 1000)));
}

// Each test gets its own world, audio system and silent backend. Sound time moves only when the
// world steps, so expected times are the number of steps times 0.1 s times the pitch.
class AudioWorld : public ::testing::Test {
protected:
    // PlayClipAtPoint is given no world, so this one has to be made current. The single step is
    // why a play at the start of a test is recorded with frame 1. A failed assertion here keeps
    // the test body from running.
    void SetUp() override {
        world.MakeCurrent();
        silent = audio.Silent();
        ASSERT_NE(silent, nullptr);
        world.Step(0.1f);
    }

    // The component is added before its clip is set, so the source already exists without one. A
    // null clip is accepted and suits tests that only use PlayOneShot.
    AudioSource& Source(const char* name, engine::AudioClipRef clip, engine::SceneObject* parent = nullptr) {
        auto* s = world.CreateObject(name, parent).AddComponent<AudioSource>();
        s->SetClip(std::move(clip));
        return *s;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.1f);
    }

    // The order of these members matters: the reference below is initialised by calling AddSystem
    // on the world, so the world must be constructed first.
    engine::World world;
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
    engine::SilentAudioBackend* silent = nullptr;
};

TEST_F(AudioWorld, PlayRecordsClipSourceVolumePitchPositionAndFrame) {
    engine::SceneObject& gun = world.CreateObject("Gun");
    gun.GetTransform().SetPosition({1, 0, 0});
    // As a child of the gun, the source is reported by its path, "Gun/ShotSound". Its position
    // combines both transforms: (1, 0, 0) plus the local (0, 1, 0) gives (1, 1, 0).
    AudioSource& shot = Source("ShotSound", Clip("shot"), &gun);
    shot.GetTransform().SetLocalPosition({0, 1, 0});
    shot.SetVolume(0.5f);
    shot.SetPitch(0.25f);
    shot.SetSpatialBlend(1.0f);
    std::vector<engine::AudioPlayRecord> traced;
    // A start is reported twice, in the backend's list and through the Played event. Collecting
    // the event's records shows that one Play raises it exactly once.
    audio.Played.Add([&](const engine::AudioPlayRecord& r) { traced.push_back(r); });

    shot.Play();

    ASSERT_EQ(silent->Plays().size(), 1u);
    const engine::AudioPlayRecord& r = silent->Plays()[0];
    EXPECT_EQ(r.clip, "shot");
    EXPECT_EQ(r.source, "Gun/ShotSound");
    EXPECT_FLOAT_EQ(r.volume, 0.5f);
    EXPECT_FLOAT_EQ(r.pitch, 0.25f);
    EXPECT_EQ(r.position, glm::vec3(1, 1, 0));
    EXPECT_FLOAT_EQ(r.spatialBlend, 1.0f);
    EXPECT_EQ(r.frame, 1u);
    EXPECT_FALSE(r.oneShot);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0].source, "Gun/ShotSound");
}

TEST_F(AudioWorld, ASoundPlaysForItsLengthDividedByPitchAndLoopsWhenAsked) {
    AudioSource& bolt = Source("Bolt", Clip("bolt", 1.0f));
    bolt.SetPitch(2.0f);
    bolt.Play();
    // At pitch 2 each step covers 0.2 s of the clip. Four steps reach 0.8 s, and the fifth reaches
    // the full second, which ends the sound and puts Time back to 0.
    Steps(4);
    EXPECT_TRUE(bolt.IsPlaying());
    EXPECT_NEAR(bolt.Time(), 0.8f, 1e-4f);
    Steps(1);
    EXPECT_FALSE(bolt.IsPlaying());
    EXPECT_FLOAT_EQ(bolt.Time(), 0.0f);

    bolt.SetPitch(1.0f);
    bolt.SetLoop(true);
    bolt.Play();
    // 2.5 s of a looping one-second clip is two full rounds and 0.5 s of the third. The wider
    // tolerance leaves room for rounding over 25 additions.
    Steps(25);
    EXPECT_TRUE(bolt.IsPlaying());
    EXPECT_NEAR(bolt.Time(), 0.5f, 1e-3f);
}

TEST_F(AudioWorld, PauseHoldsTheSoundAndUnPauseGoesOn) {
    AudioSource& music = Source("Music", Clip("music", 1.0f));
    music.Play();
    Steps(3);
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_TRUE(music.IsPaused());
    // Two seconds is more than the 0.7 s left in the clip, so a pause that let time run would end
    // the sound here.
    Steps(20);
    EXPECT_NEAR(music.Time(), 0.3f, 1e-4f);
    music.UnPause();
    EXPECT_TRUE(music.IsPlaying());
    Steps(2);
    EXPECT_NEAR(music.Time(), 0.5f, 1e-4f);

    // Play on a paused source starts again from the beginning.
    music.Pause();
    // A second voice beside the paused one would make the count 2, so Play must drop the old voice
    // before it starts the new one.
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_FLOAT_EQ(music.Time(), 0.0f);
    EXPECT_EQ(silent->VoiceCount(), 1u) << "the first play was cut";
}

TEST_F(AudioWorld, TimeSetWhileStoppedIsWhereTheNextPlayStarts) {
    AudioSource& source = Source("Source", Clip("long", 2.0f));
    // There is no voice yet to hold the time, so the source has to keep it until Play hands it
    // over as the start time.
    source.SetTime(1.5f);
    EXPECT_FLOAT_EQ(source.Time(), 1.5f);
    source.Play();
    EXPECT_FLOAT_EQ(silent->Plays().back().startTime, 1.5f);
    // Starting at 1.5 s leaves 0.5 s of the two-second clip, which five steps use up. The set time
    // serves one play only: the next one starts at 0.
    Steps(5);
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    EXPECT_FLOAT_EQ(silent->Plays().back().startTime, 0.0f);
}

TEST_F(AudioWorld, OneShotsOverlapAndFollowTheSourcesVolumeAndPitch) {
    AudioSource& gun = Source("Gun", Clip("music", 3.0f));
    gun.SetVolume(0.8f);
    gun.SetPitch(0.5f);
    gun.Play();
    auto shot = Clip("shot", 0.3f);
    // The second argument scales the source's volume: 0.8 times 0.5 gives 0.4. Without it the shot
    // plays at the source's full 0.8. The null clip is ignored, which leaves three records for
    // four calls.
    gun.PlayOneShot(shot, 0.5f);
    gun.PlayOneShot(shot);
    gun.PlayOneShot(nullptr);

    ASSERT_EQ(silent->Plays().size(), 3u);
    EXPECT_TRUE(silent->Plays()[1].oneShot);
    EXPECT_FLOAT_EQ(silent->Plays()[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(silent->Plays()[2].volume, 0.8f);
    EXPECT_FLOAT_EQ(silent->Plays()[2].pitch, 0.5f);
    // Live voices come oldest first, so index 0 is the clip started by Play and indexes 1 and 2
    // are the two shots.
    const std::vector<engine::AudioVoice> voices = silent->LiveVoices();
    ASSERT_EQ(voices.size(), 3u);

    // Each shot keeps its own scale after it starts, so the new volume is multiplied again: 0.5
    // times 0.5 gives 0.25, and 0.5 times 1 gives 0.5. Pitch is passed on to running shots as
    // well.
    gun.SetVolume(0.5f);
    gun.SetPitch(1.0f);
    EXPECT_FLOAT_EQ(silent->Voice(voices[1])->volume, 0.25f);
    EXPECT_FLOAT_EQ(silent->Voice(voices[2])->volume, 0.5f);
    EXPECT_FLOAT_EQ(silent->Voice(voices[2])->pitch, 1.0f);

    // Restarting the clip leaves the one-shots alone; they end on their own.
    gun.Play();
    EXPECT_EQ(silent->VoiceCount(), 3u);
    // The shots last 0.3 s and now run at pitch 1, so four steps end both. The restarted
    // three-second clip is the one voice left.
    Steps(4);
    EXPECT_EQ(silent->VoiceCount(), 1u);
    EXPECT_TRUE(gun.IsPlaying());

    // Stop ends everything, one-shots included.
    gun.PlayOneShot(shot);
    gun.Stop();
    EXPECT_EQ(silent->VoiceCount(), 0u);
    EXPECT_FALSE(gun.IsPlaying());
}

// Room reserved for overlapping one-shots: starting that many at once allocates nothing, in the
// source or in the silent backend; one more than that grows the source's list.
TEST_F(AudioWorld, OneShotsWithRoomReservedStartWithoutAllocating) {
    AudioSource& clinks = Source("Case", nullptr);
    // The clip is created before the counter is armed, because building its samples allocates and
    // would be counted against PlayOneShot.
    const auto clink = Clip("clink", 0.5f);
    clinks.ReserveOneShots(12);
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    for (int i = 0; i < 12; ++i) clinks.PlayOneShot(clink);
    // Disarming before the expectations keeps allocations made by the checks themselves out of the
    // count.
    testing_support::ArmAllocationCounter(false);
    EXPECT_EQ(silent->VoiceCount(), 12u);
    EXPECT_EQ(testing_support::AllocationCount(), 0u);
    testing_support::ResetAllocationCount();
    testing_support::ArmAllocationCounter(true);
    // All twelve shots are still alive, since no step has run, so this one finds no reserved room
    // left.
    clinks.PlayOneShot(clink);
    testing_support::ArmAllocationCounter(false);
    EXPECT_GT(testing_support::AllocationCount(), 0u) << "the reservation is what kept it from growing";
}

TEST_F(AudioWorld, APlayingOneShotAloneCountsAsPlaying) {
    AudioSource& trigger = Source("Trigger", nullptr);
    trigger.PlayOneShot(Clip("click", 0.25f));
    EXPECT_TRUE(trigger.IsPlaying());
    // Pause reaches one-shots too. Five steps are twice the length of the click, so it can only
    // play again after UnPause if its voice was held.
    trigger.Pause();
    Steps(5);
    EXPECT_FALSE(trigger.IsPlaying());
    trigger.UnPause();
    EXPECT_TRUE(trigger.IsPlaying());
    // The click did not advance before the pause, so its whole 0.25 s remains and ends within the
    // third step.
    Steps(3);
    EXPECT_FALSE(trigger.IsPlaying());
}

TEST_F(AudioWorld, PlayClipAtPointPlaysFromAnObjectThatGoesAwayWithTheSound) {
    AudioSource::PlayClipAtPoint(Clip("selector", 0.25f), {0, 2, -3}, 0.7f);
    ASSERT_EQ(silent->Plays().size(), 1u);
    const engine::AudioPlayRecord& r = silent->Plays()[0];
    EXPECT_EQ(r.clip, "selector");
    EXPECT_EQ(r.source, "One shot audio");
    EXPECT_EQ(r.position, glm::vec3(0, 2, -3));
    EXPECT_FLOAT_EQ(r.volume, 0.7f);
    EXPECT_FLOAT_EQ(r.spatialBlend, 1.0f);
    EXPECT_TRUE(r.oneShot);

    engine::SceneObject* temp = world.FindObject("One shot audio");
    ASSERT_NE(temp, nullptr);
    // The handle reads empty once the object is destroyed, whereas the raw pointer would dangle
    // and must not be used after the steps below.
    engine::Handle<engine::SceneObject> handle(temp);
    // After two steps 0.2 s of the 0.25 s clip has played, so the object must still exist. By the
    // fourth step the sound is over and the object has gone with it.
    Steps(2);
    EXPECT_TRUE(handle) << "still sounding";
    Steps(2);
    EXPECT_FALSE(handle) << "destroyed once the sound ended";
    EXPECT_EQ(silent->VoiceCount(), 0u);

    // With no clip there is no sound whose end could remove the object, so none may be created.
    AudioSource::PlayClipAtPoint(nullptr, {0, 0, 0});
    EXPECT_EQ(world.FindObject("One shot audio"), nullptr);
}

TEST_F(AudioWorld, DisablingOrDestroyingAPlayingSourceStopsIt) {
    struct Case {
        const char* how;
        // A plain function pointer accepts only lambdas without captures, which is why the world
        // and the source are passed in as arguments.
        void (*end)(engine::World&, AudioSource&);
    };
    const std::vector<Case> cases = {
        {"object destroyed at end of frame", [](engine::World& w, AudioSource& s) { w.Destroy(s.Owner()); }},
        {"object destroyed now", [](engine::World& w, AudioSource& s) { w.DestroyNow(s.Owner()); }},
        {"component destroyed", [](engine::World& w, AudioSource& s) { w.Destroy(s); }},
        {"object deactivated", [](engine::World&, AudioSource& s) { s.Owner().SetActive(false); }},
        {"component disabled", [](engine::World&, AudioSource& s) { s.SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        AudioSource& s = Source("Doomed", Clip("music", 5.0f));
        s.Play();
        // Both clips last 5 s, far longer than the single step below, so a voice that disappears
        // was stopped and did not run out.
        s.PlayOneShot(Clip("shot", 5.0f));
        ASSERT_EQ(silent->VoiceCount(), 2u);
        c.end(world, s);
        // Destroy takes effect at the end of a frame, so a step must run before the result can be
        // checked. The immediate cases go through the same step.
        Steps(1);
        EXPECT_EQ(silent->VoiceCount(), 0u);
        // The system lists enabled sources only, so a source that is merely disabled or
        // deactivated has to leave the list as well.
        EXPECT_TRUE(audio.Sources().empty());
        // Where the object outlives its case, as when only the component is destroyed, it is
        // removed before the next case creates another of the same name.
        if (engine::SceneObject* left = world.FindObject("Doomed")) world.DestroyNow(*left);
    }
}

TEST_F(AudioWorld, AnInactiveSourcePlaysNothingAndSaysSoOnce) {
    std::vector<std::string> warnings;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view m) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    AudioSource& s = Source("Sound", Clip("mag_in"), &world.CreateObject("Hand"));
    s.Owner().SetActive(false);
    s.Play();
    s.PlayOneShot(Clip("mag_out"));
    // The sink refers to the local list of warnings, so it is taken out before that list goes out
    // of scope.
    engine::Log::SetSink({});
    EXPECT_TRUE(silent->Plays().empty());
    // Play and PlayOneShot are both refused, yet they share one warning, and it carries the full
    // path of the source.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Hand/Sound"), std::string::npos) << warnings[0];
}

TEST_F(AudioWorld, PlayOnAwakePlaysEachTimeTheSourceIsEnabled) {
    engine::SceneObject& o = world.CreateObject("Radio");
    // Deactivating first keeps AddComponent from enabling the source before its clip and its
    // play-on-awake flag are set.
    o.SetActive(false);
    auto* s = o.AddComponent<AudioSource>();
    s->SetClip(Clip("music", 0.5f));
    s->SetPlayOnAwake(true);
    EXPECT_TRUE(silent->Plays().empty());
    o.SetActive(true);
    EXPECT_TRUE(s->IsPlaying());
    // Turning the object off and on enables the source a second time, which must give a second
    // recorded play.
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(silent->Plays().size(), 2u);
}

TEST_F(AudioWorld, TheListenerFollowsTheMostRecentlyEnabledListener) {
    engine::SceneObject& main = world.CreateObject("Main Camera");
    main.GetTransform().SetPosition({0, 1, -5});
    // Forward is +Z without rotation, so a yaw of 90 degrees turns it to +X and leaves up at +Y.
    // The checks allow for rounding in the rotation.
    main.GetTransform().SetEulerAngles({0, 90, 0});
    main.AddComponent<engine::AudioListener>();
    Steps(1);
    EXPECT_NEAR(glm::distance(silent->Listener().position, glm::vec3(0, 1, -5)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(silent->Listener().forward, glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(silent->Listener().up, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);

    engine::SceneObject& aim = world.CreateObject("Aim Camera");
    aim.GetTransform().SetPosition({3, 0, 0});
    aim.AddComponent<engine::AudioListener>();
    Steps(1);
    EXPECT_EQ(silent->Listener().position, glm::vec3(3, 0, 0));
    EXPECT_EQ(audio.ActiveListener(), aim.GetComponent<engine::AudioListener>());

    // With the newer listener gone, the older one takes over again. It is moved as well, so the
    // check would fail if a position remembered from the first step were used.
    aim.SetActive(false);
    main.GetTransform().SetPosition({0, 0, 7});
    Steps(1);
    EXPECT_EQ(silent->Listener().position, glm::vec3(0, 0, 7));
}

TEST_F(AudioWorld, SpatialVoicesFollowTheirSource) {
    AudioSource& s = Source("Target", Clip("hit", 5.0f));
    s.SetSpatialBlend(1.0f);
    s.Play();
    s.PlayOneShot(Clip("ping", 5.0f));
    // The source moves after both voices have started. The step carries the new position to the
    // clip's voice and to the one-shot.
    s.GetTransform().SetPosition({4, 0, 10});
    Steps(1);
    for (engine::AudioVoice v : silent->LiveVoices()) EXPECT_EQ(silent->Voice(v)->position, glm::vec3(4, 0, 10));
}

TEST_F(AudioWorld, GlobalVolumeMuteAndApplicationPause) {
    audio.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(silent->MasterVolume(), 0.5f);
    audio.SetMuted(true);
    EXPECT_FLOAT_EQ(silent->MasterVolume(), 0.0f);
    // Volume is limited to 1, and mute is kept apart from it: a change made while muted is stored
    // and reaches the backend only when mute is lifted.
    audio.SetVolume(2.0f);
    EXPECT_FLOAT_EQ(audio.Volume(), 1.0f);
    EXPECT_FLOAT_EQ(silent->MasterVolume(), 0.0f) << "still muted";
    audio.SetMuted(false);
    EXPECT_FLOAT_EQ(silent->MasterVolume(), 1.0f);

    AudioSource& music = Source("Music", Clip("music", 1.0f));
    music.Play();
    Steps(2);
    world.SetAppPaused(true);
    // The world is still stepped, but sounds do not advance while the application is paused. Two
    // more seconds would otherwise have ended this one-second clip.
    Steps(20);
    EXPECT_NEAR(music.Time(), 0.2f, 1e-4f);
    world.SetAppPaused(false);
    Steps(1);
    EXPECT_NEAR(music.Time(), 0.3f, 1e-4f);
}

TEST(AudioWithoutSystem, AWorldGetsASilentSystemWhenAFirstSourceIsEnabled) {
    engine::World world;
    EXPECT_EQ(engine::AudioSystem::Find(world), nullptr);
    // Enabling the source is what adds the missing system. This world was never made current, so
    // the source has to find its system through the world that owns it.
    auto* s = world.CreateObject("Lonely").AddComponent<AudioSource>();
    engine::AudioSystem* audio = engine::AudioSystem::Find(world);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->Silent(), nullptr);
    s->SetClip(Clip("shot"));
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(audio->Silent()->Plays().size(), 1u);
    EXPECT_EQ(&engine::AudioSystem::Of(world), audio) << "Of does not add a second one";
}

} // namespace
