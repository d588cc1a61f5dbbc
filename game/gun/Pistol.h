// Pistol: a magazine-fed gun with a hammer. The slide cocks the hammer as it moves back, and
// the hammer falls before each shot: the shot follows when it is down.
//
//   slide fraction n:   0 ..... s ======== e ..... 1      (s, e) = startAndEndNormalizedOfBoltCarrier
//   hammer:              left     follows n  fully cocked
// While the slide holds a cartridge the hammer only goes further back (it stays cocked as the
// slide runs forward); while it holds none it follows the slide both ways within (s, e).
//
// Designer fields: those of GunWithMagazine, "_hammerDetails" ("hammerTrans", "minPoint"
// (rotation of the hammer down), "maxPoint" (fully cocked), "startAndEndNormalizedOfBoltCarrier"
// (s < e, both in 0..1)).
#pragma once

#include <glm/vec2.hpp>

#include "game/foundation/TransformCoroutine.h"
#include "game/gun/GunWithMagazine.h"

class Pistol : public GunWithMagazine {
public:
    struct HammerDetails {
        engine::Handle<engine::Transform> hammerTrans;
        engine::Handle<engine::Transform> minPoint; // its world rotation: the hammer down
        engine::Handle<engine::Transform> maxPoint; // ... fully cocked
        glm::vec2 startAndEndNormalizedOfBoltCarrier{0.15f, 0.6f};
        static void DeclareFields(engine::FieldSet<HammerDetails>& f);
    };

    static void DeclareFields(engine::FieldSet<Pistol>& f);

    const HammerDetails& hammerDetails() const { return _hammerDetails; }
    // Designer setter for code-built pistols (tests, tools).
    void SetHammerDetails(const HammerDetails& details) { _hammerDetails = details; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    // The hammer falls first (at 400 x shootingSpeedFactor degrees per second), then the shot.
    void ShootTheBullet(std::function<void()> onFinished) override;

private:
    void OnSlideMoved(float normalized);
    void SetHammer(const glm::quat& rotation);
    void StopHammer();

    HammerDetails _hammerDetails;
    engine::Handle<TransformCoroutine> hammerRunner_;
    bool cocked_ = false; // the hammer is fully back
};
