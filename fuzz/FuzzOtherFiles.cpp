// The gun catalogue and stage tables, replay scripts, fonts and sounds.
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "engine/audio/AudioClip.h"
#include "engine/data/LoadReport.h"
#include "engine/host/Replay.h"
#include "engine/ui/Font.h"
#include "game/shell/ShellData.h"

BW_FUZZ_TARGET(catalogue) {
    // Only the path is kept between inputs. The file is truncated and written anew each time, so
    // no bytes of a longer earlier input remain behind a shorter one.
    static const std::filesystem::path dir = fuzzing::Scratch() / "catalogue";
    std::filesystem::create_directories(dir);
    fuzzing::WriteFile(dir / "catalogue.json", fuzzing::AsText(data, size));
    engine::LoadReport report;
    LoadGunsScriptable(dir.string(), "catalogue", report);
    return 0;
}

BW_FUZZ_TARGET(stages) {
    static const std::filesystem::path dir = fuzzing::Scratch() / "stages";
    std::filesystem::create_directories(dir / "stages");
    fuzzing::WriteFile(dir / "stages/levels_0.json", fuzzing::AsText(data, size));
    engine::LoadReport report;
    // The group is named by its path under the folder without ".json", so this reads the
    // levels_0.json written above.
    LoadLevelsGroup(dir.string(), "stages/levels_0", report);
    return 0;
}

BW_FUZZ_TARGET(replay_script) {
    static const std::filesystem::path file = fuzzing::Scratch() / "fuzz.replay.json";
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    engine::LoadReport report;
    engine::Replay::Load(file.string(), report);
    return 0;
}

BW_FUZZ_TARGET(font) {
    static const std::filesystem::path file = fuzzing::Scratch() / "fuzz.ttf";
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    std::shared_ptr<engine::Font> font = engine::Font::Load(file);
    // A rejected font comes back null and has nothing to measure, so the input ends here.
    if (!font) return 0;
    font->FamilyName();
    font->LineMetrics(16.0f);
    font->Kerning(U'A', U'V', 16.0f);
    // Plain letters, a space, and two code points beyond ASCII, U+00E9 and U+2014, so lookups
    // cover more than the basic range.
    for (char32_t c : {U'A', U'g', U' ', U'\u00e9', U'\u2014'}) {
        font->Advance(c, 16.0f);
        font->Bitmap(c, 16);
    }
    // A second, much larger pixel size, 96 against 16, exercises glyph scaling with bigger
    // bitmaps.
    font->Bitmap(U'W', 96);
    return 0;
}

BW_FUZZ_TARGET(sound) {
    static const std::filesystem::path file = fuzzing::Scratch() / "fuzz.wav";
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    // Only AudioClipError is an accepted outcome. An exception of another type leaves the harness
    // and ends the run as a crash.
    try {
        engine::AudioClip::Load(file, "fuzz");
    } catch (const engine::AudioClipError&) {
        // The documented answer to a file that is not a mono or stereo sound.
    }
    return 0;
}
