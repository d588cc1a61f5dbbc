/*
 * Initialises a gun, waits for it to be ready, and then turns key presses into the gun's manual
 * operations. OnFrame ignores the keys until the start routine has set started_.
 */
#include "game/gun/BenchGunStarter.h"

#include "engine/data/Fields.h"
#include "engine/input/Input.h"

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
    // The gun can be destroyed during the wait, which also ends the loop above, so it is tested
    // again before use.
    if (!gun) co_return;
    gun->SetInteraction(_interaction);
    started_ = true;
}

void BenchGunStarter::OnFrame() {
    Gun* gun = _gun.Get();
    if (!started_ || !gun) return;
    using engine::Input;
    using engine::KeyCode;
    // The release is handled before a new press, so the old shot is completed before fire_ is
    // handed out again.
    if (fire_.held && !Input::GetKey(KeyCode::F)) fire_.Complete();
    if (Input::GetKeyDown(KeyCode::F) && !fire_.held && gun->CanShoot()) {
        fire_.held = true;
        gun->FireManually(&fire_);
    }
    if (Input::GetKeyDown(KeyCode::L) && gun->CanLoad()) gun->LoadManually();
    if (Input::GetKeyDown(KeyCode::M) && gun->CanSwitch()) gun->SwitchFireModeManually();
    if (Input::GetKeyDown(KeyCode::R) && gun->CanReload()) gun->ReloadManually();
}

void BenchGunStarter::OnDestroyed() {
    // Completes a press still held, so the gun is not left waiting for a release.
    if (fire_.held) fire_.Complete();
}
