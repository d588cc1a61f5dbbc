/*
 * Counts a coin label towards the balance held by ResourceManager. Enabling shows the current
 * balance at once and subscribes to changes; a change only sets the speed, and OnFrame then moves
 * the shown value and rewrites the text. Disabling unsubscribes, so changes missed meanwhile are
 * picked up by the next enable without counting.
 */
#include "game/shell/CoinsText.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/shell/ResourceManager.h"

#include <cmath>

void CoinsText::DeclareFields(engine::FieldSet<CoinsText>& f) {
    f.Add("_maxInstanceUpdateCoinsChange", &CoinsText::_maxInstanceUpdateCoinsChange);
    f.Add("_coinChangeTime", &CoinsText::_coinChangeTime);
    f.AddProperty("shown", [](const CoinsText& self) { return engine::Json(self.Shown()); });
}

void CoinsText::OnEnabled() {
    shown_ = ResourceManager::Coins();
    Show();
    if (!subscribed_) {
        ResourceManager::CoinsChanged.Add(this, &CoinsText::OnCoinsChanged);
        subscribed_ = true;
    }
}

void CoinsText::OnDisabled() {
    if (!subscribed_) return;
    ResourceManager::CoinsChanged.Remove(this, &CoinsText::OnCoinsChanged);
    subscribed_ = false;
}

void CoinsText::OnCoinsChanged(int coins) {
    const double d = std::abs(coins - shown_);
    // Going from 0 to 50 with a time of 1 second gives 50 coins per second; a zero time would
    // divide by zero, so it takes the fast speed.
    speed_ = d <= _maxInstanceUpdateCoinsChange || _coinChangeTime <= 0.0f ? 100000.0 : d / _coinChangeTime;
}

void CoinsText::OnFrame() {
    const double target = ResourceManager::Coins();
    // Whole numbers are compared because only they are displayed: counting down to 50 stops at
    // 50.7, which already reads 50.
    if (static_cast<int>(shown_) == static_cast<int>(target)) return;
    const double step = speed_ * GetWorld().GetTime().deltaTime;
    shown_ = shown_ < target ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
    Show();
}

void CoinsText::Show() {
    if (auto* text = Owner().GetComponent<engine::Text>()) text->SetText(std::to_string(static_cast<int>(shown_)));
}
