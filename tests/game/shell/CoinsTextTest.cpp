// The coin label: the balance at once when shown, a small change at once, a large one counted
// over the designer's time towards the new balance, never past it, up or down.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/shell/CoinsText.h"
#include "game/shell/ResourceManager.h"
#include "ShellFixture.h"

namespace {

struct CoinsTextTest : ShellFixture {
    engine::Text* text = nullptr;
    engine::SceneObject* label = nullptr;
    void SetUp() override {
        ShellFixture::SetUp();
        Prefs().SetInt("Coins", 1500);
        label = &world->CreateObject("Coins");
        text = label->AddComponent<engine::Text>();
        label->AddComponent<CoinsText>(); // 1 coin at once, larger changes over 1 s
    }
    int Shown() { return std::stoi(text->GetText()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(1.0f / 30.0f);
    }
};

TEST_F(CoinsTextTest, CountsTowardsTheBalance) {
    EXPECT_EQ(text->GetText(), "1500") << "the balance at once";
    ResourceManager::SetCoins(1501);
    Frames(1);
    EXPECT_EQ(Shown(), 1501) << "a change of one coin shows at once";

    for (const int to : {2501, 2001, 2002}) { // up, down, and up by one
        const int from = Shown();
        ResourceManager::SetCoins(to);
        int last = from;
        for (int frame = 0; frame < 40; ++frame) {
            Frames(1);
            const int shown = Shown();
            EXPECT_TRUE(to >= from ? shown >= last && shown <= to : shown <= last && shown >= to)
                << from << " -> " << to << ": " << shown << " at frame " << frame;
            if (frame == 14 && std::abs(to - from) > 1) {
                EXPECT_NEAR(shown, (from + to) / 2, std::abs(to - from) / 10 + 1) << "halfway after half the time";
            }
            last = shown;
        }
        EXPECT_EQ(Shown(), to);
    }

    label->SetActive(false);
    ResourceManager::SetCoins(100);
    label->SetActive(true);
    EXPECT_EQ(text->GetText(), "100") << "shown again: the balance at once";
}

} // namespace
