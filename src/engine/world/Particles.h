#pragma once
// Particle systems: a light simulation of point particles (position, velocity, age, size, colour)
// that a renderer can draw, with the play / stop life of an effect: emission runs for `duration`
// (again and again when looping), particles live `startLifetime`, and the system has stopped once
// emission is over and the last particle is gone. Then the stop action runs. Draws come from the
// system's own random stream, reseeded with `randomSeed` at every fresh Play, so an effect looks
// the same on every run. Particles are simulated in world space.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Event.h"
#include "engine/base/Pool.h"
#include "engine/base/Random.h"
#include "engine/scene/Component.h"

namespace engine {

/// What happens to the system's object once the effect has stopped.
enum class ParticleSystemStopAction {
    None = 0,
    Disable = 1,  // the object is deactivated
    Destroy = 2,  // the object is destroyed (at the end of the frame)
    Callback = 3, // onStopped is raised
};

enum class ParticleSystemStopBehavior {
    StopEmittingAndClear = 0, // particles vanish at once
    StopEmitting = 1,         // particles live out their lifetime
};

/// A number of particles emitted at once, `time` seconds into each cycle.
struct ParticleBurst {
    float time = 0.f;
    int count = 30;
};

/// The authored settings of a particle system, with the defaults of a freshly added system.
struct ParticleSystemSettings {
    float duration = 5.f;      // seconds of emission per cycle (at least 0.05)
    bool loop = true;          // start a new cycle when one ends
    float startLifetime = 5.f; // seconds each particle lives
    float startSpeed = 5.f;    // units per second, away from the emitter
    float startSize = 1.f;
    glm::vec4 startColor{1.f, 1.f, 1.f, 1.f};
    float gravityModifier = 0.f;  // times the gravity (0, -9.81, 0)
    float simulationSpeed = 1.f;  // scales the system's clock
    bool useUnscaledTime = false; // run on the unscaled clock (ignores the time scale)
    bool playOnAwake = true;      // Play whenever the object is activated
    int maxParticles = 1000;      // emission beyond this many live particles is dropped
    float rateOverTime = 10.f;    // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float shapeRadius = 0.f; // particles start inside a sphere of this radius
    glm::vec3 originOffset{0.f}; // world offset of the emitter from the object's position
    bool upwardHemisphere = false; // directions only in the upper half (a burst off a surface)
    bool fadeOut = false;    // alpha falls linearly to 0 over each particle's life
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    int32_t randomSeed = 0;
};

class ParticleSystem : public Component {
public:
    struct Particle {
        glm::vec3 position{0.f}; // world space
        glm::vec3 velocity{0.f};
        float age = 0.f;
        float lifetime = 1.f;
        float size = 1.f;
        glm::vec4 color{1.f};
    };

    ParticleSystem() = default;
    /// A copy takes the settings only: it starts stopped, with no particles and no onStopped
    /// listeners (those belong to whoever subscribed to the original).
    ParticleSystem(const ParticleSystem& other);

    ParticleSystemSettings settings;

    /// Raised once each time the effect stops, when the stop action is Callback.
    Event<> onStopped;

    /// Starts the effect (also on child systems when withChildren). A stopped or stopping system
    /// begins a fresh cycle; a paused one resumes; a playing one goes on.
    void Play(bool withChildren = true);
    /// Ends emission. With StopEmitting the particles live out their lifetime and the effect has
    /// stopped when the last one is gone; with StopEmittingAndClear it stops now.
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Freezes the effect where it is.
    void Pause(bool withChildren = true);
    /// Removes the live particles (the effect keeps its state).
    void Clear(bool withChildren = true);

    /// Running: emitting, or emission is over and particles are still alive. False while paused.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return playing_ && emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    /// Neither running nor paused.
    bool isStopped() const { return !playing_ && !paused_; }
    /// Emitting or with live particles.
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }

    /// Seconds into the current cycle.
    float time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    /// The live particles, for drawing.
    /// Pooled storage: pooled effects play and stop many times a level.
    const PooledVector<Particle>& Particles() const { return particles_; }

    /// Advances the simulation by dt seconds of the system's clock (before simulationSpeed).
    /// Update calls it every frame with the frame time; tests and tools may call it directly.
    void Simulate(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Emit(int count, float age);
    void EmitOver(float from, float to);
    void Finish();
    /// Settings with impossible values replaced (each logged once per Play).
    void CheckSettings();
    PooledVector<ParticleSystem*> Targets(bool withChildren);

    PooledVector<Particle> particles_;
    RandomStream random_;
    float time_ = 0.f;
    float rateCarry_ = 0.f; // fractional particles owed by rateOverTime
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    bool stopping_ = false; // a stop action is running; guards against re-entry
};

} // namespace engine
