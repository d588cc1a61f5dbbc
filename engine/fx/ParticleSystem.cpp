/*
 * Emits particles, moves and ages them, and hands them to a BillboardRenderer to be drawn. Play()
 * sizes the pool, resets the emission clock and emits the burst; OnFrame() then runs Simulate(),
 * which advances the particles, and UpdateBillboards(), which copies the result out. Living
 * particles fill pool_[0, alive_) without gaps, and slots from alive_ on hold leftover data.
 * OnCreated() has to run first, since it seeds the generator and sets the renderer handle.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Fields.h"
#include "engine/render/BillboardRenderer.h"

namespace engine {

namespace {
// A function-local static is built on first use, so the list exists whenever the first system
// registers.
std::vector<ParticleSystem*>& Registry() {
    static std::vector<ParticleSystem*> all;
    return all;
}
} // namespace

void ParticleSystem::DeclareFields(FieldSet<ParticleSystem>& f) {
    f.Add("duration", &ParticleSystem::duration);
    f.Add("looping", &ParticleSystem::looping);
    f.Add("playOnAwake", &ParticleSystem::playOnAwake);
    f.Add("burstCount", &ParticleSystem::burstCount);
    f.Add("rateOverTime", &ParticleSystem::rateOverTime);
    f.Add("startLifetime", &ParticleSystem::startLifetime);
    f.Add("startSpeed", &ParticleSystem::startSpeed);
    f.Add("startSize", &ParticleSystem::startSize);
    f.Add("startColor", &ParticleSystem::startColor);
    f.Add("endColor", &ParticleSystem::endColor);
    f.Add("endSizeFactor", &ParticleSystem::endSizeFactor);
    f.Add("coneAngle", &ParticleSystem::coneAngle);
    f.Add("radius", &ParticleSystem::radius);
    f.Add("gravity", &ParticleSystem::gravity);
    f.Add("simulationSpace", &ParticleSystem::simulationSpace);
    f.Add("maxParticles", &ParticleSystem::maxParticles);
    f.Add("material", &ParticleSystem::material);
    f.Add("seed", &ParticleSystem::seed);
}

const std::vector<ParticleSystem*>& ParticleSystem::All() { return Registry(); }

void ParticleSystem::OnCreated() {
    pool_.resize(static_cast<std::size_t>(std::clamp(maxParticles, 1, 4096)));
    rng_.seed(seed ? seed : 1);
    BillboardRenderer* renderer = Owner().GetComponent<BillboardRenderer>();
    if (!renderer) {
        renderer = Owner().AddComponent<BillboardRenderer>();
        std::string error;
        // A missing material is reported only when a material loader exists, so running without
        // one stays quiet.
        if (auto m = Resources<Material>::Find(material, &error))
            renderer->SetSharedMaterial(std::move(m));
        else if (Resources<Material>::HasLoader())
            Log::Warning(Path() + ": particle material: " + error);
    }
    renderer->Billboards().reserve(pool_.size());
    billboards_ = renderer;
}

void ParticleSystem::UpdateBillboards() {
    BillboardRenderer* renderer = billboards_.Get();
    if (!renderer) return;
    renderer->SetLocalSpace(simulationSpace == ParticleSpace::Local);
    auto& out = renderer->Billboards();
    // Sized to the living particles only; up to the capacity reserved in OnCreated() this
    // allocates nothing.
    out.resize(alive_);
    for (std::size_t i = 0; i < alive_; ++i) {
        const Particle& p = pool_[i];
        out[i].position = p.position;
        out[i].size = CurrentSize(p);
        out[i].rotation = 0.0f;
        out[i].color = p.color;
    }
}

void ParticleSystem::OnEnabled() {
    Registry().push_back(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
    std::erase(Registry(), this);
    Stop(true);
    // alive_ is 0 after Stop(true), so this empties the renderer's list and no stale billboards
    // stay behind.
    UpdateBillboards();
}

void ParticleSystem::Play() {
    const auto capacity = static_cast<std::size_t>(std::clamp(maxParticles, 1, 4096));
    // When the pool shrinks, alive_ is cut with it, so it never points past the end.
    if (pool_.size() != capacity) { // settings changed since creation
        pool_.resize(capacity);
        alive_ = std::min(alive_, capacity);
    }
    ++playCount_;
    emitting_ = true;
    emitTime_ = 0.0f;
    emitCarry_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) alive_ = 0;
}

bool ParticleSystem::IsPlaying() const { return emitting_ || alive_ > 0; }

float ParticleSystem::Range(const glm::vec2& r) {
    // The distribution needs its lower bound first, so a range entered as (2, 1) works like (1,
    // 2).
    std::uniform_real_distribution<float> d(std::min(r.x, r.y), std::max(r.x, r.y));
    return d(rng_);
}

void ParticleSystem::Emit(int count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Direction inside a cone around +Z, origin on a disc of `radius`.
        const float maxTilt = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's
        // solid angle. With coneAngle 15, cosTilt runs from 1 down to about 0.966.
        const float cosTilt = 1.0f - unit(rng_) * (1.0f - std::cos(maxTilt));
        const float sinTilt = std::sqrt(std::max(0.0f, 1.0f - cosTilt * cosTilt));
        const float turn = unit(rng_) * glm::two_pi<float>();
        glm::vec3 dir(sinTilt * std::cos(turn), sinTilt * std::sin(turn), cosTilt);
        // The square root spreads origins evenly over the disc: with radius 2, a draw of 0.25
        // gives r = 1, which encloses a quarter of the area.
        const float r = radius * std::sqrt(unit(rng_));
        glm::vec3 origin(r * std::cos(turn), r * std::sin(turn), 0.0f);
        p.velocity = dir * Range(startSpeed);
        p.position = origin;
        if (simulationSpace == ParticleSpace::World) {
            const Transform& t = GetTransform();
            p.position = t.TransformPoint(origin);
            p.velocity = t.TransformDirection(p.velocity);
        }
        // The floor keeps age / lifetime from dividing by zero.
        p.lifetime = std::max(0.001f, Range(startLifetime));
        p.size = Range(startSize);
        p.color = startColor;
        // In a full pool "oldest" means furthest through its life: 0.09 s of 0.1 s (0.9) is
        // replaced before 0.15 s of 0.2 s (0.75).
        if (alive_ < pool_.size()) {
            pool_[alive_++] = p;
        } else {
            // Pool full: replace the oldest particle.
            auto oldest = std::max_element(pool_.begin(), pool_.end(),
                                           [](const Particle& a, const Particle& b) { return a.age / a.lifetime < b.age / b.lifetime; });
            *oldest = p;
        }
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    if (emitting_) {
        emitTime_ += dt;
        if (rateOverTime > 0.0f) {
            // The fraction is carried over: 20 per second at 0.04 s adds 0.8, so the first step
            // emits none and the second reaches 1.6, emits one and keeps 0.6.
            emitCarry_ += rateOverTime * dt;
            const int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (emitTime_ >= duration) {
            if (looping) {
                emitTime_ = 0.0f;
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    const glm::vec3 g(0.0f, -9.81f * gravity, 0.0f);
    for (std::size_t i = 0; i < alive_;) {
        Particle& p = pool_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the gap, and i stays put so that the moved one is
            // also advanced in this step.
            p = pool_[--alive_];
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.color = Color::Lerp(startColor, endColor, t);
        ++i;
    }
}

void ParticleSystem::OnFrame() {
    Simulate(GetWorld().GetTime().deltaTime);
    UpdateBillboards();
}

} // namespace engine
