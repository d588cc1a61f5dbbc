// CoinsText: a label that shows the coin balance, counting towards a new balance over
// `_coinChangeTime` seconds (at once for a change of at most `_maxInstanceUpdateCoinsChange`).
// It needs a Text on its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

class CoinsText : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<CoinsText>& f);
    int Shown() const { return static_cast<int>(shown_); }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void OnCoinsChanged(int coins);
    void Show();

    int _maxInstanceUpdateCoinsChange = 1;
    float _coinChangeTime = 1.0f;
    double shown_ = 0.0;
    double speed_ = 100000.0;
    bool subscribed_ = false;
};
