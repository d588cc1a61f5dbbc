// CartridgePool: the cartridges of one gun, made from its bolt carrier's template when the gun
// initialises (as many as its magazine holds, and one more for the chamber), so that feeding
// and throwing out cartridges creates and destroys nothing in a steady fire.
//
//   Bullet* round = pool->Take(lips.Position(), lips.Rotation()); // as if just instantiated
//   ...
//   pool->ReleaseAfter(*round, 2.0f); // where a fresh one would be destroyed after 2 s
//
// A spare waits inactive under the pool's own root object ("Cartridges"), so it takes no part
// in physics or drawing. Taken, it is exactly a fresh copy of the template: at the scene root
// at the given pose, active, at the template's scale, its head shown, its rigid body as the
// template sets it and at rest. A released one goes back at the end of the frame in which its
// time is up, the moment a fresh one would have been destroyed. When every spare is out the
// pool makes another. The pool lives on the gun's object: when it goes, the spares go with it
// and the cartridges still flying are destroyed when their time is up.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/data/Fields.h"

namespace engine {
class SceneObject;
}
class Bullet;

class CartridgePool : public engine::Component {
public:
    // Makes `count` cartridges of `cartridge` (the template of a bolt carrier's feed).
    void Fill(const engine::TemplateRef& cartridge, int count);
    // A cartridge at the scene root at this pose, as a fresh instance of the template; nullptr
    // (logged) when the template cannot make one with a Bullet.
    Bullet* Take(const glm::vec3& position, const glm::quat& rotation);
    // Whether the cartridge is one of this pool's.
    bool Owns(const Bullet& bullet) const;
    // The cartridge comes back `seconds` of game time from now.
    void ReleaseAfter(Bullet& bullet, float seconds);

    std::size_t Size() const;  // cartridges made, in or out
    std::size_t Spare() const; // ready to be taken

    // A fresh instance of `cartridge` at this pose, or nullptr (logged, naming `owner`) when the
    // template cannot be built or has no Bullet. Also what a carrier without a pool feeds.
    static Bullet* Instantiate(const engine::TemplateRef& cartridge, const glm::vec3& position,
                               const glm::quat& rotation, engine::SceneObject* parent, const engine::Component& owner);

protected:
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    struct Out {
        engine::Handle<Bullet> bullet;
        double due = 0.0;
    };

    engine::Task ReturnDue();
    void Return(Bullet& bullet);
    engine::SceneObject* Holder();

    engine::TemplateRef cartridge_;
    engine::Handle<engine::SceneObject> holder_;
    std::vector<engine::Handle<Bullet>> all_;
    std::vector<engine::Handle<Bullet>> spare_;
    std::vector<Out> out_;
    engine::Routine returning_;
    glm::vec3 scale_{1.0f};    // the template's own scale
    bool kinematic_ = true;    // the template's rigid body
};
