/*
 * Recycles cartridge objects: Fill stocks spares, Take hands one out, ReleaseAfter sets its return
 * time and the ReturnDue routine brings it back through Return. all_ lists the cartridges the pool
 * has made, spare_ is a stack of those ready, and out_ holds those with a return time, so a round
 * taken but not yet released is in neither of the last two. Fill has to come before Take, because
 * it stores the template from which Take makes extra cartridges.
 */
#include "game/gun/CartridgePool.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Instantiate.h"
#include "engine/physics/Rigidbody.h"
#include "game/gun/Bullet.h"

Bullet* CartridgePool::Instantiate(const engine::TemplateRef& cartridge, const glm::vec3& position,
                                   const glm::quat& rotation, engine::SceneObject* parent,
                                   const engine::Component& owner) {
    engine::SceneObject* object = engine::Instantiate(cartridge, position, rotation, parent);
    Bullet* bullet = object ? object->GetComponent<Bullet>() : nullptr;
    // An object without a Bullet is destroyed at once, so the caller gets nullptr and no stray
    // object stays in the scene.
    if (object && !bullet) {
        engine::Log::Error(owner.Path() + ": BoltCarrier.bulletTemplate: template \"" + cartridge.name +
                           "\" has no Bullet component");
        owner.GetWorld().DestroyNow(*object);
    }
    // Ammunition, never part of a build, though a chambered round sits under the bolt carrier.
    if (bullet) bullet->Owner().SetTransient(true);
    return bullet;
}

engine::SceneObject* CartridgePool::Holder() {
    // Made on first need, and again if the earlier holder is gone. Being inactive, it keeps the
    // spares under it inactive.
    if (!holder_) {
        engine::SceneObject& holder = GetWorld().CreateObject("Cartridges");
        holder.SetActive(false);
        holder_ = &holder;
    }
    return holder_.Get();
}

void CartridgePool::Fill(const engine::TemplateRef& cartridge, int count) {
    cartridge_ = cartridge;
    for (int i = 0; i < count; ++i) {
        Bullet* bullet = Instantiate(cartridge_, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), Holder(), *this);
        // One failure ends the loop, since the same template would fail and log again for each
        // remaining cartridge.
        if (!bullet) return;
        // The first cartridge shows the template's scale and kinematic setting, which Return puts
        // back before a reuse.
        if (all_.empty()) {
            scale_ = bullet->GetTransform().LocalScale();
            if (const engine::Rigidbody* body = bullet->rigid()) kinematic_ = body->IsKinematic();
        }
        all_.emplace_back(bullet);
        spare_.emplace_back(bullet);
    }
}

Bullet* CartridgePool::Take(const glm::vec3& position, const glm::quat& rotation) {
    while (!spare_.empty()) {
        Bullet* bullet = spare_.back().Get();
        spare_.pop_back();
        // A spare destroyed from outside leaves an empty handle; it is dropped and the next one is
        // tried.
        if (!bullet) continue;
        // Posed before it wakes, so that its rigid body enters physics where it appears.
        bullet->GetTransform().SetPositionAndRotation(position, rotation);
        bullet->Owner().SetParent(nullptr, true);
        return bullet;
    }
    Bullet* bullet = Instantiate(cartridge_, position, rotation, nullptr, *this);
    if (bullet) {
        if (all_.empty()) scale_ = bullet->GetTransform().LocalScale();
        // Listed so that Owns recognises it; once released it joins the spares, and the pool has
        // grown by one.
        all_.emplace_back(bullet);
    }
    return bullet;
}

bool CartridgePool::Owns(const Bullet& bullet) const {
    return std::any_of(all_.begin(), all_.end(), [&](const auto& b) { return b.Get() == &bullet; });
}

void CartridgePool::ReleaseAfter(Bullet& bullet, float seconds) {
    // The return routine does not run on a disabled pool, so the cartridge gets a plain timed
    // destruction instead.
    if (!IsActiveAndEnabled()) {
        GetWorld().Destroy(bullet.Owner(), seconds);
        return;
    }
    // Released at time 12 for 2 seconds, a cartridge is due at 14 and returns at the end of the
    // first frame whose time is 14 or more.
    out_.push_back({&bullet, GetWorld().GetTime().time + seconds});
    if (!returning_.IsRunning()) returning_ = StartRoutine(ReturnDue());
}

std::size_t CartridgePool::Size() const {
    return static_cast<std::size_t>(std::count_if(all_.begin(), all_.end(), [](const auto& b) { return b.Get(); }));
}

std::size_t CartridgePool::Spare() const {
    return static_cast<std::size_t>(std::count_if(spare_.begin(), spare_.end(), [](const auto& b) { return b.Get(); }));
}

// At the end of each frame, after drawing: where the world destroys what was due.
engine::Task CartridgePool::ReturnDue() {
    for (;;) {
        co_await engine::EndOfFrame();
        const double now = GetWorld().GetTime().time;
        // The index moves on only past a cartridge that still waits. An erase shifts the next
        // entry into place i, so advancing there would skip it.
        for (std::size_t i = 0; i < out_.size();) {
            Bullet* bullet = out_[i].bullet.Get();
            if (bullet && out_[i].due > now) {
                ++i;
                continue;
            }
            out_.erase(out_.begin() + static_cast<std::ptrdiff_t>(i));
            if (bullet) Return(*bullet);
        }
    }
}

void CartridgePool::Return(Bullet& bullet) {
    engine::SceneObject* holder = Holder();
    bullet.Owner().SetParent(holder, false); // inactive: out of physics and drawing
    bullet.SetShooted(false);
    bullet.GetTransform().SetLocalScale(scale_);
    if (engine::Rigidbody* body = bullet.rigid()) {
        // At rest and as the template sets it (a kinematic body takes no speed).
        body->SetIsKinematic(false);
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->SetIsKinematic(kinematic_);
    }
    spare_.emplace_back(&bullet);
}

// Its routine stops: cartridges still flying are destroyed when their time is up, as fresh
// ones would be.
void CartridgePool::OnDisabled() {
    engine::World& world = GetWorld();
    const double now = world.GetTime().time;
    // The time left is kept: due at 14 and disabled at 13.5, a cartridge lasts 0.5 s more. An
    // overdue one gets 0, not a negative delay.
    for (const Out& out : out_)
        if (Bullet* bullet = out.bullet.Get())
            world.Destroy(bullet->Owner(), static_cast<float>(std::max(0.0, out.due - now)));
    out_.clear();
}

// The spares go with the pool's root object.
void CartridgePool::OnDestroyed() {
    if (engine::SceneObject* holder = holder_.Get()) GetWorld().Destroy(*holder);
}
