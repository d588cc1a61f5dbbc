/*
 * Links a hammer's rotation to the slide and puts the hammer's fall in front of the shot. While
 * the gun is enabled, the bolt's move event feeds OnSlideMoved, which turns the slide fraction
 * into a rotation and passes it to SetHammer. ShootTheBullet runs the other way: a coroutine turns
 * the hammer down and then calls the base class to fire. Both paths share cocked_, which limits
 * the cocking event to one per cocking.
 */
#include "game/gun/Pistol.h"

#include "engine/data/Fields.h"
#include "game/foundation/FieldChecks.h"
#include "game/foundation/Rotations.h"
#include "game/gun/GunEvents.h"

namespace {
// A hammer this close to its cocked rotation (degrees) counts as fully back.
constexpr float kCockedWithin = 0.01f;
} // namespace

void Pistol::HammerDetails::DeclareFields(engine::FieldSet<HammerDetails>& f) {
    f.Add("hammerTrans", &HammerDetails::hammerTrans);
    f.Add("minPoint", &HammerDetails::minPoint);
    f.Add("maxPoint", &HammerDetails::maxPoint);
    f.AddCustom("startAndEndNormalizedOfBoltCarrier",
                [](HammerDetails& self, const engine::Json& j, engine::FieldReader& r) {
                    // The strict s < e keeps the divisor e - s in OnSlideMoved above zero.
                    return ReadChecked(j, self.startAndEndNormalizedOfBoltCarrier, r,
                                       [](glm::vec2 v) { return v.x >= 0.0f && v.x < v.y && v.y <= 1.0f; },
                                       "needs 0 <= s < e <= 1 (the slide fractions between which it cocks the "
                                       "hammer)");
                });
}

void Pistol::DeclareFields(engine::FieldSet<Pistol>& f) {
    f.Inherit<GunWithMagazine>();
    f.Add("_hammerDetails", &Pistol::_hammerDetails);
}

// The gun's disable step takes out every bolt subscription of the gun, this one too.
void Pistol::OnEnabled() {
    GunWithMagazine::OnEnabled();
    // The leading :: names the class, because inside Pistol the plain name finds the member
    // function BoltCarrier().
    if (::BoltCarrier* bolt = BoltCarrier()) bolt->OnBoltHandleMoved.Add(this, &Pistol::OnSlideMoved);
}

void Pistol::OnDisabled() {
    GunWithMagazine::OnDisabled(); // takes out every bolt subscription of this gun
    StopHammer();
}

void Pistol::OnDestroyed() {
    // The fall is stopped first, while the base part of the gun is still intact.
    StopHammer();
    GunWithMagazine::OnDestroyed();
}

void Pistol::StopHammer() {
    if (TransformCoroutine* runner = hammerRunner_.Get()) runner->StopCoroutineManually();
    hammerRunner_.Reset();
}

void Pistol::SetHammer(const glm::quat& rotation) {
    engine::Transform* hammer = _hammerDetails.hammerTrans.Get();
    if (!hammer) return;
    hammer->SetRotation(rotation);
    const engine::Transform* max = _hammerDetails.maxPoint.Get();
    const bool cocked = max && AngleBetween(rotation, max->Rotation()) < kCockedWithin;
    // Raised only on the change to fully back, so a slide resting beyond e does not repeat it.
    // Without a maxPoint the hammer never counts as cocked.
    if (cocked && !cocked_) GunEvents::HammerMoved.Raise(*this, true);
    cocked_ = cocked;
}

void Pistol::OnSlideMoved(float n) {
    const HammerDetails& d = _hammerDetails;
    engine::Transform* hammer = d.hammerTrans.Get();
    const engine::Transform* min = d.minPoint.Get();
    const engine::Transform* max = d.maxPoint.Get();
    const ::BoltCarrier* bolt = BoltCarrier();
    if (!hammer || !min || !max || !bolt) return;
    const float s = d.startAndEndNormalizedOfBoltCarrier.x;
    const float e = d.startAndEndNormalizedOfBoltCarrier.y;
    // Set outright, since a fast slide can jump past the whole range between two calls.
    if (n > e) {
        SetHammer(max->Rotation());
        return;
    }
    if (n < s) return;
    // With s = 0.15, e = 0.6 and n = 0.375 the ratio is 0.225 / 0.45 = 0.5, halfway between down
    // and cocked.
    const glm::quat r = Nlerp(min->Rotation(), max->Rotation(), (n - s) / (e - s));
    // With a cartridge in the slide the hammer only goes further back.
    if (bolt->currentBullet() && AngleBetween(min->Rotation(), r) <= AngleBetween(min->Rotation(), hammer->Rotation()))
        return;
    SetHammer(r);
}

void Pistol::ShootTheBullet(std::function<void()> onFinished) {
    const ::BoltCarrier* bolt = BoltCarrier();
    engine::Transform* hammer = _hammerDetails.hammerTrans.Get();
    const engine::Transform* min = _hammerDetails.minPoint.Get();
    if (!bolt || !bolt->loaded() || !hammer || !min) {
        // Nothing to fire (or no hammer to drop): the gun's own rules, which complete at once
        // on an empty chamber.
        GunWithMagazine::ShootTheBullet(std::move(onFinished));
        return;
    }
    // Ends a fall still in progress, so two runners never turn the hammer at once.
    StopHammer();
    TransformCoroutine* runner = TransformCoroutine::Create(&Owner(), true);
    hammerRunner_ = runner;
    const engine::Handle<Pistol> self(this);
    runner->RotateTransform(
        *hammer, min->Rotation(),
        [self, onFinished = std::move(onFinished)]() mutable {
            if (!self) return;
            self->hammerRunner_.Reset();
            // Cleared so that the next full cocking raises HammerMoved again.
            self->cocked_ = false;
            GunEvents::HammerMoved.Raise(*self, false);
            // The qualified call skips virtual dispatch; a plain ShootTheBullet would come back to
            // this method.
            self->GunWithMagazine::ShootTheBullet(std::move(onFinished));
        },
        nullptr, shootingSpeedFactor * 400.0f, engine::Space::World);
}
