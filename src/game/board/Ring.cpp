#include "game/board/Ring.h"

#include "engine/scene/GameObject.h"

Ring::Ring(const Ring& other)
    : engine::Component(other), LastT(other.LastT), Color(other.Color), TrailRenderer(other.TrailRenderer) {}

void Ring::Awake() {
    if (!TrailRenderer)
        TrailRenderer = engine::Handle<engine::TrailRenderer>(GetComponent<engine::TrailRenderer>());
}

void Ring::OnCloned(const engine::CloneMap& map) { TrailRenderer = map.Remap(TrailRenderer); }

void Ring::SetTrail(bool on) {
    engine::TrailRenderer* trail = TrailRenderer.get();
    if (!trail) return;
    // A fresh streak each flight: without the clear it would start from where the ring last rested.
    if (on && !trail->emitting) trail->Clear();
    trail->emitting = on;
}
