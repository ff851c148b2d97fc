/*
 * Scales graphics from a recorded base alpha, so repeated fades do not add up: a base of 0.8 at
 * value 0.5 gives 0.4, and value 1 gives 0.8 again. The bases sit in a second list, matched to the
 * graphics by index. Setup fills both lists and is run by SetAlpha and Add on first use.
 */
#include "game/feedback/AlphaGroup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

void AlphaGroup::Setup() {
    _isSetup = true;
    graphics.clear();
    graphicAlphas.clear();
    engine::Graphic* own = gameObject().GetComponent<engine::Graphic>();
    for (engine::Graphic* g : gameObject().GetComponentsInChildren<engine::Graphic>(true)) {
        if (g == own && !includeSelf) continue;
        bool excluded = std::any_of(excludeList.begin(), excludeList.end(),
                                    [g](const engine::Handle<engine::Graphic>& e) { return e.get() == g; });
        if (excluded) continue;
        graphics.emplace_back(g);
        graphicAlphas.push_back(g->alpha());
    }
}

void AlphaGroup::SetAlpha(float value) {
    if (!_isSetup) Setup();
    _alpha = value;
    for (size_t i = 0; i < graphics.size() && i < graphicAlphas.size(); ++i)
        if (engine::Graphic* g = graphics[i].get()) g->SetAlpha(graphicAlphas[i] * value);
}

void AlphaGroup::Add(engine::Graphic* graphic) {
    if (!graphic) return;
    if (!_isSetup) Setup();
    for (auto& g : graphics)
        if (g.get() == graphic) return;
    graphics.emplace_back(graphic);
    graphicAlphas.push_back(graphic->alpha());
}

void AlphaGroup::Remove(engine::Graphic* graphic) {
    for (size_t i = 0; i < graphics.size(); ++i) {
        if (graphics[i].get() != graphic) continue;
        // Both lists lose the same index; otherwise the graphics behind it would be scaled from a
        // neighbour's alpha.
        graphics.erase(graphics.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < graphicAlphas.size()) graphicAlphas.erase(graphicAlphas.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}
