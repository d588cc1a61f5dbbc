/*
 * Drives a gun as a first-person weapon: a factory picks the firing mode, and the modes decide
 * when Shoot or DryShoot runs. Shoot spends a bullet, plays the gun's effects, casts a ray from
 * the screen centre and raises Shooted last. Both modes share _minTimeBoundForShoot, the world
 * time that must pass before the next shot, with 0 meaning that no shot has been fired yet.
 * BulletHoleDamagable is a receiver of such hits and places a hole at the reported point.
 */
#include "game/range/FPSGun.h"

#include <stdexcept>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/host/Trace.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/gun/BoltCarrier.h"
#include "game/gun/Gun.h"
#include "game/gun/GunWithMagazine.h"
#include "game/gun/IBulletProvider.h"
#include "game/range/PlayerController.h"
#include "game/range/RangeUI.h"

void FPSGun::DeclareFields(engine::FieldSet<FPSGun>& f) {
    f.AddProperty("CurrentBullet", [](const FPSGun& g) { return engine::Json(g.CurrentBullet); });
    f.AddProperty("MaxBullet", [](const FPSGun& g) { return engine::Json(g.MaxBullet); });
    f.AddProperty("Attacking", [](const FPSGun& g) { return engine::Json(g.Attacking()); });
}

FPSGun* FPSGun::CreateFrom(::Gun& gun) {
    FPSGun* fps = nullptr;
    switch (gun.MSafetySwitchDetails().nonSafetyType) {
    case GunNonSafetyType::SINGLE: fps = gun.Owner().AddComponent<SingleFireFPSGun>(); break;
    case GunNonSafetyType::CONTINUES: fps = gun.Owner().AddComponent<ContinuesFPSGun>(); break;
    default: throw std::out_of_range("nonSafetyType");
    }
    // The gun must be set before Init, which throws without one and reads the bullet capacity from
    // it.
    fps->SetGun(&gun);
    fps->Init();
    return fps;
}

void FPSGun::SetGun(::Gun* gun) {
    // Passing null is accepted only while no gun is set. Passing another gun replaces the current
    // one and copies its data again.
    if (!gun) {
        if (_gun) throw std::logic_error("FPSGun: the gun is already set");
        return;
    }
    _gun = gun;
    gunFpsData_ = SelectedGunFpsData(*gun);
}

void FPSGun::Init() {
    if (initialized_) return;
    ::Gun* gun = _gun.Get();
    if (!gun) throw std::runtime_error("Gun Should be set before initialize");
    ::BoltCarrier* bolt = gun->BoltCarrier();
    IBulletProvider* provider = bolt ? bolt->bulletProvider() : nullptr;
    // Without a bolt or a bullet provider the capacity is 0, so the weapon can only dry-fire and
    // AbleToReload stays false.
    MaxBullet = CurrentBullet = provider ? provider->maxBullets() : 0;
    initialized_ = true;
}

::Magazine* FPSGun::Magazine() const {
    // Null for a gun that is not a GunWithMagazine, one without a holder, or a holder with no
    // magazine in it.
    auto* withMagazine = dynamic_cast<GunWithMagazine*>(_gun.Get());
    ::MagazineHolder* holder = withMagazine ? withMagazine->MagazineHolder() : nullptr;
    return holder ? holder->magazine() : nullptr;
}

::BoltCarrier* FPSGun::BoltCarrier() const { return _gun ? _gun->BoltCarrier() : nullptr; }

float FPSGun::FireRate() const { return _gun ? _gun->NormalFireRate() : 0.1f; }

double FPSGun::Now() const { return GetWorld().GetTime().time; }

void FPSGun::StartAttacking() {
    // The hook runs before the flag is set, so a single shot fired from it still sees Attacking()
    // as false.
    OnStartAttacking();
    attacking_ = true;
}

void FPSGun::StopAttacking() {
    OnStopAttacking();
    attacking_ = false;
}

void FPSGun::Reload() {
    if (CurrentBullet == MaxBullet) throw std::logic_error("FPSGun: the magazine is full");
    if (attacking_) throw std::logic_error("FPSGun: cannot reload while firing");
    CurrentBullet = MaxBullet;
    engine::Trace::EmitWith("rangeReload", [&](auto& j) { j["bullets"] = CurrentBullet; });
    if (auto* panel = GamePlay::GamePlayPanel::Instance()) panel->UpdateBulletText();
}

void FPSGun::Shoot() {
    if (CurrentBullet <= 0) return;
    if (PlayerController* controller = PlayerController::Instance()) controller->OnShooted();
    // The count drops before the panel is refreshed and before Shooted is raised, so both can read
    // the new value.
    CurrentBullet -= 1;
    if (auto* panel = GamePlay::GamePlayPanel::Instance()) panel->UpdateBulletText();
    if (::Gun* gun = _gun.Get()) {
        gun->PlayMuzzleFlashAtShootIfCan();
        gun->PlaySoundAtShootIfCan();
        if (::BoltCarrier* bolt = gun->BoltCarrier(); bolt && bolt->autoLoadBullet()) bolt->EjectShellOrBulletCorFPS();
    }
    CastBullet();
    Shooted.Raise();
}

void FPSGun::DryShoot() {
    engine::Trace::Emit("rangeDryShot");
    DryShooted.Raise();
}

bool FPSGun::CastBullet() {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return false;
    engine::SceneObject* struck = nullptr;
    // The destructor emits one trace on every return path below, after any damage has been dealt.
    // It holds a reference to `struck`, so it reports the final value: the object's path, or null
    // for a miss. Without a main camera no trace is emitted.
    struct Report {
        engine::SceneObject*& struck;
        ~Report() {
            engine::Trace::EmitWith("rangeShot", [&](auto& j) {
                j["hit"] = struck ? nlohmann::ordered_json(struck->Path()) : nlohmann::ordered_json(nullptr);
            });
        }
    } report{struck};
    const glm::vec3 centre(engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f, 0.0f);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(centre), hit, engine::Physics::kInfinity,
                                  Constants::BULLET_BLOCKER_MASK))
        return false;
    // Prefers the collider's owner and falls back to the object named by the hit. With neither,
    // the cast still counts as a hit but nothing is damaged.
    engine::SceneObject* object = hit.collider ? &hit.collider->Owner() : hit.object;
    struck = object;
    if (!object) return true;
    std::vector<engine::Component*> components;
    // Only the first component that implements IDamagable receives the damage; later ones on the
    // same object are skipped.
    for (const auto& c : object->Components())
        if (auto* damagable = dynamic_cast<IDamagable*>(c.get())) {
            damagable->Damage(object->GetTransform(), DamageData{hit.point, hit.normal});
            break;
        }
    return true;
}

void SingleFireFPSGun::OnStartAttacking() {
    // With a rate of 0.1, a shot at 5.0 sets the bound to 5.1 and a press at 5.05 is ignored. This
    // test precedes the ammunition check, so an empty gun also stays silent until the last shot's
    // interval has passed.
    if (!(Now() > _minTimeBoundForShoot) && _minTimeBoundForShoot != 0.0) return;
    if (CurrentBullet <= 0) {
        // A dry shot leaves the time bound alone, so dry presses are not paced against each other.
        DryShoot();
        return;
    }
    _minTimeBoundForShoot = Now() + FireRate();
    Shoot();
}

void ContinuesFPSGun::OnFrame() {
    // Fires at most one shot per frame, and the next bound counts from the current time, so shots
    // missed during a slow frame are not made up.
    if (!Attacking() || !(Now() > _minTimeBoundForShoot || _minTimeBoundForShoot == 0.0)) return;
    if (CurrentBullet > 0) {
        _minTimeBoundForShoot = Now() + FireRate();
        Shoot();
    } else {
        DryShoot();
        // Clearing the flag limits an empty gun to one dry shot until StartAttacking is called
        // again. It is set directly, so the OnStopAttacking hook does not run here.
        attacking_ = false;
    }
}

void BulletHoleDamagable::DeclareFields(engine::FieldSet<BulletHoleDamagable>& f) {
    f.Add("_holeEffect", &BulletHoleDamagable::_holeEffect);
}

void BulletHoleDamagable::Damage(engine::Transform& parent, const DamageData& damage) {
    if (!damage.DamagePoint || !damage.Normal || _holeEffect.Empty()) return;
    const glm::vec3 n = *damage.Normal;
    // Looking along a direction parallel to `up` gives no usable rotation, so near-vertical
    // normals switch to the z axis. A floor normal of (0, 1, 0) uses (0, 0, 1), while a wall
    // normal of (1, 0, 0) keeps (0, 1, 0).
    const glm::vec3 up = std::abs(n.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::quat facing = glm::quatLookAtLH(n, up);
    // The 0.02 offset along the normal lifts the hole off the surface, so the two do not overlap.
    engine::SceneObject* hole = engine::Instantiate(_holeEffect, *damage.DamagePoint + 0.02f * n, facing, nullptr);
    if (!hole) return;
    // The hole attaches to the parent of the hit object, not to the object itself. If the hit
    // object has no parent, the hole stays unattached.
    if (engine::Transform* attachTo = parent.Parent()) hole->SetParent(&attachTo->Owner(), true);
    hole->SetActive(true);
}
