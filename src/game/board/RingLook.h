#pragma once
// How a ring is painted: its colour from the normal palette, or, in colour-blind mode, from the
// palette for colour-vision deficiency with the colour's own symbol shown on top of the ring (the
// template's "Symbol" child). Follows the stored switch while the ring exists.
#include <glm/vec4.hpp>

#include "engine/scene/Component.h"

namespace Main::Scripts::RingHolders {

class RingLook : public engine::Component {
public:
    RingLook() = default;
    RingLook(const glm::vec4& normalColor, const glm::vec4& colorBlindColor)
        : normalColor(normalColor), colorBlindColor(colorBlindColor) {}
    RingLook(const RingLook& other)
        : engine::Component(other), normalColor(other.normalColor), colorBlindColor(other.colorBlindColor) {}

    glm::vec4 normalColor{1.f};
    glm::vec4 colorBlindColor{1.f};

    /// Paints the ring for a mode and shows or hides its symbol.
    void Apply(bool colorBlind);
    bool colorBlind() const { return _colorBlind; }
    /// Whether this ring carries its run's symbol (a holder shows one symbol per run of a colour);
    /// the symbol shows in colour-blind mode only.
    void SetSymbolWanted(bool wanted);
    bool symbolShown() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool _colorBlind = false;
    bool _symbolWanted = true;
};

} // namespace Main::Scripts::RingHolders
