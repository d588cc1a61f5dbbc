/*
 * Mirrors colliders and rigid bodies into a Bullet scene and carries the results back. Components
 * join and leave through Add and Remove, and each has a record of what the scene was last told.
 * SyncTransforms compares those records with the components and sends the differences; it runs
 * before every step and raycast. Simulate then steps the scene, writes moved bodies back to their
 * transforms and raises collision events last. Raycasts turn the scene's raw hits into components
 * through Fill.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletScene.h"
#include "engine/physics/internal/Records.h"

namespace engine {

using physics::BodyRecord;
using physics::ColliderRecord;
using physics::Pose;

namespace {

bool Same(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Poses derived through the body's frame carry rounding; smaller differences are not moves.
bool Near(const Pose& a, const Pose& b) {
    constexpr float kTolerance = 1e-5f;
    const glm::vec3 dp = glm::abs(a.position - b.position);
    // q and -q are the same rotation, so the smaller of difference and sum counts: (0, 0, 0, 1)
    // against (0, 0, 0, -1) gives 2 and 0, hence 0.
    const float dq = std::min(glm::length(glm::vec4(a.rotation.x - b.rotation.x, a.rotation.y - b.rotation.y,
                                                    a.rotation.z - b.rotation.z, a.rotation.w - b.rotation.w)),
                              glm::length(glm::vec4(a.rotation.x + b.rotation.x, a.rotation.y + b.rotation.y,
                                                    a.rotation.z + b.rotation.z, a.rotation.w + b.rotation.w)));
    return dp.x <= kTolerance && dp.y <= kTolerance && dp.z <= kTolerance && dq <= kTolerance;
}

// Removes a record in O(1), moving the last one into its place; it waits among the spares.
template <typename Record>
void SwapRemove(std::vector<std::unique_ptr<Record>>& list, Record* record,
                std::vector<std::unique_ptr<Record>>& spares) {
    const std::size_t index = record->index;
    // With four records, removing index 1 puts the former index 3 there and renumbers it to 1.
    // Only the owning pointers move, so record pointers held by components stay valid; the last
    // record simply swaps with itself.
    std::swap(list[index], list.back());
    list[index]->index = index;
    spares.push_back(std::move(list.back()));
    list.pop_back();
}

// A record as new, a spare one when there is one.
template <typename Record>
std::unique_ptr<Record> NewRecord(std::vector<std::unique_ptr<Record>>& spares) {
    if (spares.empty()) return std::make_unique<Record>();
    // A spare still holds its last user's pose, layer and flags, so it is reset to defaults before
    // reuse.
    std::unique_ptr<Record> record = std::move(spares.back());
    spares.pop_back();
    *record = Record{};
    return record;
}

} // namespace

// Adds the system when a component first needs it, so a world gets physics on demand.
PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (PhysicsWorld* existing = world.GetSystem<PhysicsWorld>()) return *existing;
    return world.AddSystem<PhysicsWorld>();
}

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<physics::BulletScene>()) {
    collisions_.reserve(physics::BulletScene::kContactsReserved);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world's systems go; unhook any that did not.
    while (!colliders_.empty()) Remove(*colliders_.back()->collider);
    while (!bodies_.empty()) Remove(*bodies_.back()->rigidbody);
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::Add(Collider& collider) {
    if (collider.record_) return;
    auto owned = NewRecord(spareColliders_);
    ColliderRecord* record = owned.get();
    record->collider = &collider;
    // Shape, layer, trigger flag and pose are not sent here; the next SyncCollider does that.
    record->part = scene_->CreatePart(&collider);
    record->index = colliders_.size();
    colliders_.push_back(std::move(owned));
    collider.record_ = record;
    collider.world_ = this;
}

void PhysicsWorld::Remove(Collider& collider) {
    ColliderRecord* record = collider.record_;
    if (!record) return;
    scene_->DestroyPart(record->part);
    collider.record_ = nullptr;
    SwapRemove(colliders_, record, spareColliders_);
}

void PhysicsWorld::Add(Rigidbody& body) {
    if (body.record_) return;
    const Transform& t = body.GetTransform();
    auto owned = NewRecord(spareBodies_);
    BodyRecord* record = owned.get();
    record->rigidbody = &body;
    record->pose = Pose{t.Position(), t.Rotation()};
    record->body = scene_->CreateBody(&body, record->desc, record->pose);
    record->index = bodies_.size();
    bodies_.push_back(std::move(owned));
    body.record_ = record;
    body.world_ = this;
    body.PushDescription();
    scene_->SetLinearVelocity(record->body, body.velocity_);
    // Components hold angular velocity in degrees per second, the scene in radians: 180 becomes
    // about 3.14.
    scene_->SetAngularVelocity(record->body, glm::radians(body.angularVelocity_));
}

void PhysicsWorld::Remove(Rigidbody& body) {
    BodyRecord* record = body.record_;
    if (!record) return;
    // Velocities are saved in the component before the scene's body goes, so Add can restore them
    // if the body comes back.
    body.velocity_ = scene_->LinearVelocity(record->body);
    body.angularVelocity_ = glm::degrees(scene_->AngularVelocity(record->body));
    // Its colliders stand alone until the next synchronisation finds them a new place.
    for (auto& c : colliders_)
        if (c->body == &body) {
            // Clearing body avoids a dangling pointer, and placed = false makes SyncCollider place
            // the part again even if its pose is unchanged.
            c->body = nullptr;
            c->placed = false;
        }
    scene_->DestroyBody(record->body);
    body.record_ = nullptr;
    SwapRemove(bodies_, record, spareBodies_);
}

// ---------------------------------------------------------------- synchronisation

Rigidbody* PhysicsWorld::BodyFor(const Collider& collider) const {
    if (bodies_.empty()) return nullptr;
    // Climbs from the collider's own object, so the nearest body wins over one further up. The
    // cost is depth times the number of bodies, for each collider at each synchronisation.
    for (const SceneObject* o = &collider.Owner(); o; o = o->Parent())
        for (const auto& b : bodies_)
            if (&b->rigidbody->Owner() == o) return b->rigidbody;
    return nullptr;
}

void PhysicsWorld::SyncBody(BodyRecord& record) {
    record.rigidbody->PushDescription(); // designer values written directly (data overrides)
    const Transform& t = record.rigidbody->GetTransform();
    const Pose pose{t.Position(), t.Rotation()};
    // An exact comparison works because record.pose was read from this same transform. Only a pose
    // changed since then is sent to the scene.
    if (Same(pose, record.pose)) return;
    scene_->SetBodyPose(record.body, pose);
    record.pose = pose;
}

void PhysicsWorld::SyncCollider(ColliderRecord& record) {
    Collider& collider = *record.collider;
    const Transform& t = collider.GetTransform();
    const glm::vec3 scale = t.LossyScale();
    if (record.shapeDirty || scale != record.scale) {
        physics::ShapeDesc shape;
        if (collider.BuildShape(shape, scale)) {
            record.hasShape = scene_->SetShape(record.part, shape);
        } else {
            scene_->ClearShape(record.part);
            record.hasShape = false;
        }
        record.scale = scale;
        record.shapeDirty = false;
    }
    const int layer = collider.Owner().Layer();
    if (layer != record.layer) {
        scene_->SetLayer(record.part, layer);
        record.layer = layer;
    }
    if (collider._isTrigger != record.trigger) {
        scene_->SetTrigger(record.part, collider._isTrigger);
        record.trigger = collider._isTrigger;
    }

    Rigidbody* body = BodyFor(collider);
    Pose pose{t.TransformPoint(collider._center), t.Rotation()};
    if (body) {
        const Pose& frame = body->record_->pose;
        const glm::quat inverse = glm::inverse(frame.rotation);
        // The pose relative to the body: without rotation, a body at x 10 and a centre at x 12
        // give 2. If both move by 5 the result is still 2, so the part need not be placed again.
        pose = Pose{inverse * (pose.position - frame.position), glm::normalize(inverse * pose.rotation)};
    }
    // record.pose is the last pose sent, not the last one seen, so slow drift adds up until it
    // passes the tolerance.
    const bool moved = body ? !Near(pose, record.pose) : !Same(pose, record.pose);
    if (!record.placed || body != record.body || moved) {
        scene_->Place(record.part, body ? body->record_->body : nullptr, pose);
        record.pose = pose;
        record.body = body;
        record.placed = true;
    }
}

void PhysicsWorld::SyncTransforms() {
    // Bodies go first: SyncCollider measures colliders against the body poses stored here, and a
    // stale one would give a wrong offset.
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& c : colliders_) SyncCollider(*c);
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::PhysicsStep(World&, float fixedDt) { Simulate(fixedDt); }

void PhysicsWorld::Simulate(float dt) {
    SyncTransforms();
    scene_->Step(dt);
    for (auto& b : bodies_) {
        // Kinematic bodies follow their transforms rather than the simulation, and a sleeping body
        // has not moved.
        if (b->rigidbody->_isKinematic || scene_->IsSleeping(b->body)) continue;
        const Pose pose = scene_->BodyPose(b->body);
        Transform& t = b->rigidbody->GetTransform();
        t.SetPositionAndRotation(pose.position, pose.rotation);
        // Read back instead of storing pose: the transform may round it, and SyncBody would then
        // take the difference for a move.
        b->pose = Pose{t.Position(), t.Rotation()};
    }
    // Handlers may destroy what they touch: every contact is taken down first, by handle.
    collisions_.clear();
    for (const physics::ContactBegan& c : scene_->NewContacts())
        collisions_.push_back({static_cast<Rigidbody*>(c.body), static_cast<Collider*>(c.otherPart),
                               static_cast<Rigidbody*>(c.otherBody), c.point, c.normal, c.speed});
    for (std::size_t i = 0; i < collisions_.size(); ++i) {
        const PendingCollision& c = collisions_[i];
        Rigidbody* body = c.body.Get();
        // An earlier handler may have destroyed this body, and then the event is dropped. A lost
        // collider or other body is passed on as null instead, so handlers must check for it.
        if (!body) continue;
        body->OnCollisionEnter.Raise(Collision{c.collider.Get(), c.otherBody.Get(), c.point, c.normal, c.speed});
    }
}

glm::vec3 PhysicsWorld::Gravity() const { return scene_->Gravity(); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) { scene_->SetGravity(gravity); }

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Fill(const physics::RayHit& in, RaycastHit& out) const {
    // These are the pointers given to CreatePart and CreateBody as Collider* and Rigidbody*, so
    // the casts must name exactly those types.
    auto* collider = static_cast<Collider*>(in.part);
    if (!collider) return false;
    auto* body = static_cast<Rigidbody*>(in.body);
    out.collider = collider;
    out.rigidbody = body;
    out.object = body ? &body->Owner() : &collider->Owner();
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask) {
    // Without this, objects moved since the last step would be hit at their old places.
    SyncTransforms();
    physics::RayHit raw;
    if (!scene_->Raycast(ray.origin, ray.direction, maxDistance, layerMask, raw)) return false;
    return Fill(raw, hit);
}

std::size_t PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance,
                                     std::uint32_t layerMask) {
    hits.clear();
    SyncTransforms();
    scene_->RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, scratch_);
    for (const physics::RayHit& raw : scratch_) {
        RaycastHit hit;
        if (Fill(raw, hit)) hits.push_back(hit);
    }
    return hits.size();
}

} // namespace engine
