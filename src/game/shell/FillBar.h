#pragma once
// A general fill bar: a picture drawn partly filled, its colours running from startColor on the
// left to endColor on the right, tweened toward value / maxValue.
#include <glm/vec4.hpp>

#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"

namespace engine {
class Image;
}

namespace CV::Velk::UI {

class FillBar : public engine::Component {
public:
    FillBar() = default;
    FillBar(const FillBar& other)
        : engine::Component(other), fillImage(other.fillImage), startFillAmount(other.startFillAmount),
          endFillAmount(other.endFillAmount), startColor(other.startColor), endColor(other.endColor),
          animationCurve(other.animationCurve), maxValue(other.maxValue), currentAmount(other.currentAmount) {}

    /// Raised when a fill that reaches the whole bar has finished.
    engine::Event<> OnComplete;
    engine::Handle<engine::Image> fillImage;
    float startFillAmount = 0.f;
    float endFillAmount = 1.f;
    glm::vec4 startColor{1.f, 0.f, 0.f, 1.f};
    glm::vec4 endColor{0.f, 1.f, 0.f, 1.f};
    engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    float maxValue = 1.f;
    float currentAmount = 0.f;

    static constexpr const char* TopLeftColor = "_TopLeftColor";
    static constexpr const char* TopRightColor = "_TopRightColor";
    static constexpr const char* BottomLeftColor = "_BottomLeftColor";
    static constexpr const char* BottomRightColor = "_BottomRightColor";

    /// Reverse bars run from full to empty.
    void SetupFillBar(float maxFill, bool isReverse);
    void ChangeFillBar(float value, float time);
    void SetFillBar(float value, float time);
    void Fill();
    /// Nothing when maxValue is 0; else tweens the fill toward value / maxValue over `time`.
    void UpdateFillBar(float value, float time);

protected:
    void Awake() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace CV::Velk::UI
