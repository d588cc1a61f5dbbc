// The sounds shipped in data/sounds (made by tools/synth_sounds) all load and have the shape
// the game expects: short mono effects at 22050 Hz and a music loop of one to two minutes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClips.h"
#include "support/SourceDir.h"

namespace {

TEST(ShippedSounds, EveryClipLoadsAndEveryGunActionHasOne) {
    engine::AudioClips clips(testing_support::SourceDir() / "data" / "sounds");
    const std::vector<std::string> errors = clips.LoadAll();
    for (const std::string& e : errors) ADD_FAILURE() << e;

    const std::vector<std::string> needed = {
        "shot_pistol",     "shot_rifle",      "shot_heavy_rifle",   "shot_shotgun",      "shot_silenced",
        "trigger_back",    "trigger_release", "selector_click",     "bolt_pull_small",   "bolt_release_small",
        "bolt_pull_large", "bolt_release_large", "bolt_up",         "bolt_down",         "mag_out",
        "mag_in",          "mag_drop",        "cartridge_fall",     "shell_in",          "part_click",
        "music_loop"};
    for (const std::string& name : needed) {
        SCOPED_TRACE(name);
        engine::AudioClipRef clip = clips.TryGet(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_EQ(clip->SampleRate(), 22050);
        if (name == "music_loop") {
            EXPECT_GE(clip->Length(), 60.0f);
            EXPECT_LE(clip->Length(), 120.0f);
        } else {
            EXPECT_GT(clip->Length(), 0.03f);
            EXPECT_LT(clip->Length(), 1.5f);
        }
        int peak = 0;
        for (std::int16_t s : clip->Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << "the clip is (nearly) silent";
    }
}

} // namespace
