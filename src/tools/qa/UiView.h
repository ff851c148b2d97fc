#pragma once
// What a player sees of the interface: every element shown on the screen-space canvases, in
// hierarchy order, with its label and whether it is a button that takes a tap; and where a finger
// goes to press an element named by the QA tools ("ContinueButton", or a path's last parts
// "FullscreenSuccess/Card/ContinueButton").
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Object.h"

namespace engine {
class GameObject;
}

namespace Main::Scripts::QA {

struct UiElementView {
    /// Object names from the scene root down, joined by "/".
    std::string path;
    /// The label's text, for elements that carry one.
    std::optional<std::string> text;
    bool button = false;
    /// A button that takes a tap now (its groups let it, and it is usable).
    bool interactable = false;
};

/// Every active element of the enabled screen-space canvases of the loaded scenes, in hierarchy
/// order (a canvas, then its children depth first). Elements under a switched-off canvas are not
/// shown and not listed.
std::vector<UiElementView> ReadUI();
/// [{"path", "text" (labels only), "button", "interactable"}, ...]
nlohmann::ordered_json UiJson();

/// Where to press an element named `name`: an object name or the last parts of its path
/// ("Parent/Child").
struct UiTapTarget {
    engine::Handle<engine::GameObject> element;
    std::string path;
    /// The centre of its rectangle, in screen pixels.
    glm::vec2 centre{0.f};
    /// Why it cannot be tapped (missing, hidden, covered); empty when it can.
    std::string error;
};
/// The topmost shown element with that name whose centre the pointer reaches; else the reason.
UiTapTarget FindTapTarget(const std::string& name);

} // namespace Main::Scripts::QA
