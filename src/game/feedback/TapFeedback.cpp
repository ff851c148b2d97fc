/*
 * Turns presses into ripples. The controller's Awake copies the template into a queue and a list
 * that hold the same ripples; a press, or a direct PlayParticle call, takes the front ripple,
 * starts it and moves it to the back. The ripple places itself, becomes active and runs a routine
 * that writes the curve's value to its material each frame, then switches itself off. Ripples get
 * the controller's settings in Awake and afterwards only through UpdateParticles.
 */
#include "game/feedback/TapFeedback.h"

#include <algorithm>
#include <memory>

#include "engine/base/Log.h"
#include "engine/device/Input.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"

namespace CV::Velk::UI::TapFeedback {

// ---------------------------------------------------------------- one ripple

TapFeedback::TapFeedback(const TapFeedback& other)
    : engine::Component(other), _animationTime(other._animationTime), _length(other._length), _color(other._color),
      _timeCurve(other._timeCurve) {}

// Awake, InitParticle and PlayParticle all call this, since a copy is set up while still inactive,
// before its Awake. Once the image is found, later calls return early; until then each call looks
// again and logs the error.
void TapFeedback::Bind() {
    if (!_rectTransform)
        _rectTransform = engine::Handle<engine::RectTransform>(GetComponent<engine::RectTransform>());
    if (_image) return;
    _image = engine::Handle<engine::Image>(GetComponent<engine::Image>());
    if (!_image) {
        engine::Log::Error("TapFeedback on '" + gameObject().name() + "' needs an Image on its object");
        return;
    }
    // a private copy, so each ripple's radius is its own
    _image->material();
}

void TapFeedback::Awake() {
    Bind();
    ResetShader();
}

void TapFeedback::OnDisable() {
    // switched off mid-ripple (its sequence stops with it): at rest for the next play
    _currentTime = 0.f;
    _playing = false;
    _anim = {};
    if (engine::Image* image = _image.get()) image->material().SetFloat("_R", 0.f);
}

void TapFeedback::ResetShader() {
    if (engine::Image* image = _image.get()) {
        image->material().SetFloat("_R", 0.f);
        image->material().SetColor("_Color", _color);
    }
}

float TapFeedback::radius() const {
    engine::Image* image = _image.get();
    return image && image->material().HasProperty("_R") ? image->material().GetFloat("_R") : 0.f;
}

void TapFeedback::InitParticle(float animationTime, float length) {
    Bind();
    _animationTime = animationTime;
    _length = length;
    if (engine::RectTransform* rt = _rectTransform.get()) rt->SetSizeDelta({length, length});
    ResetShader();
}

void TapFeedback::InitParticle(const glm::vec4& color, const engine::AnimationCurve& curve, float animationTime,
                               float length) {
    // Colour and curve are stored first because the call below ends in ResetShader, which writes
    // _color to the material.
    _color = color;
    _timeCurve = curve;
    InitParticle(animationTime, length);
}

void TapFeedback::PlayParticle(const glm::vec3& position) {
    Bind();
    transform().SetPosition(position);
    gameObject().SetActive(true);
    // a reused ripple starts over instead of running two animations at once
    if (_anim) StopRoutine(_anim);
    _currentTime = 0.f;
    _playing = true;
    _anim = StartRoutine(StartClickAnimEnum());
}

engine::Routine TapFeedback::StartClickAnimEnum() {
    engine::Image* image = _image.get();
    // The frame's time first, then the radius: the ripple is drawn at its time in each frame, the
    // frame that reaches the animation time draws the curve's end, and the next one puts it away.
    while (image && _currentTime < _animationTime) {
        _currentTime += engine::Time::deltaTime();
        // Progress is capped at 1 so that a long frame cannot run past the curve: with an
        // animation time of 0.45 s, 0.225 s gives 0.5 and 0.46 s gives 1. A time of 0 never enters
        // the loop, so it is never divided by.
        const float u = std::min(_currentTime / _animationTime, 1.f);
        image->material().SetFloat("_R", _timeCurve.Evaluate(u));
        engine::NextFrame frame;
        co_await frame;
        // The image may have been destroyed during the wait, so it is looked up again; null ends
        // the loop.
        image = _image.get();
    }
    _currentTime = 0.f;
    _playing = false;
    _anim = {};
    if (image) image->material().SetFloat("_R", 0.f);
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------- the controller

TapFeedbackController::TapFeedbackController(const TapFeedbackController& other)
    : engine::Component(other), animationTime(other.animationTime), size(other.size), timeCurve(other.timeCurve),
      particleTemplate(other.particleTemplate), particleColor(other.particleColor) {}

// Scales each channel from 0..255 to 0..1: the default 240, 148, 87, 255 becomes about 0.94, 0.58,
// 0.34, 1, which matches _defaultOrange.
glm::vec4 TapFeedbackController::Color() const { return glm::vec4(particleColor) / 255.f; }

void TapFeedbackController::Awake() {
    engine::GameObject* source = particleTemplate.get();
    if (!source) {
        engine::Log::Error("TapFeedbackController on '" + gameObject().name() + "' has no particleTemplate");
        return;
    }
    for (int i = 0; i < kRippleCount; ++i) {
        engine::GameObject& copy = engine::GameObject::Instantiate(*source, &transform());
        copy.SetName(source->name() + " " + std::to_string(i));
        auto* ripple = copy.GetComponent<TapFeedback>();
        // The copies share one template, so if the first has no TapFeedback the others would lack
        // it too; the queue stays empty and PlayParticle does nothing.
        if (!ripple) {
            engine::Log::Error("TapFeedbackController: the particleTemplate carries no TapFeedback");
            engine::Destroy(&copy);
            return;
        }
        copy.SetActive(false);
        ripple->InitParticle(Color(), timeCurve, animationTime, size);
        _particleQueue.emplace_back(ripple);
        _particleList.emplace_back(ripple);
    }
}

void TapFeedbackController::Update() {
    if (engine::Input::GetMouseButtonDown(0) && !(levelPlaying && levelPlaying()))
        PlayParticle(engine::Input::mousePosition());
}

void TapFeedbackController::PlayParticle(const glm::vec3& position) {
    // ripples destroyed elsewhere leave the queue
    while (!_particleQueue.empty() && !_particleQueue.front())
        _particleQueue.pop_front();
    if (_particleQueue.empty()) return;
    // Taking from the front and adding at the back makes the ripples take turns: with ten live
    // ones the eleventh play reuses the first, cutting it short only if it is still running.
    engine::Handle<TapFeedback> ripple = _particleQueue.front();
    _particleQueue.pop_front();
    ripple->PlayParticle(position);
    _particleQueue.push_back(ripple);
    RipplePlayed->Invoke(glm::vec2(position));
}

// Setting up a ripple puts its radius to 0 but does not stop it: a running one goes on from its
// current time, now measured against the new animation time.
void TapFeedbackController::UpdateParticles() {
    for (auto& h : _particleList)
        if (TapFeedback* ripple = h.get()) ripple->InitParticle(Color(), timeCurve, animationTime, size);
}

TapFeedbackController& TapFeedbackController::CreateDefault(int sortingOrder) {
    auto& canvasGo = engine::UI::CreateElement("TapFeedbackCanvas");
    auto& canvas = canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, sortingOrder);
    (void)canvas;
    // the ripple template sits inactive under the canvas; the controller copies it
    auto& templateGo = engine::UI::CreateElement("TapRipple", &canvasGo.transform());
    auto& image = templateGo.AddComponent<engine::Image>();
    image.SetRaycastTarget(false); // a ripple never takes the tap it shows
    image.SetSharedMaterial(std::make_shared<engine::Material>(kRingMaterialName));
    templateGo.AddComponent<TapFeedback>();
    templateGo.SetActive(false);

    auto& controllerGo = engine::UI::CreateElement("TapFeedbackController", &canvasGo.transform());
    controllerGo.SetActive(false); // set up before its creation hook runs
    auto& controller = controllerGo.AddComponent<TapFeedbackController>();
    controller.particleTemplate = engine::Handle<engine::GameObject>(&templateGo);
    controller.animationTime = 0.45f;
    controller.size = 160.f;
    controller.timeCurve = engine::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    // Activation runs Awake, which copies the template, so the template and settings must be in
    // place by now; with no template Awake logs an error and makes no ripples.
    controllerGo.SetActive(true);
    return controller;
}

} // namespace CV::Velk::UI::TapFeedback
