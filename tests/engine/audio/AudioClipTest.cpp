// Clip files: reading WAV with libsndfile, and the errors for files that are missing or broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClips.h"
#include "WavBytes.h"

namespace {

namespace fs = std::filesystem;

using audio_test::Wav;

// Gives each test its own folder under the system's temporary directory, named after the test so
// that different tests do not see each other's files. The folder is emptied before the test and
// removed after it.
class AudioClipFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("bw_audio_clips_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned. Binary mode keeps the bytes from being
        // changed by newline translation.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    fs::path dir_;
};

TEST_F(AudioClipFiles, ReadsMonoAndStereoWav) {
    // Includes both ends of the 16-bit range, because the samples must come back exactly as
    // written, with no scaling or clipping.
    const std::vector<std::int16_t> mono = {0, 1000, -1000, 32767, -32768, 5};
    auto clip = engine::AudioClip::Load(Write("click.wav", Wav(22050, 1, mono)));
    EXPECT_EQ(clip->Name(), "click");
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Samples(), mono);
    EXPECT_FLOAT_EQ(clip->Length(), 6.0f / 22050.0f);

    // Stereo samples are interleaved: 8820 values make 4410 frames, which at 44100 frames per
    // second last 0.1 s. Counting values instead of frames would double the length.
    const std::vector<std::int16_t> stereo(2 * 4410, 7);
    auto wide = engine::AudioClip::Load(Write("wide.wav", Wav(44100, 2, stereo)), "renamed");
    EXPECT_EQ(wide->Name(), "renamed");
    EXPECT_EQ(wide->Channels(), 2);
    EXPECT_EQ(wide->FrameCount(), 4410u);
    EXPECT_FLOAT_EQ(wide->Length(), 0.1f);
    EXPECT_NE(clip->Serial(), wide->Serial());
}

TEST_F(AudioClipFiles, BadFilesGiveAnErrorNamingTheFile) {
    struct Case {
        const char* file;
        std::string bytes; // empty with write=false: the file does not exist
        bool write;
        const char* reason;
    };
    const std::string wav = Wav(22050, 1, std::vector<std::int16_t>(100, 1));
    // The nodata and sixch files are well-formed WAV data and are refused for what they hold, so
    // their reasons differ from the "cannot be read" of content that does not decode.
    const std::vector<Case> cases = {
        {"absent.wav", "", false, "not found"},
        {"garbage.wav", "this is not a sound file at all, just some text", true, "cannot be read"},
        {"empty.wav", "", true, "cannot be read"},
        {"headless.ogg", "OggS" + std::string(60, '\0'), true, "cannot be read"},
        {"nodata.wav", Wav(22050, 1, {}), true, "no samples"},
        {"sixch.wav", Wav(22050, 6, std::vector<std::int16_t>(60, 1)), true, "6 channels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path p = dir_ / c.file;
        if (c.write) Write(c.file, c.bytes);
        // Caught by hand instead of with EXPECT_THROW, because the message has to be examined. It
        // must hold both the full path and the reason.
        try {
            engine::AudioClip::Load(p);
            ADD_FAILURE() << "loaded a bad file";
        } catch (const engine::AudioClipError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(p.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

TEST_F(AudioClipFiles, ATruncatedFileKeepsTheSamplesThatAreThere) {
    std::string bytes = Wav(22050, 1, std::vector<std::int16_t>(1000, 3));
    // A mono 16-bit sample takes 2 bytes, so cutting 1000 bytes from the end removes 500 of the
    // 1000 samples.
    bytes.resize(bytes.size() - 1000); // the header still promises 1000 samples
    auto clip = engine::AudioClip::Load(Write("cut.wav", bytes));
    EXPECT_EQ(clip->FrameCount(), 500u);
}

TEST_F(AudioClipFiles, RegistryFindsClipsByNameAndCachesThem) {
    Write("shot.wav", Wav(22050, 1, std::vector<std::int16_t>(2205, 9)));
    Write("broken.wav", "RIFF nonsense");
    Write("notes.txt", "not a clip");
    engine::AudioClips clips(dir_);

    auto shot = clips.Get("shot");
    EXPECT_EQ(shot->Name(), "shot");
    EXPECT_EQ(clips.Get("shot"), shot) << "a second Get must return the loaded clip";

    std::string error;
    // TryGet reports a failure through null and the error string, while Get, used below on the
    // broken file, throws.
    EXPECT_EQ(clips.TryGet("missing", &error), nullptr);
    EXPECT_NE(error.find((dir_ / "missing").string()), std::string::npos) << error;
    EXPECT_THROW(clips.Get("broken"), engine::AudioClipError);

    // This clip comes from code and has no file, yet it is listed in name order with those from
    // the folder. The broken file is listed too, since listing names does not decode them, and the
    // text file is left out.
    clips.Add(std::make_shared<engine::AudioClip>("tone", 8000, 1, std::vector<std::int16_t>(80, 0)));
    EXPECT_EQ(clips.Names(), (std::vector<std::string>{"broken", "shot", "tone"}));

    // LoadAll goes on past a bad file and returns one message for each failure. The added tone has
    // no file and must not count as one.
    const std::vector<std::string> errors = clips.LoadAll();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.wav"), std::string::npos) << errors[0];
}

TEST_F(AudioClipFiles, WavIsPreferredOverOggOfTheSameName) {
    Write("music.wav", Wav(22050, 1, std::vector<std::int16_t>(10, 1)));
    Write("music.ogg", "not decodable");
    engine::AudioClips clips(dir_);
    // The ogg cannot be decoded, so getting 10 frames proves that the wav was chosen. The empty
    // LoadAll result below shows that the hidden ogg is not even tried.
    EXPECT_EQ(clips.Get("music")->FrameCount(), 10u);
    EXPECT_TRUE(clips.LoadAll().empty());
}

TEST(AudioClip, RejectsBadShapes) {
    // The three refusals are a sample rate of 0, more than two channels, and three samples that do
    // not divide into whole stereo frames.
    EXPECT_THROW(engine::AudioClip("a", 0, 1, {}), engine::AudioClipError);
    EXPECT_THROW(engine::AudioClip("a", 22050, 3, {}), engine::AudioClipError);
    EXPECT_THROW(engine::AudioClip("a", 22050, 2, {1, 2, 3}), engine::AudioClipError);
}

} // namespace
