#pragma once
// Fades a group of interface graphics together while keeping their own alphas apart: each graphic
// is drawn at (its alpha when recorded) × the group's value, colours untouched.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

class AlphaGroup : public engine::Component {
public:
    AlphaGroup() = default;
    AlphaGroup(const AlphaGroup& other) = default;

    /// The faded graphics, filled by Setup (on first use).
    std::vector<engine::Handle<engine::Graphic>> graphics;
    /// Whether the graphic on this object itself fades with the group.
    bool includeSelf = false;
    /// Graphics below the object that the group leaves alone.
    std::vector<engine::Handle<engine::Graphic>> excludeList;
    /// Each graphic's alpha when it was recorded, in the order of graphics.
    std::vector<float> graphicAlphas;

    /// Collects every graphic below the object (inactive ones too) but its own (unless includeSelf)
    /// and those of excludeList, and records their alphas now.
    void Setup();
    /// Every graphic's alpha becomes its recorded alpha × value (Setup first, on first use).
    void SetAlpha(float value);
    /// Takes a graphic into the group with its current alpha (once).
    void Add(engine::Graphic* graphic);
    /// Takes a graphic and its recorded alpha out of the group.
    void Remove(engine::Graphic* graphic);
    /// The last value given to SetAlpha (1 before the first).
    float alpha() const { return _alpha; }

    void Aplha1Test() { SetAlpha(1.f); }
    void Aplha0Test() { SetAlpha(0.f); }

private:
    bool _isSetup = false;
    float _alpha = 1.f;
};
