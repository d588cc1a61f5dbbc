// Bullet: a cartridge object that the bolt carrier creates at each feed, carries into the
// chamber, fires and throws out. Its object also carries a rigid body, kinematic while the
// bolt holds it. A fired cartridge hides its projectile (`bulletHead`), leaving the case.
//
// Designer field: "bulletHead" (scene object, may be absent: a shotgun shell has none).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FieldsFwd.h"

namespace engine {
class Rigidbody;
}

class Bullet : public engine::Component {
public:
    static void DeclareFields(engine::FieldSet<Bullet>& f);

    bool shooted() const { return _shooted; }
    // Stores the flag; the head, if any, is hidden when shot and shown otherwise.
    void SetShooted(bool shot);
    // The rigid body on this object, looked up on first use (nullptr when there is none).
    engine::Rigidbody* rigid();
    engine::SceneObject* BulletHead() const { return bulletHead.Get(); }
    void SetBulletHead(engine::SceneObject* head) { bulletHead = head; }

private:
    engine::Handle<engine::SceneObject> bulletHead;
    bool _shooted = false;
    engine::Handle<engine::Rigidbody> rigid_;
    bool rigidLooked_ = false;
};
