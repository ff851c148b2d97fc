#pragma once
// The tap ripple: a ring that grows where the screen was touched. TapFeedback is one ripple (an
// interface image whose material draws a ring of radius "_R" in the colour "_Color");
// TapFeedbackController keeps ten of them and plays the oldest on every press of the pointer while
// no level is being played, and whenever PlayParticle is called (the tutorial hand's taps).
#include <deque>
#include <string>
#include <vector>

#include <glm/gtc/type_precision.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace CV::Velk::UI::TapFeedback {

/// The name of the ring material: the desktop renderer draws an image with it as a ring.
inline constexpr const char* kRingMaterialName = "UI/Ring";

class TapFeedback : public engine::Component {
public:
    /// The default ring colour.
    static constexpr glm::vec4 _defaultOrange{0.94f, 0.58f, 0.34f, 1.f};

    TapFeedback() = default;
    /// A copy makes its own material copy when it is created, like the original.
    TapFeedback(const TapFeedback& other);

    /// Length of the ripple and its square size.
    void InitParticle(float animationTime = 0.4f, float length = 300.f);
    /// The same, also taking the colour and the curve from progress (0..1) to the ring radius.
    void InitParticle(const glm::vec4& color, const engine::AnimationCurve& curve, float animationTime = 0.4f,
                      float length = 300.f);
    /// Moves the ripple to a world position (screen pixels on an overlay canvas), shows it and
    /// plays it from the start; a ripple still running starts over.
    void PlayParticle(const glm::vec3& position);

    bool isPlaying() const { return _playing; }
    float currentTime() const { return _currentTime; }
    float animationTime() const { return _animationTime; }
    float length() const { return _length; }
    const glm::vec4& color() const { return _color; }
    /// The ring radius value set on the material now.
    float radius() const;
    engine::Image* image() const { return _image.get(); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    /// Finds the image and rectangle (a copy made inactive is set up before its creation hook).
    void Bind();
    void ResetShader();
    engine::Routine StartClickAnimEnum();

    engine::Handle<engine::RectTransform> _rectTransform;
    engine::Handle<engine::Image> _image;
    float _animationTime = 0.4f;
    float _currentTime = 0.f;
    float _length = 300.f;
    glm::vec4 _color = _defaultOrange;
    engine::AnimationCurve _timeCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    engine::RoutineHandle _anim;
    bool _playing = false;
};

class TapFeedbackController : public engine::Component {
public:
    /// How many ripples the controller keeps.
    static constexpr int kRippleCount = 10;

    TapFeedbackController() = default;
    /// A copy takes the settings; its ripples are made afresh when it is created.
    TapFeedbackController(const TapFeedbackController& other);

    float animationTime = 1.f;
    float size = 300.f;
    engine::AnimationCurve timeCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    /// The ripple object copied kRippleCount times (an image with a TapFeedback).
    engine::Handle<engine::GameObject> particleTemplate;
    /// 8-bit RGBA.
    glm::u8vec4 particleColor{240, 148, 87, 255};

    /// Plays the ripple at the head of the queue at a world position and puts it back at the tail,
    /// so the oldest of the ripples is reused even while it still runs.
    void PlayParticle(const glm::vec3& position);
    /// Gives every ripple the controller's current settings again.
    void UpdateParticles();

    /// The ripples, oldest use first, and in the order they were made.
    const std::deque<engine::Handle<TapFeedback>>& particleQueue() const { return _particleQueue; }
    const std::vector<engine::Handle<TapFeedback>>& particleList() const { return _particleList; }

    /// Raised with the screen point of every ripple played (x, y of its position).
    static inline engine::EngineLocal<engine::Event<glm::vec2>> RipplePlayed;
    /// Whether a level is being played, asked at each press: the shell's level manager answers
    /// (LevelManager::IsLevelPlaying) from the start of the process; unanswered, no level is.
    static constinit inline bool (*levelPlaying)() = nullptr;

    /// A controller on its own screen-space canvas, drawn over the interface, with a ring ripple
    /// template of the game's look.
    static TapFeedbackController& CreateDefault(int sortingOrder = 1000);

protected:
    void Awake() override;
    void Update() override;

private:
    glm::vec4 Color() const;
    std::deque<engine::Handle<TapFeedback>> _particleQueue;
    std::vector<engine::Handle<TapFeedback>> _particleList;
};

} // namespace CV::Velk::UI::TapFeedback
