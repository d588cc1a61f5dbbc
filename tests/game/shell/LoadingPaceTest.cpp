// The loading bar's pacing: what it shows frame by frame against the real load, when the
// switch to the new scene is allowed, and the ranges of the per-load draws.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/shell/SceneLoader.h"
#include "game/shell/ShellRandom.h"

namespace {

struct Frame {
    float elapsed, progress; // seconds since the load started; the real load, 0..1
    float shown;
    bool allowed;
};

LoadingPace Pace(float maxLoadingAtStart, float activateScene, float minTimeLoader) {
    LoadingPace pace;
    pace.maxLoadingAtStart = maxLoadingAtStart;
    pace.activateScene = activateScene;
    pace.minTimeLoader = minTimeLoader;
    return pace;
}

// One load per case; t is elapsed / minTimeLoader.
TEST(LoadingPace, ShownProgressFrameByFrame) {
    const struct {
        const char* what;
        LoadingPace pace;
        std::vector<Frame> frames;
    } cases[] = {
        {"a slow start is capped at maxLoadingAtStart, then the bar eases from it to the end",
         Pace(0.3f, 0.95f, 2.0f),
         {
             {0.0f, 0.0f, 0.0f, false},
             {0.2f, 0.05f, 0.05f, false}, // time runs ahead: the bar follows the real load
             {0.4f, 0.6f, 0.3f, false},   // time lags: at most maxLoadingAtStart
             {0.6f, 0.7f, 0.3f, false},
             {1.0f, 0.9f, 0.3f, false},   // 90 % at t = 0.5: the ease starts from 0.3
             {1.4f, 0.9f, 0.58f, false},  // 0.3 + 70 % x (0.2 / 0.5)
             {1.8f, 0.9f, 0.86f, false},  // 0.3 + 70 % x (0.4 / 0.5)
             {1.9f, 0.9f, 0.9f, true},    // t reaches activateScene: the switch may happen
             {2.0f, 0.9f, 0.9f, true},
         }},
        {"a fast load with time ahead of it follows the real load and never goes back",
         Pace(0.5f, 0.93f, 1.0f),
         {
             {0.5f, 0.2f, 0.2f, false},
             {0.6f, 0.4f, 0.4f, false},
             {0.7f, 0.1f, 0.4f, false}, // a real value that drops does not pull the bar back
             {0.8f, 0.9f, 0.5f, false}, // 90 % at t = 0.8 eases from maxLoadingAtStart
             {0.9f, 0.9f, 0.75f, false},
             {0.95f, 0.9f, 0.9f, true},
         }},
        {"a load that reaches 90 % only after the minimum time switches at once",
         Pace(0.15f, 0.99f, 0.7f),
         {
             {0.35f, 0.6f, 0.15f, false},
             {1.4f, 0.9f, 0.9f, true},
         }},
        {"an instant load still waits for activateScene x minTimeLoader",
         Pace(0.2f, 0.95f, 1.0f),
         {
             {0.0f, 0.9f, 0.2f, false},
             {0.5f, 0.9f, 0.6f, false}, // 0.2 + 80 % x 0.5
             {0.94f, 0.9f, 0.952f, false},
             {0.95f, 0.9f, 0.952f, true}, // the stored value stays when it is above the real one
         }},
    };
    for (const auto& c : cases) {
        LoadingPace pace = c.pace;
        for (const Frame& f : c.frames) {
            const LoadingPace::Result r = pace.Step(f.elapsed, f.progress);
            EXPECT_NEAR(r.shown, f.shown, 1e-5f) << c.what << " at " << f.elapsed << " s";
            EXPECT_EQ(r.allowActivation, f.allowed) << c.what << " at " << f.elapsed << " s";
        }
    }
}

// Over random draws and random loads: the bar never runs ahead of a real load below 90 %,
// never goes back, and the switch is never allowed before activateScene x minTimeLoader.
TEST(LoadingPace, NeverAheadOfTheRealLoadNeverBackNeverEarly) {
    ShellRandom::Seed(11);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> gain(0.0f, 0.08f);
    for (int load = 0; load < 300; ++load) {
        LoadingPace pace = LoadingPace::Draw();
        ASSERT_GE(pace.maxLoadingAtStart, 0.15f);
        ASSERT_LE(pace.maxLoadingAtStart, 0.5f);
        ASSERT_GE(pace.activateScene, 0.93f);
        ASSERT_LE(pace.activateScene, 0.99f);
        ASSERT_GE(pace.minTimeLoader, 0.7f);
        ASSERT_LE(pace.minTimeLoader, 1.6f);
        float real = 0.0f, last = 0.0f;
        for (int frame = 0; frame < 120; ++frame) {
            const float elapsed = frame / 30.0f;
            real = std::min(0.9f, real + gain(rng)); // the engine reports at most 0.9 while held
            const LoadingPace::Result r = pace.Step(elapsed, real);
            if (real < 0.9f) {
                ASSERT_LE(r.shown, real + 1e-6f) << "load " << load << " frame " << frame;
            }
            ASSERT_GE(r.shown + 1e-6f, last) << "load " << load << " frame " << frame;
            if (r.allowActivation) {
                ASSERT_GE(elapsed / pace.minTimeLoader, pace.activateScene) << "load " << load;
                break;
            }
            last = r.shown;
        }
    }
}

} // namespace
