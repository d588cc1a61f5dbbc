// Effect: a short-lived effect object that destroys itself `_lifeTime` seconds of game time
// after its first frame begins.
#pragma once

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"

class Effect : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<Effect>& f);

    float lifeTime() const { return _lifeTime; }

protected:
    void OnFirstFrame() override;

private:
    float _lifeTime = 0.0f;
};
