// ParticleSystem: a CPU particle emitter (muzzle flash, sparks, smoke).
//
// Play() starts or restarts emission (every shot must flash, even while the previous flash
// is still alive). Particles live in a fixed pool of maxParticles, simulated in scaled time,
// so a steady frame allocates nothing. The renderer draws Particles() as camera-facing
// billboards with `material` through a BillboardRenderer on the same object (added when
// missing); headless, the system still simulates and counts its plays.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/data/FieldsFwd.h"
#include "engine/math/Color.h"

namespace engine {

enum class ParticleSpace { Local, World };

class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.0f}; // in the system's space (world, or the system's local space)
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
        Color color;
    };

    static void DeclareFields(FieldSet<ParticleSystem>& f);

    // Designer settings.
    float duration = 0.1f;       // seconds of emission per play
    bool looping = false;
    bool playOnAwake = false;
    int burstCount = 10;         // particles emitted at the start of each play
    float rateOverTime = 0.0f;   // further particles per second while emitting
    glm::vec2 startLifetime{0.1f, 0.2f};
    glm::vec2 startSpeed{1.0f, 2.0f};
    glm::vec2 startSize{0.05f, 0.1f};
    Color startColor = Color::White();
    Color endColor = Color(1, 1, 1, 0); // colour at the end of a particle's life
    float endSizeFactor = 1.0f;         // size at the end of life, relative to the start
    float coneAngle = 15.0f;            // degrees around the system's +Z
    float radius = 0.0f;                // emission disc radius
    float gravity = 0.0f;               // multiples of 9.81 m/s^2 downwards
    ParticleSpace simulationSpace = ParticleSpace::World;
    int maxParticles = 64;
    std::string material = "Particle";
    std::uint32_t seed = 1;

    void Play();
    void Stop(bool clear = false);
    bool IsPlaying() const;
    bool IsEmitting() const { return emitting_; }
    int PlayCount() const { return playCount_; }
    int AliveCount() const { return static_cast<int>(alive_); }
    const Particle* Particles() const { return pool_.data(); }
    // A particle's size now: its start size scaled towards endSizeFactor over its life.
    float CurrentSize(const Particle& p) const { return p.size * (1.0f + (endSizeFactor - 1.0f) * (p.age / p.lifetime)); }
    // Advances the simulation by dt seconds (called every frame with the scaled frame time).
    void Simulate(float dt);

    // Every enabled particle system, for the renderer.
    static const std::vector<ParticleSystem*>& All();

protected:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void Emit(int count);
    void UpdateBillboards();
    float Range(const glm::vec2& r);

    std::vector<Particle> pool_;
    std::size_t alive_ = 0;
    bool emitting_ = false;
    float emitTime_ = 0.0f;
    float emitCarry_ = 0.0f;
    int playCount_ = 0;
    std::minstd_rand rng_;
    Handle<class BillboardRenderer> billboards_;
};

} // namespace engine

BW_ENUM_NAMES(engine::ParticleSpace, {"Local", engine::ParticleSpace::Local}, {"World", engine::ParticleSpace::World});
