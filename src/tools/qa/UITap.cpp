/*
 * Finds an object in the loaded scenes by its exact name and taps the middle of its screen
 * rectangle through the session's pointer, giving back a reason as text when it cannot.
 */
#include "tools/qa/UITap.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "tools/qa/Session.h"

namespace Main::Scripts::QA {

std::string TapUIElement(Session& session, const std::string& name) {
    engine::GameObject* found = nullptr;
    bool inactive = false;
    // Returning true goes on with the search, false ends it. An inactive object of that name is
    // only remembered, so an active one further on is still found.
    engine::detail::ForEachLoadedObject([&](engine::GameObject& go) {
        if (go.name() != name) return true;
        if (!go.activeInHierarchy()) {
            inactive = true;
            return true;
        }
        found = &go;
        return false;
    });
    if (!found) {
        return inactive ? fmt::format("tapUI: \"{}\" is not shown now", name)
                        : fmt::format("tapUI: there is no interface element \"{}\"", name);
    }
    const engine::RectTransform* rect = found->GetComponent<engine::RectTransform>();
    if (!rect) return fmt::format("tapUI: \"{}\" is not an interface element", name);
    const engine::Rect screen = rect->ScreenRect();
    const glm::vec2 centre = (screen.min + screen.max) * 0.5f;
    // A centre that is infinite or NaN is turned down before it reaches the pointer.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y))
        return fmt::format("tapUI: \"{}\" has no place on the screen", name);
    session.pointer().Tap(centre);
    return {};
}

} // namespace Main::Scripts::QA
