#pragma once
// The progress bar's feedback, for the eye only: a "+N" chip pops up over a blast and drifts up
// while it fades, a "COMBO ×N" word rises over every blast after the first before the board comes
// to rest, and the bar pulses (a quick swell and a flash of its fill) when the flying ring
// lands in it. With reduced motion the chip only fades in place and the bar only flashes.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}

namespace Main::Scripts::UI {

class LevelProgressBar;

class ProgressBarJuice : public engine::Component {
public:
    static constexpr float kPopDuration = 0.65f;
    static constexpr float kComboDuration = 0.8f;
    static constexpr float kPopRise = 70.f; // canvas units
    static constexpr float kPulseDuration = 0.2f;
    static constexpr float kPulseScale = 1.08f;

    ProgressBarJuice() = default;
    ProgressBarJuice(const ProgressBarJuice& other) : engine::Component(other) {}

    /// Shows a "+count" chip over a world point (the blast).
    void Pop(int32_t count, const glm::vec3& world);
    /// Shows "COMBO ×chain" over a world point (a blast that continued a chain).
    void Combo(int32_t chain, const glm::vec3& world);
    /// Swells the bar and flashes its fill.
    void Pulse();
    /// The chips on screen now.
    int popsShown() const { return _popsShown; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    /// A floating label: its text, object name, size, font size, rise above the point (canvas
    /// units), seconds on screen and colours.
    struct Floating {
        std::string text;
        const char* name;
        glm::vec2 size;
        int fontSize;
        float lift;
        float seconds;
        glm::vec4 chipColor;
        glm::vec4 textColor;
    };
    void Float(const Floating& f, const glm::vec3& world);

    engine::Handle<LevelProgressBar> _bar;
    glm::vec4 _fillColor{1.f};
    int _popsShown = 0;
};

} // namespace Main::Scripts::UI
