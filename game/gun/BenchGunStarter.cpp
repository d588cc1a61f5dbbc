#include "game/gun/BenchGunStarter.h"

#include "engine/data/Fields.h"

void BenchGunStarter::DeclareFields(engine::FieldSet<BenchGunStarter>& f) {
    f.Add("_gun", &BenchGunStarter::_gun);
    f.Add("_interaction", &BenchGunStarter::_interaction);
    f.AddProperty("started", [](const BenchGunStarter& self) { return engine::Json(self.started_); });
}

void BenchGunStarter::OnFirstFrame() { StartRoutine(Start()); }

engine::Task BenchGunStarter::Start() {
    const engine::Handle<Gun> gun = _gun;
    if (!gun) co_return;
    gun->Init();
    while (gun && !gun->Initialized()) co_await engine::NextFrame();
    if (!gun) co_return;
    gun->SetInteraction(_interaction);
    started_ = true;
}
