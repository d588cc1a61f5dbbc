/*
 * Ties a cartridge's fired flag to the visibility of its projectile and caches its rigid body.
 */
#include "game/gun/Bullet.h"

#include "engine/data/Fields.h"
#include "engine/physics/Rigidbody.h"

void Bullet::DeclareFields(engine::FieldSet<Bullet>& f) {
    f.Add("bulletHead", &Bullet::bulletHead);
    f.AddProperty("shooted", [](const Bullet& self) { return engine::Json(self._shooted); });
}

void Bullet::SetShooted(bool shot) {
    _shooted = shot;
    if (engine::SceneObject* head = bulletHead.Get()) head->SetActive(!shot);
}

engine::Rigidbody* Bullet::rigid() {
    // A failed lookup is remembered too, so a body added after the first call is not found.
    if (!rigidLooked_) {
        rigid_ = Owner().GetComponent<engine::Rigidbody>();
        rigidLooked_ = true;
    }
    return rigid_.Get();
}
