/*
 * Places the Camera on the same object according to the live VirtualCamera. LateUpdate drives it
 * all: it compares VirtualCamera::Live() with the stored handle, starts or cancels a blend,
 * evaluates one or two virtual cameras and passes the result to Apply, which alone writes to the
 * real camera. Apply also records output_, which StartBlend takes as the base of the next blend's
 * start.
 */
#include "engine/world/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"

namespace engine {

float CameraBlendDefinition::Weight(float u) const {
    if (IsCut()) return 1.f;
    // std::clamp would let NaN through, so non-finite progress counts as finished.
    u = std::isfinite(u) ? std::clamp(u, 0.f, 1.f) : 1.f;
    switch (style) {
    case CameraBlendStyle::Cut: return 1.f;
    case CameraBlendStyle::EaseInOut: return u * u * (3.f - 2.f * u);
    // Hermite from a flat start to slope 1 at the end, and its mirror
    case CameraBlendStyle::EaseIn: return u * u * (2.f - u);
    // This is 1 - EaseIn(1 - u): at u = 0.5 EaseIn gives 0.25 * 1.5 = 0.375 and this gives 0.625.
    case CameraBlendStyle::EaseOut: {
        float v = 1.f - u;
        return 1.f - v * v * (2.f - v);
    }
    case CameraBlendStyle::HardIn: return u * u * u;
    case CameraBlendStyle::HardOut: {
        float v = 1.f - u;
        return 1.f - v * v * v;
    }
    case CameraBlendStyle::Linear: return u;
    case CameraBlendStyle::Custom:
        if (customCurve.Keys().empty()) return u;
        return EvaluateCurveEase(customCurve, u);
    }
    return u;
}

CameraBrain::CameraBrain(const CameraBrain& other)
    : Component(other), defaultBlend(other.defaultBlend), ignoreTimeScale(other.ignoreTimeScale) {}

float CameraBrain::BlendWeight() const {
    // The division has a positive divisor: LateUpdate starts no blend from a definition that
    // IsCut.
    if (blending_) return blend_.Weight(elapsed_ / blend_.time);
    return live_ ? 1.f : 0.f;
}

void CameraBrain::StartBlend(const Camera& camera, const Handle<VirtualCamera>& previous) {
    // an interrupted blend starts again from where the camera stands now; otherwise the previous
    // camera goes on moving (its target, its noise) until the new one has taken over
    fromLive_ = !blending_ && previous.Alive();
    from_ = fromLive_ ? previous : Handle<VirtualCamera>();
    // output_ fills the fields a Camera does not hold; pose and lens are then read back from the
    // camera itself, so changes made to it since the last Apply are part of the start.
    fromSnapshot_ = output_;
    fromSnapshot_.position = camera.transform().position();
    fromSnapshot_.rotation = camera.transform().rotation();
    fromSnapshot_.fieldOfView = camera.fieldOfView;
    fromSnapshot_.orthographicSize = camera.orthographicSize;
    // A copy, so editing defaultBlend during a blend affects only the next one.
    blend_ = defaultBlend;
    elapsed_ = 0.f;
    blending_ = true;
}

void CameraBrain::Apply(Camera& camera, const CameraState& state, bool lens) {
    camera.transform().SetPosition(state.position);
    camera.transform().SetRotation(state.rotation);
    if (lens) {
        camera.fieldOfView = state.fieldOfView;
        camera.orthographicSize = state.orthographicSize;
    }
    output_ = state;
    haveOutput_ = true;
}

void CameraBrain::LateUpdate() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            Log::Error("CameraBrain on '" + gameObject().name() + "' has no Camera on its object");
        }
        return;
    }
    // Must run before the first Apply, which may overwrite the lens being saved here.
    if (!haveLensDefaults_) {
        haveLensDefaults_ = true;
        lensDefaults_.fieldOfView = camera->fieldOfView;
        lensDefaults_.orthographicSize = camera->orthographicSize;
    }
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();

    VirtualCamera* next = VirtualCamera::Live();
    bool switched = false;
    if (next != live_.get()) {
        Handle<VirtualCamera> previous = live_;
        // the first camera ever is a cut: there is nothing sensible to blend from
        if (next && haveOutput_ && !defaultBlend.IsCut())
            StartBlend(*camera, previous);
        else
            blending_ = false;
        // Set before the event is raised, so listeners calling ActiveVirtualCamera() already get
        // the new camera.
        live_ = Handle<VirtualCamera>(next);
        switched = true;
        cameraActivated.Invoke(live_, previous);
    }
    if (!next) {
        // nothing to follow: the camera stays where it was left
        blending_ = false;
        return;
    }

    CameraState to = next->UpdateState(dt, lensDefaults_);
    bool lens = next->controlsLens;
    if (blending_) {
        // The switching frame adds no time. With a 2 s blend and 0.5 s frames, progress runs 0,
        // 0.25, 0.5, 0.75, and then the blend ends.
        if (!switched) elapsed_ += dt;
        VirtualCamera* from = fromLive_ ? from_.get() : nullptr;
        if (from) {
            // Refreshed each frame, so if the previous camera is destroyed mid-blend, its last
            // state remains as the start.
            fromSnapshot_ = from->UpdateState(dt, lensDefaults_);
            lens = lens || from->controlsLens;
        }
        if (elapsed_ >= blend_.time) {
            blending_ = false;
            from_.Reset();
            Apply(*camera, to, lens);
        } else {
            Apply(*camera, LerpCameraState(fromSnapshot_, to, blend_.Weight(elapsed_ / blend_.time)), lens);
        }
        return;
    }
    Apply(*camera, to, lens);
}

} // namespace engine
