/*
 * Builds the SDK's dialogs out of engine UI elements, from the outside in: Overlay makes the
 * canvas, Card goes on it, and Label and MakeButton fill the card. Cards, labels and buttons are
 * placed through Centred, so their y is an offset from the parent's centre. Sizes are in units of
 * the 540 by 960 reference screen. The functions keep no state between calls.
 */
#include "game/sdk/SdkPanels.h"

#include <algorithm>

namespace OrvoSDK::panels {

namespace {
constexpr glm::vec2 kReferenceResolution{540.f, 960.f};

// Anchors and pivot all sit at the middle, so `size` is the element's own size rather than a
// margin to the parent.
engine::GameObject& Centred(engine::GameObject& parent, const std::string& name, float y, glm::vec2 size) {
    auto& go = engine::UI::CreateElement(name, &parent.transform());
    auto& rect = engine::RectTransform::Of(go);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition({0.f, y});
    return go;
}
} // namespace

engine::GameObject& Overlay(const std::string& name, engine::Transform* parent, int sortingOrder) {
    auto& go = engine::UI::CreateElement(name, parent);
    go.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, sortingOrder);
    go.AddComponent<engine::CanvasScaler>(kReferenceResolution, 1.f);
    go.AddComponent<engine::GraphicRaycaster>();
    // Created before the caller can add a card, so it is the overlay's first child and the card
    // lies over it.
    auto& dim = engine::UI::CreateElement("Backdrop", &go.transform());
    auto& rect = engine::RectTransform::Of(dim);
    rect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    // the game's own dim, card, buttons and bold words, so the SDK's panels look like the game's
    dim.AddComponent<engine::Image>("SdkBackdrop").SetColor({0.02f, 0.03f, 0.08f, 0.66f});
    return go;
}

engine::GameObject& Card(engine::GameObject& overlay, glm::vec2 size) {
    auto& card = Centred(overlay, "Card", 0.f, size);
    auto& face = card.AddComponent<engine::Image>("SdkCard");
    face.SetColor({0.98f, 0.97f, 0.94f, 1.f});
    face.SetCornerRadius(28.f);
    return card;
}

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, float y,
                    glm::vec2 size, int fontSize, glm::vec4 color) {
    auto& go = Centred(parent, name, y, size);
    auto& label = go.AddComponent<engine::Text>(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::Text::Anchor::MiddleCenter);
    label.SetColor(color);
    // A label on a button must not catch the touch meant for the button's face.
    label.SetRaycastTarget(false);
    return label;
}

engine::Button& MakeButton(engine::GameObject& parent, const std::string& name, const std::string& text, float y,
                           glm::vec2 size, glm::vec4 color, glm::vec4 textColor) {
    auto& go = Centred(parent, name, y, size);
    auto& face = go.AddComponent<engine::Image>("SdkButton");
    face.SetColor(color);
    // Half the height gives round ends, capped at 24: height 62 gives min(31, 24) = 24, height 40
    // gives 20.
    face.SetCornerRadius(std::min(size.y * 0.5f, 24.f));
    auto& button = go.AddComponent<engine::Button>();
    button.transition = engine::Button::Transition::ColorTint;
    button.targetGraphic = engine::Handle<engine::Graphic>(&face);
    button.colors.pressedColor = {0.74f, 0.74f, 0.74f, 1.f};
    Label(go, "Label", text, 0.f, size, 22, textColor).SetBold(true);
    return button;
}

} // namespace OrvoSDK::panels
