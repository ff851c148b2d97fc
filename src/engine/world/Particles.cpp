#include "engine/world/Particles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"

namespace engine {
namespace {
const glm::vec3 kGravity{0.f, -9.81f, 0.f};
// Shortest cycle: a looping system with a zero duration would otherwise never leave its cycle loop.
constexpr float kMinDuration = 0.05f;

bool Bad(float v) { return !std::isfinite(v); }
} // namespace

ParticleSystem::ParticleSystem(const ParticleSystem& other) : Component(other), settings(other.settings) {}

PooledVector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    PooledVector<ParticleSystem*> out;
    if (!withChildren)
        out.push_back(this);
    else
        gameObject().AppendComponentsInChildren<ParticleSystem>(out, true);
    return out;
}

void ParticleSystem::Play(bool withChildren) {
    for (auto* ps : Targets(withChildren))
        ps->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    // a stop action of one system may deactivate or destroy others: walk handles
    PooledVector<Handle<ParticleSystem>> targets;
    for (auto* ps : Targets(withChildren))
        targets.emplace_back(ps);
    for (auto& h : targets)
        if (ParticleSystem* ps = h.get()) ps->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    for (auto* ps : Targets(withChildren))
        if (ps->playing_) ps->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
    for (auto* ps : Targets(withChildren))
        ps->particles_.clear();
}

void ParticleSystem::CheckSettings() {
    auto& s = settings;
    auto fix = [this](const char* name, float& v, float lo, float fallback) {
        if (Bad(v) || v < lo) {
            Log::Error("ParticleSystem on '" + gameObject().name() + "': " + name + " " + std::to_string(v) +
                       " is impossible; using " + std::to_string(Bad(v) ? fallback : lo));
            v = Bad(v) ? fallback : lo;
        }
    };
    fix("duration", s.duration, kMinDuration, 5.f);
    fix("startLifetime", s.startLifetime, 0.f, 5.f);
    fix("simulationSpeed", s.simulationSpeed, 0.f, 1.f);
    fix("rateOverTime", s.rateOverTime, 0.f, 0.f);
    fix("shapeRadius", s.shapeRadius, 0.f, 0.f);
    if (Bad(s.startSpeed)) fix("startSpeed", s.startSpeed, 0.f, 0.f);
    if (Bad(s.startSize)) fix("startSize", s.startSize, 0.f, 1.f);
    if (Bad(s.gravityModifier)) fix("gravityModifier", s.gravityModifier, 0.f, 0.f);
    if (s.maxParticles < 0) {
        Log::Error("ParticleSystem on '" + gameObject().name() + "': maxParticles " +
                   std::to_string(s.maxParticles) + " is impossible; using 0");
        s.maxParticles = 0;
    }
    for (auto& b : s.bursts) {
        if (Bad(b.time) || b.time < 0) {
            Log::Error("ParticleSystem on '" + gameObject().name() + "': burst time " + std::to_string(b.time) +
                       " is impossible; using 0");
            b.time = 0;
        }
        b.count = std::max(0, b.count);
    }
}

void ParticleSystem::PlaySelf() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_ && emitting_) return;
    CheckSettings();
    if (!playing_) {
        // a fresh start: the same draws every time the effect is played
        random_.InitState(settings.randomSeed);
        particles_.clear();
    }
    playing_ = true;
    emitting_ = true;
    time_ = 0;
    rateCarry_ = 0;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    if (!playing_ && !paused_) return;
    paused_ = false;
    emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    if (particles_.empty()) Finish();
}

void ParticleSystem::Finish() {
    playing_ = false;
    emitting_ = false;
    paused_ = false;
    time_ = 0;
    if (stopping_) return;
    stopping_ = true;
    Handle<ParticleSystem> self(this);
    switch (settings.stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject().SetActive(false); break;
    case ParticleSystemStopAction::Destroy: engine::Destroy(&gameObject()); break;
    case ParticleSystemStopAction::Callback: onStopped.Invoke(); break;
    }
    // a listener may have destroyed this system at once
    if (ParticleSystem* ps = self.get()) ps->stopping_ = false;
}

void ParticleSystem::Emit(int count, float age) {
    const auto& s = settings;
    glm::vec3 origin = transform().position() + s.originOffset;
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(particles_.size()) >= s.maxParticles) return;
        Particle p;
        // draws happen for every particle in the same order, so the pattern never depends on the step
        glm::vec3 offset = random_.InsideUnitSphere() * s.shapeRadius;
        glm::vec3 dir = random_.OnUnitSphere();
        if (s.upwardHemisphere && dir.y < 0) dir.y = -dir.y;
        if (age >= s.startLifetime) continue;
        glm::vec3 g = kGravity * s.gravityModifier;
        p.velocity = dir * s.startSpeed + g * age;
        p.position = origin + offset + dir * s.startSpeed * age + 0.5f * g * age * age;
        p.age = age;
        p.lifetime = s.startLifetime;
        p.size = s.startSize;
        p.color = s.startColor;
        if (s.fadeOut && p.lifetime > 0) p.color.w = s.startColor.w * (1.f - p.age / p.lifetime);
        particles_.push_back(p);
    }
}

// Emits what falls due in [from, to) of the cycle; a particle emitted at cycle time te has lived
// (to - te) by the end of the segment.
void ParticleSystem::EmitOver(float from, float to) {
    const auto& s = settings;
    for (const auto& b : s.bursts)
        if (b.time >= from && b.time < to) Emit(b.count, to - b.time);
    if (s.rateOverTime > 0 && to > from) {
        float owed = rateCarry_ + s.rateOverTime * (to - from);
        int n = static_cast<int>(std::floor(owed));
        for (int k = 1; k <= n; ++k) {
            float te = from + (static_cast<float>(k) - rateCarry_) / s.rateOverTime;
            Emit(1, std::max(0.f, to - te));
        }
        rateCarry_ = owed - static_cast<float>(n);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || paused_) return;
    if (!emitting_ && particles_.empty()) {
        Finish();
        return;
    }
    if (Bad(dt) || dt <= 0) return;
    const auto& s = settings;
    float step = dt * s.simulationSpeed;
    if (step <= 0) return;

    // live particles first, then the ones born during this step (already aged by their share of it)
    glm::vec3 g = kGravity * s.gravityModifier;
    std::erase_if(particles_, [&](Particle& p) {
        p.age += step;
        if (p.age >= p.lifetime) return true;
        p.velocity += g * step;
        p.position += p.velocity * step;
        if (s.fadeOut && p.lifetime > 0) p.color.w = s.startColor.w * (1.f - p.age / p.lifetime);
        return false;
    });

    if (emitting_) {
        float duration = std::max(kMinDuration, s.duration);
        float left = step;
        for (;;) {
            float end = std::min(duration, time_ + left);
            float used = end - time_;
            // a particle born at cycle time te has lived (end - te) + what is left of the step after
            // this segment; EmitOver counts the first part, the loop below the second
            size_t before = particles_.size();
            EmitOver(time_, end);
            float after = left - used;
            if (after > 0) {
                for (size_t i = before; i < particles_.size(); ++i) {
                    Particle& p = particles_[i];
                    p.age += after;
                    p.velocity += g * after;
                    p.position += p.velocity * after;
                    if (s.fadeOut && p.lifetime > 0) p.color.w = s.startColor.w * (1.f - p.age / p.lifetime);
                }
                std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
            }
            time_ = end;
            left = after;
            if (time_ < duration) break;
            if (!s.loop) {
                emitting_ = false;
                time_ = duration;
                break;
            }
            time_ = 0;
            if (left <= 0) break;
        }
    }
    if (!emitting_ && particles_.empty()) Finish();
}

void ParticleSystem::OnEnable() {
    if (settings.playOnAwake) PlaySelf();
}

// Switched off, an effect is gone: no particles, no stop action (nothing finished).
void ParticleSystem::OnDisable() {
    if (stopping_) return; // the Disable stop action itself
    particles_.clear();
    playing_ = false;
    emitting_ = false;
    paused_ = false;
    time_ = 0;
}

void ParticleSystem::Update() {
    float dt = settings.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Simulate(dt);
}

} // namespace engine
