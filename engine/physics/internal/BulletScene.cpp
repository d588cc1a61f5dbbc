#include "engine/physics/internal/BulletScene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <btBulletDynamicsCommon.h>

namespace engine::physics {

namespace {

// Which of our records a Bullet collision object stands for (its user index).
constexpr int kPartObject = 1;
constexpr int kBodyObject = 2;
// Smallest extent a shape keeps, so a zero scale still gives Bullet a valid shape.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform ToBt(const Pose& p) { return btTransform(ToBt(glm::normalize(p.rotation)), ToBt(p.position)); }
Pose ToPose(const btTransform& t) { return Pose{ToGlm(t.getOrigin()), ToGlm(t.getRotation())}; }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btTransform Shift(const btVector3& by) { return btTransform(btQuaternion::getIdentity(), by); }

} // namespace

// The triangles of a mesh part, copied so that the shape never points at the caller's memory.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct BulletScene::Part {
    void* user = nullptr;
    int layer = 0;
    bool trigger = false;
    bool mesh = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> meshData;
    Body* body = nullptr;
    btTransform pose = btTransform::getIdentity(); // world pose when standalone, local to the body otherwise
    float volume = 0.0f; // of a convex shape: its weight in its body's centre of mass
    // Standalone parts, and attached parts that cannot sit in a compound (triggers, meshes),
    // are their own static collision object; the latter follow their body after each step.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool inCompound = false;
    std::size_t index = 0; // in Impl::parts

    bool Follows() const { return body && (trigger || mesh); }
};

struct BulletScene::Body {
    void* user = nullptr;
    BodyDesc desc;
    // The centre of mass in the body's own frame (where its parts are placed): the middle of
    // its solid parts' volume. Bullet turns a body about its transform's origin, so the rigid
    // body stands at the body's frame moved by this, and its compound's children are placed
    // about it.
    btVector3 centre{0, 0, 0};
    btVector3 linearBefore{0, 0, 0}; // velocities at the start of the last step
    btVector3 angularBefore{0, 0, 0};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Part*> parts;
};

struct BulletScene::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<Body*> bodies;
    std::vector<Part*> parts; // every part, with or without a shape
    // Pairs of collision objects in contact after the last step (sorted), and the step's new contacts.
    using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
    std::vector<Pair> touching, touchingNext;
    std::vector<ContactBegan> began;

    void Forget(const btCollisionObject* object) {
        std::erase_if(touching, [object](const Pair& p) { return p.first == object || p.second == object; });
    }
    void CollectContacts();
    // Destroyed parts and bodies, emptied, for the next ones made: a collider or body leaving
    // and joining again costs no allocation of ours (Bullet's objects are made again).
    std::vector<std::unique_ptr<Part>> spareParts;
    std::vector<std::unique_ptr<Body>> spareBodies;
};

namespace {

// The body's own frame in the world: its parts' poses are local to it.
btTransform Frame(const BulletScene::Body& body) { return body.rigid->getWorldTransform() * Shift(-body.centre); }

BulletScene::Part* PartOfHit(const btCollisionWorld::LocalRayResult& r) {
    const btCollisionObject* object = r.m_collisionObject;
    if (object->getUserIndex() == kPartObject) return static_cast<BulletScene::Part*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyObject || !r.m_localShapeInfo) return nullptr;
    // A ray into a compound reports the child's index as the triangle index.
    const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    const int child = r.m_localShapeInfo->m_triangleIndex;
    if (child < 0 || child >= compound->getNumChildShapes()) return nullptr;
    return static_cast<BulletScene::Part*>(compound->getChildShape(child)->getUserPointer());
}

glm::vec3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    return ToGlm(n);
}

struct LayerFilter {
    std::uint32_t mask;
    bool Accepts(const BulletScene::Part* part) const { return part && (mask & (1u << part->layer)) != 0; }
    bool Quick(const btBroadphaseProxy* proxy) const {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == kPartObject) return Accepts(static_cast<const BulletScene::Part*>(object->getUserPointer()));
        return object->getUserIndex() == kBodyObject; // children are filtered one by one
    }
};

struct ClosestFiltered : btCollisionWorld::RayResultCallback {
    LayerFilter filter;
    BulletScene::Part* part = nullptr;
    glm::vec3 normal{0.0f};

    explicit ClosestFiltered(std::uint32_t mask) : filter{mask} {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Quick(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        BulletScene::Part* hitPart = PartOfHit(r);
        if (!filter.Accepts(hitPart) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        part = hitPart;
        normal = WorldNormal(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

struct AllFiltered : btCollisionWorld::RayResultCallback {
    struct Entry {
        BulletScene::Part* part;
        float fraction;
        glm::vec3 normal;
    };
    LayerFilter filter;
    std::vector<Entry> entries;

    explicit AllFiltered(std::uint32_t mask) : filter{mask} {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Quick(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        BulletScene::Part* hitPart = PartOfHit(r);
        if (!filter.Accepts(hitPart)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject; // marks the query as having hit something
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.part == hitPart; });
        if (it == entries.end())
            entries.push_back({hitPart, r.m_hitFraction, WorldNormal(r, normalInWorldSpace)});
        else if (r.m_hitFraction < it->fraction)
            *it = {hitPart, r.m_hitFraction, WorldNormal(r, normalInWorldSpace)};
        return m_closestHitFraction; // keep going: every part counts
    }
};

std::unique_ptr<btCollisionShape> BuildConvex(const ShapeDesc& d) {
    switch (d.kind) {
    case ShapeKind::Box: {
        const glm::vec3 h = glm::max(glm::abs(d.halfExtents), glm::vec3(kMinExtent));
        return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(std::max(std::abs(d.radius), kMinExtent));
    case ShapeKind::Capsule: {
        const float r = std::max(std::abs(d.radius), kMinExtent);
        // Bullet's height is the distance between the cap centres.
        const float between = std::max(std::abs(d.height) - 2.0f * r, 0.0f);
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, between);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
        return std::make_unique<btCapsuleShape>(r, between);
    }
    case ShapeKind::Mesh: break;
    }
    return nullptr;
}

// The volume of the shape BuildConvex makes from `d`.
float ConvexVolume(const ShapeDesc& d) {
    constexpr float kPi = 3.14159265f;
    switch (d.kind) {
    case ShapeKind::Box: {
        const glm::vec3 h = glm::max(glm::abs(d.halfExtents), glm::vec3(kMinExtent));
        return 8.0f * h.x * h.y * h.z;
    }
    case ShapeKind::Sphere: {
        const float r = std::max(std::abs(d.radius), kMinExtent);
        return 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeKind::Capsule: {
        const float r = std::max(std::abs(d.radius), kMinExtent);
        const float between = std::max(std::abs(d.height) - 2.0f * r, 0.0f);
        return kPi * r * r * between + 4.0f / 3.0f * kPi * r * r * r;
    }
    case ShapeKind::Mesh: break;
    }
    return 0.0f;
}

} // namespace

BulletScene::BulletScene() : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Room for the contacts of a busy step up front: a step with more of them than any before
    // would otherwise grow the lists in the middle of steady play.
    impl_->touching.reserve(kContactsReserved);
    impl_->touchingNext.reserve(kContactsReserved);
    impl_->began.reserve(kContactsReserved);
}

BulletScene::~BulletScene() {
    // Bodies first: destroying one hands its parts back as standalone objects.
    while (!impl_->bodies.empty()) DestroyBody(impl_->bodies.back());
    while (!impl_->parts.empty()) DestroyPart(impl_->parts.back());
}

void BulletScene::SetGravity(const glm::vec3& gravity) {
    for (Body* b : impl_->bodies) b->rigid->activate(true);
    impl_->world.setGravity(ToBt(gravity));
}

glm::vec3 BulletScene::Gravity() const { return ToGlm(impl_->world.getGravity()); }

// ---------------------------------------------------------------- parts

namespace {

// One of the spares, or a new one.
template <typename T>
T* Reuse(std::vector<std::unique_ptr<T>>& spares) {
    if (spares.empty()) return new T();
    T* t = spares.back().release();
    spares.pop_back();
    return t;
}

} // namespace

BulletScene::Part* BulletScene::CreatePart(void* user) {
    Part* part = Reuse(impl_->spareParts);
    part->user = user;
    part->index = impl_->parts.size();
    impl_->parts.push_back(part);
    ++partCount_;
    return part;
}

void BulletScene::DestroyPart(Part* part) {
    if (!part) return;
    Detach(part);
    if (part->object) impl_->Forget(part->object.get());
    if (part->body) std::erase(part->body->parts, part);
    auto& parts = impl_->parts;
    parts[part->index] = parts.back();
    parts[part->index]->index = part->index;
    parts.pop_back();
    *part = Part(); // lets go of its shape and collision object now
    impl_->spareParts.emplace_back(part);
    --partCount_;
}

// Takes the part out of the world or its body's compound (its records stay).
void BulletScene::Detach(Part* part) {
    if (part->inCompound) {
        part->body->compound->removeChildShape(part->shape.get());
        part->inCompound = false;
        RefreshBody(part->body);
    }
    if (part->inWorld) {
        impl_->world.removeCollisionObject(part->object.get());
        part->inWorld = false;
    }
}

namespace {

void Link(btDiscreteDynamicsWorld& world, BulletScene::Part& part, const btTransform& bodyWorld) {
    if (!part.shape) return;
    if (part.body && !part.Follows()) {
        part.body->compound->addChildShape(part.pose, part.shape.get());
        part.inCompound = true;
        return;
    }
    if (!part.object) {
        part.object = std::make_unique<btCollisionObject>();
        part.object->setUserIndex(kPartObject);
        part.object->setUserPointer(&part);
    }
    part.object->setCollisionShape(part.shape.get());
    part.object->setWorldTransform(part.body ? bodyWorld * part.pose : part.pose);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (part.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    part.object->setCollisionFlags(flags);
    world.addCollisionObject(part.object.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    part.inWorld = true;
}

} // namespace

bool BulletScene::SetShape(Part* part, const ShapeDesc& d) {
    Detach(part);
    part->shape.reset();
    part->meshData.reset();
    part->volume = 0.0f;
    part->mesh = d.kind == ShapeKind::Mesh;
    if (part->mesh) {
        if (!d.vertices || !d.indices || d.indices->size() < 3 || d.indices->size() % 3 != 0) return false;
        auto data = std::make_unique<MeshData>();
        data->vertices.reserve(d.vertices->size() * 3);
        for (const glm::vec3& v : *d.vertices) {
            if (!Finite(v)) return false;
            data->vertices.insert(data->vertices.end(), {v.x, v.y, v.z});
        }
        data->indices.reserve(d.indices->size());
        for (std::uint32_t i : *d.indices) {
            if (i >= d.vertices->size()) return false;
            data->indices.push_back(static_cast<int>(i));
        }
        data->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(data->indices.size() / 3), data->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(d.vertices->size()), data->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        // The scale lives in the vertex array, so the tree is built once, over scaled triangles.
        data->array->setScaling(ToBt(glm::max(glm::abs(d.meshScale), glm::vec3(kMinExtent))));
        part->shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true, true);
        part->meshData = std::move(data);
    } else {
        part->shape = BuildConvex(d);
        part->volume = ConvexVolume(d);
    }
    if (!part->shape) return false;
    part->shape->setUserPointer(part);
    Link(impl_->world, *part, part->body ? Frame(*part->body) : btTransform::getIdentity());
    if (part->inCompound) RefreshBody(part->body);
    return true;
}

bool BulletScene::HasShape(const Part* part) const { return part->shape != nullptr; }

void BulletScene::ClearShape(Part* part) {
    Detach(part);
    part->shape.reset();
    part->meshData.reset();
}

void BulletScene::SetLayer(Part* part, int layer) { part->layer = std::clamp(layer, 0, 31); }

void BulletScene::SetTrigger(Part* part, bool trigger) {
    if (part->trigger == trigger) return;
    Detach(part);
    part->trigger = trigger;
    Link(impl_->world, *part, part->body ? Frame(*part->body) : btTransform::getIdentity());
    if (part->inCompound) RefreshBody(part->body);
}

void BulletScene::Place(Part* part, Body* body, const Pose& pose) {
    const btTransform t = ToBt(pose);
    if (part->body == body) {
        part->pose = t;
        if (part->inCompound) {
            RefreshBody(body); // places the compound's children again
        } else if (part->inWorld) {
            part->object->setWorldTransform(body ? Frame(*body) * t : t);
            impl_->world.updateSingleAabb(part->object.get());
        }
        return;
    }
    Detach(part);
    if (part->body) std::erase(part->body->parts, part);
    part->body = body;
    part->pose = t;
    if (body) body->parts.push_back(part);
    Link(impl_->world, *part, body ? Frame(*body) : btTransform::getIdentity());
    if (part->inCompound) RefreshBody(body);
}

BulletScene::Body* BulletScene::AttachedBody(const Part* part) const { return part->body; }

// ---------------------------------------------------------------- bodies

BulletScene::Body* BulletScene::CreateBody(void* user, const BodyDesc& desc, const Pose& pose) {
    Body* body = Reuse(impl_->spareBodies);
    body->user = user;
    body->centre = btVector3(0, 0, 0);
    body->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, body->compound.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = ToBt(pose);
    body->rigid = std::make_unique<btRigidBody>(info);
    body->rigid->setUserIndex(kBodyObject);
    body->rigid->setUserPointer(body);
    impl_->bodies.push_back(body);
    ++bodyCount_;
    body->desc = desc;
    SetBodyDesc(body, desc);
    return body;
}

void BulletScene::DestroyBody(Body* body) {
    if (!body) return;
    const btTransform world = Frame(*body);
    // Detaching and linking a part leaves the body's list of parts as it is.
    for (Part* part : body->parts) {
        Detach(part);
        part->body = nullptr;
        part->pose = world * part->pose;
        Link(impl_->world, *part, btTransform::getIdentity());
    }
    body->parts.clear();
    if (body->rigid->isInWorld()) impl_->world.removeRigidBody(body->rigid.get());
    impl_->Forget(body->rigid.get());
    std::erase(impl_->bodies, body);
    // Emptied but for the capacity of its list of parts.
    body->user = nullptr;
    body->desc = BodyDesc{};
    body->centre = btVector3(0, 0, 0);
    body->rigid.reset();
    body->compound.reset();
    impl_->spareBodies.emplace_back(body);
    --bodyCount_;
}

// Puts the centre of mass at the middle of the solid parts' volume (the body's origin when it
// has none) and places the compound's children about it. The body's frame stays where it is and
// the rigid body's transform moves with the centre. The linear velocity stays the centre's as it
// was: a body that rejoins the world is given its saved velocity before its parts are back.
void BulletScene::Recentre(Body* body) {
    btCompoundShape& compound = *body->compound;
    btVector3 sum(0, 0, 0);
    btScalar volume = 0;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const auto* part = static_cast<const Part*>(compound.getChildShape(i)->getUserPointer());
        sum += part->pose.getOrigin() * part->volume;
        volume += part->volume;
    }
    const btVector3 centre = volume > 0 ? sum / volume : btVector3(0, 0, 0);
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const auto* part = static_cast<const Part*>(compound.getChildShape(i)->getUserPointer());
        compound.updateChildTransform(i, Shift(-centre) * part->pose, false);
    }
    if (centre == body->centre) return;
    btRigidBody& rigid = *body->rigid;
    const btTransform move = Shift(-body->centre) * Shift(centre);
    rigid.setWorldTransform(rigid.getWorldTransform() * move);
    // A kinematic body's step velocity comes from its last pose: shift that as well.
    rigid.setInterpolationWorldTransform(rigid.getInterpolationWorldTransform() * move);
    body->centre = centre;
}

// Mass, inertia, gravity and the swept sphere follow the body's description and its compound.
void BulletScene::RefreshBody(Body* body) {
    btRigidBody& rigid = *body->rigid;
    btCompoundShape& compound = *body->compound;
    Recentre(body);
    compound.recalculateLocalAabb();
    if (body->desc.kinematic) {
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
        // A kinematic body is moved, not static: it stays among the moving bodies so its velocity is tracked.
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const float mass = body->desc.mass > 0.0f ? body->desc.mass : 1e-3f;
        btVector3 inertia(0, 0, 0);
        if (compound.getNumChildShapes() > 0) compound.calculateLocalInertia(mass, inertia);
        // A body without shapes, or a flat one, turns like a unit cube of its mass.
        for (int i = 0; i < 3; ++i)
            if (!(inertia[i] > 1e-9f)) inertia[i] = mass / 6.0f;
        rigid.setMassProps(mass, inertia);
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    rigid.updateInertiaTensor();
    if (body->desc.useGravity) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(impl_->world.getGravity());
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    rigid.setDamping(std::clamp(body->desc.linearDamping, 0.0f, 1.0f), std::clamp(body->desc.angularDamping, 0.0f, 1.0f));
    // Small, fast bodies (thrown cases) sweep a sphere so they do not pass through thin floors.
    if (compound.getNumChildShapes() > 0) {
        btVector3 centre;
        btScalar radius;
        compound.getBoundingSphere(centre, radius);
        rigid.setCcdMotionThreshold(radius * 0.5f);
        rigid.setCcdSweptSphereRadius(radius * 0.4f);
    }
    if (rigid.isInWorld()) impl_->world.updateSingleAabb(&rigid);
    rigid.activate(true);
}

void BulletScene::SetBodyDesc(Body* body, const BodyDesc& desc) {
    btRigidBody& rigid = *body->rigid;
    const bool modeChanged = desc.kinematic != body->desc.kinematic;
    // Bullet files bodies as moving or static when they are added: take it out to change that.
    if (rigid.isInWorld()) impl_->world.removeRigidBody(&rigid);
    body->desc = desc;
    RefreshBody(body);
    if (modeChanged) {
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    }
    rigid.forceActivationState(desc.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    impl_->world.addRigidBody(&rigid);
    if (!desc.useGravity) rigid.setGravity(btVector3(0, 0, 0)); // adding applies the world's gravity
}

const BodyDesc& BulletScene::GetBodyDesc(const Body* body) const { return body->desc; }

Pose BulletScene::BodyPose(const Body* body) const { return ToPose(Frame(*body)); }

void BulletScene::SetBodyPose(Body* body, const Pose& pose) {
    btRigidBody& rigid = *body->rigid;
    const btTransform t = ToBt(pose);
    const btTransform atCentre = t * Shift(body->centre);
    rigid.setWorldTransform(atCentre);
    // A kinematic body keeps its last pose as the start of the move, so the step derives its velocity.
    if (!body->desc.kinematic) {
        rigid.setInterpolationWorldTransform(atCentre);
        rigid.activate(true);
    }
    impl_->world.updateSingleAabb(&rigid);
    for (Part* part : body->parts)
        if (part->inWorld) {
            part->object->setWorldTransform(t * part->pose);
            impl_->world.updateSingleAabb(part->object.get());
        }
}

glm::vec3 BulletScene::LinearVelocity(const Body* body) const { return ToGlm(body->rigid->getLinearVelocity()); }

void BulletScene::SetLinearVelocity(Body* body, const glm::vec3& velocity) {
    if (body->desc.kinematic || !Finite(velocity)) return;
    body->rigid->setLinearVelocity(ToBt(velocity));
    body->rigid->activate(true);
}

glm::vec3 BulletScene::AngularVelocity(const Body* body) const { return ToGlm(body->rigid->getAngularVelocity()); }

void BulletScene::SetAngularVelocity(Body* body, const glm::vec3& velocity) {
    if (body->desc.kinematic || !Finite(velocity)) return;
    body->rigid->setAngularVelocity(ToBt(velocity));
    body->rigid->activate(true);
}

void BulletScene::ApplyForce(Body* body, const glm::vec3& force) {
    if (body->desc.kinematic || !Finite(force)) return;
    body->rigid->applyCentralForce(ToBt(force));
    body->rigid->activate(true);
}

void BulletScene::ApplyTorque(Body* body, const glm::vec3& torque) {
    if (body->desc.kinematic || !Finite(torque)) return;
    body->rigid->applyTorque(ToBt(torque));
    body->rigid->activate(true);
}

void BulletScene::ApplyImpulse(Body* body, const glm::vec3& impulse) {
    if (body->desc.kinematic || !Finite(impulse)) return;
    body->rigid->applyCentralImpulse(ToBt(impulse));
    body->rigid->activate(true);
}

void BulletScene::ApplyTorqueImpulse(Body* body, const glm::vec3& impulse) {
    if (body->desc.kinematic || !Finite(impulse)) return;
    body->rigid->applyTorqueImpulse(ToBt(impulse));
    body->rigid->activate(true);
}

float BulletScene::InverseMass(const Body* body) const { return body->rigid->getInvMass(); }

glm::vec3 BulletScene::ApplyInverseInertia(const Body* body, const glm::vec3& v) const {
    return ToGlm(body->rigid->getInvInertiaTensorWorld() * ToBt(v));
}

bool BulletScene::IsSleeping(const Body* body) const { return !body->rigid->isActive(); }

void BulletScene::WakeUp(Body* body) { body->rigid->activate(true); }

// ---------------------------------------------------------------- queries and stepping

// Bullet casts segments: an unlimited ray ends just past everything in the world.
float BulletScene::RayLength(const glm::vec3& origin, float maxDistance) const {
    if (!(maxDistance > 0.0f)) return 0.0f;
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    if (!(lo.x() <= hi.x())) return 0.0f; // nothing in the world
    const glm::vec3 centre = ToGlm((lo + hi) * 0.5f);
    const float halfDiagonal = glm::length(ToGlm(hi - lo)) * 0.5f;
    return std::min(maxDistance, glm::length(origin - centre) + halfDiagonal + 1.0f);
}

bool BulletScene::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          std::uint32_t layerMask, RayHit& hit) const {
    if (!Finite(origin) || !Finite(direction) || glm::length(direction) < 1e-6f || layerMask == 0) return false;
    const glm::vec3 dir = glm::normalize(direction);
    const float length = RayLength(origin, maxDistance);
    if (length <= 0.0f) return false;
    ClosestFiltered cb(layerMask);
    impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (!cb.part) return false;
    hit.part = cb.part->user;
    hit.body = cb.part->body ? cb.part->body->user : nullptr;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = cb.normal;
    return true;
}

void BulletScene::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::uint32_t layerMask, std::vector<RayHit>& hits) const {
    hits.clear();
    if (!Finite(origin) || !Finite(direction) || glm::length(direction) < 1e-6f || layerMask == 0) return;
    const glm::vec3 dir = glm::normalize(direction);
    const float length = RayLength(origin, maxDistance);
    if (length <= 0.0f) return;
    AllFiltered cb(layerMask);
    impl_->world.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    std::sort(cb.entries.begin(), cb.entries.end(),
              [](const AllFiltered::Entry& a, const AllFiltered::Entry& b) { return a.fraction < b.fraction; });
    for (const auto& e : cb.entries) {
        RayHit h;
        h.part = e.part->user;
        h.body = e.part->body ? e.part->body->user : nullptr;
        h.distance = e.fraction * length;
        h.point = origin + dir * h.distance;
        h.normal = e.normal;
        hits.push_back(h);
    }
}

void BulletScene::Step(float dt) {
    if (!(dt > 0.0f)) return;
    for (Body* body : impl_->bodies) {
        body->linearBefore = body->rigid->getLinearVelocity();
        body->angularBefore = body->rigid->getAngularVelocity();
    }
    impl_->world.stepSimulation(dt, 0);
    // Parts that cannot ride in a compound follow their body's new pose.
    for (Body* body : impl_->bodies) {
        if (body->desc.kinematic) continue;
        const btTransform t = Frame(*body);
        for (Part* part : body->parts)
            if (part->inWorld) {
                part->object->setWorldTransform(t * part->pose);
                impl_->world.updateSingleAabb(part->object.get());
            }
    }
    impl_->CollectContacts();
}

const std::vector<ContactBegan>& BulletScene::NewContacts() const { return impl_->began; }

namespace {

bool MakesContact(const btCollisionObject* o) { return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0; }

BulletScene::Body* DynamicBody(const btCollisionObject* o) {
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* body = static_cast<BulletScene::Body*>(o->getUserPointer());
    return body->desc.kinematic ? nullptr : body;
}

// The part of `o` that the contact touched: the object's own part, or a child of its compound.
BulletScene::Part* PartOf(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kPartObject) return static_cast<BulletScene::Part*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
    return static_cast<BulletScene::Part*>(compound->getChildShape(childIndex)->getUserPointer());
}

btVector3 VelocityBefore(const btCollisionObject* o, const btVector3& point) {
    const BulletScene::Body* body = DynamicBody(o);
    if (!body) return btVector3(0, 0, 0);
    const btVector3 arm = point - body->rigid->getCenterOfMassPosition();
    return body->linearBefore + body->angularBefore.cross(arm);
}

} // namespace

void BulletScene::Impl::CollectContacts() {
    began.clear();
    touchingNext.clear();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!MakesContact(a) || !MakesContact(b)) continue;
        const Pair key = a < b ? Pair{a, b} : Pair{b, a};
        touchingNext.push_back(key);
        if (std::binary_search(touching.begin(), touching.end(), key)) continue;
        int deepest = 0;
        for (int k = 1; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        const btManifoldPoint& p = m->getContactPoint(deepest);
        // The manifold's normal points out of b towards a.
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* self = side == 0 ? a : b;
            const btCollisionObject* other = side == 0 ? b : a;
            Body* body = DynamicBody(self);
            if (!body) continue;
            const btVector3 normal = side == 0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
            const btVector3 point = side == 0 ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
            const btScalar closing = -(VelocityBefore(self, point) - VelocityBefore(other, point)).dot(normal);
            ContactBegan c;
            c.body = body->user;
            const Part* otherPart = PartOf(other, side == 0 ? p.m_index1 : p.m_index0);
            c.otherPart = otherPart ? otherPart->user : nullptr;
            c.otherBody = other->getUserIndex() == kBodyObject ? static_cast<const Body*>(other->getUserPointer())->user
                                                               : (otherPart && otherPart->body ? otherPart->body->user : nullptr);
            c.point = ToGlm(point);
            c.normal = ToGlm(normal);
            c.speed = std::max(0.0f, static_cast<float>(closing));
            began.push_back(c);
        }
    }
    std::sort(touchingNext.begin(), touchingNext.end());
    touching.swap(touchingNext);
}

} // namespace engine::physics
