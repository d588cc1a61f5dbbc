#include "game/foundation/MyDestroyOverTime.h"

#include "engine/core/SceneObject.h"
#include "engine/data/Fields.h"

void MyDestroyOverTime::DeclareFields(engine::FieldSet<MyDestroyOverTime>& f) {
    f.Add("m_TimeOut", &MyDestroyOverTime::m_TimeOut);
}

void MyDestroyOverTime::DestroyNow() { Owner().SetActive(false); }

void MyDestroyOverTime::OnEnabled() { StartRoutine(DestroyLater(m_TimeOut)); }

engine::Task MyDestroyOverTime::DestroyLater(float seconds) {
    // Disabling the component (or deactivating the object) ends this wait; the next enable starts a new one.
    co_await engine::WaitSeconds(seconds);
    DestroyNow();
}
