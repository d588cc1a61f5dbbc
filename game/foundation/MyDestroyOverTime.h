// MyDestroyOverTime: each time it is enabled, deactivates its object after `m_TimeOut`
// seconds of game time. The object stays for reuse; nothing is destroyed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/FieldsFwd.h"

class MyDestroyOverTime : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<MyDestroyOverTime>& f);

    // Deactivates the object.
    void DestroyNow();

    float m_TimeOut = 3.0f;

protected:
    void OnEnabled() override;

private:
    engine::Task DestroyLater(float seconds);
};
