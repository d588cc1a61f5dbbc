// Audio components in designer files: fields by name, sounds by name from data/sounds, and
// the errors for values and sounds that are wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/World.h"
#include "engine/data/DataLibrary.h"
#include "engine/data/Properties.h"
#include "WavBytes.h"

namespace {

namespace fs = std::filesystem;

// Builds a small data folder for each test, with an index naming one scene, "bench", and one
// sound, "shot". The test then writes the bench scene itself before it opens the library.
class AudioData : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        // The folders must exist before the first Write, because opening an output stream does not
        // create them.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "sounds");
        // Makes the audio component types known by name, which the scene files rely on. It runs
        // for each test on the same global registry.
        engine::RegisterAudioComponents(engine::ComponentRegistry::Global());
        Write("sounds/shot.wav", audio_test::Wav(22050, 1, std::vector<std::int16_t>(2205, 100)));
        Write("scenes.json", R"({"scenes": ["bench"]})");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel, std::ios::binary) << text; }

    // Initialised while the fixture is constructed; the test framework has already set the current
    // test by then, so its name can be used here.
    fs::path dir = fs::temp_directory_path() /
                   ("bw-audio-data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(AudioData, ASceneSetsEverySourceFieldAndResolvesTheSoundByName) {
    Write("scenes/bench.json", R"({"objects": [
      {"name": "Gun", "components": [{"type": "AudioSource", "fields": {
          "_clip": "shot", "_volume": 0.5, "_pitch": 1.5, "_loop": true, "_playOnAwake": true, "_spatialBlend": 0.25}}]},
      {"name": "Camera", "components": [{"type": "AudioListener"}]}]})");
    engine::DataLibrary library(dir.string());
    library.MakeCurrent();
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    engine::World world;
    world.MakeCurrent();
    // Added before the scene is built, because the source starts playing during the build and
    // needs the audio system by then.
    auto& audio = world.AddSystem<engine::AudioSystem>();
    // The streamed text is evaluated only on failure, so the first issue is not accessed when the
    // report is empty.
    ASSERT_TRUE(library.BuildScene(world, "bench", report)) << report.Issues()[0].ToString();

    auto* source = world.FindObject("Gun")->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->Clip(), nullptr);
    EXPECT_EQ(source->Clip()->Name(), "shot");
    // 2205 samples at 22050 per second last 0.1 s, which shows that the name led to the real file.
    EXPECT_FLOAT_EQ(source->Clip()->Length(), 0.1f);
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->Pitch(), 1.5f);
    EXPECT_TRUE(source->Loop());
    EXPECT_FLOAT_EQ(source->SpatialBlend(), 0.25f);
    // No world step has run since BuildScene, so play on awake takes effect as part of building
    // the scene.
    EXPECT_TRUE(source->IsPlaying()) << "play on awake";
    // The silent backend keeps a list of the plays it was asked for, with the object's name, so
    // playback can be checked without a sound device.
    ASSERT_EQ(audio.Silent()->Plays().size(), 1u);
    EXPECT_EQ(audio.Silent()->Plays()[0].source, "Gun");
    EXPECT_EQ(audio.ActiveListener(), world.FindObject("Camera")->GetComponent<engine::AudioListener>());

    // Probes read the source's state by name.
    engine::Json value;
    std::string error;
    // Properties are read without the underscore that the data fields carry, and a clip reads as
    // its name.
    ASSERT_TRUE(engine::ReadProperty(*source, "clip", value, error)) << error;
    EXPECT_EQ(value, "shot");
    ASSERT_TRUE(engine::ReadProperty(*source, "isPlaying", value, error)) << error;
    EXPECT_EQ(value, true);
    // Pausing between the reads shows that the property follows the source's present state and not
    // the loaded data.
    source->Pause();
    ASSERT_TRUE(engine::ReadProperty(*source, "isPaused", value, error)) << error;
    EXPECT_EQ(value, true);
}

TEST_F(AudioData, BadValuesAndUnknownSoundsAreReportedWithTheirPlace) {
    // This file exists but does not decode, while "no_such_sound" has no file at all; the two must
    // be told apart by the sound named in the message.
    Write("sounds/broken.wav", "RIFF....WAVE but nothing else");
    Write("scenes/bench.json", R"({"objects": [
      {"name": "Gun", "children": [
        {"name": "Loud", "components": [{"type": "AudioSource", "fields": {"_volume": 1.5}}]},
        {"name": "Fast", "components": [{"type": "AudioSource", "fields": {"_pitch": -1}}]},
        {"name": "Lost", "components": [{"type": "AudioSource", "fields": {"_clip": "no_such_sound"}}]},
        {"name": "Bad", "components": [{"type": "AudioSource", "fields": {"_clip": "broken"}}]},
        {"name": "Typed", "components": [{"type": "AudioSource", "fields": {"_clip": 3}}]}]}]})");
    engine::DataLibrary library(dir.string());
    library.MakeCurrent();
    engine::LoadReport report;
    ASSERT_TRUE(library.LoadIndex(report));
    // No world is made in this test: the check finds bad fields from the data alone. It must also
    // carry on after the first one, as all five mistakes are in the same scene.
    library.CheckAll(report);

    struct Expect {
        const char* path;
        const char* field;
        const char* says;
    };
    // Paths run from the root object down, so the nested objects are found under "Gun/". The last
    // column is only a fragment of the message, which leaves its wording free to change around it.
    const Expect expected[] = {
        {"Gun/Loud", "_volume", "between"},
        {"Gun/Fast", "_pitch", "between"},
        {"Gun/Lost", "_clip", "no_such_sound.wav"},
        {"Gun/Bad", "_clip", "broken.wav"},
        {"Gun/Typed", "_clip", "sound name"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.path);
        // The checks inside the loop run only for issues with a matching path, so without this
        // flag an issue that was never reported would pass unnoticed.
        bool found = false;
        for (const engine::LoadIssue& issue : report.Issues())
            if (issue.objectPath == e.path) {
                found = true;
                EXPECT_NE(issue.file.find("bench.json"), std::string::npos) << issue.ToString();
                EXPECT_NE(issue.field.find(e.field), std::string::npos) << issue.ToString();
                EXPECT_NE(issue.message.find(e.says), std::string::npos) << issue.ToString();
            }
        EXPECT_TRUE(found);
    }
}

} // namespace
