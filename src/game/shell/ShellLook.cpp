/*
 * Builds the shell's interface elements in layers. Element makes and places a bare object, and
 * Centered and Fill are fixed placements of it. Rounded and Label put a graphic on an object that
 * is already placed, and TextButton combines them into a face with a label child. The builders
 * return references to what they made, so callers can go on adjusting it.
 */
#include "game/shell/ShellLook.h"

namespace shell::look {

engine::GameObject& Element(const std::string& name, engine::Transform* parent, glm::vec2 anchorMin,
                            glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 size, glm::vec2 position) {
    engine::GameObject& go = engine::UI::CreateElement(name, parent);
    auto& rect = engine::RectTransform::Of(go);
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return go;
}

engine::GameObject& Centered(const std::string& name, engine::Transform& parent, glm::vec2 anchor, glm::vec2 size,
                             glm::vec2 position) {
    // Both anchors are the same point, so the size is the element's own and doesn't follow the
    // parent's.
    return Element(name, &parent, anchor, anchor, {0.5f, 0.5f}, size, position);
}

engine::GameObject& Fill(const std::string& name, engine::Transform& parent) {
    // The anchors span the parent from corner to corner and the size adds nothing, so the element
    // follows the parent's rectangle when that changes.
    return Element(name, &parent, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
}

engine::Canvas& RootCanvas(const std::string& name, int sortingOrder, const ShellLook& look) {
    engine::GameObject& go = engine::UI::CreateElement(name);
    auto& canvas = go.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, sortingOrder);
    go.AddComponent<engine::CanvasScaler>(look.referenceResolution, 1.f);
    return canvas;
}

engine::Image& Rounded(engine::GameObject& go, glm::vec4 color, float radius, bool raycastTarget) {
    auto& image = go.AddComponent<engine::Image>();
    image.SetColor(color);
    image.SetCornerRadius(radius);
    image.SetRaycastTarget(raycastTarget);
    return image;
}

engine::Text& Label(engine::GameObject& go, const std::string& text, int fontSize, glm::vec4 color, bool bold,
                    engine::Text::Anchor alignment) {
    auto& label = go.AddComponent<engine::Text>(text);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetBold(bold);
    label.SetAlignment(alignment);
    // Labels take no raycasts, so a tap on a button's text reaches the face beneath it.
    label.SetRaycastTarget(false);
    return label;
}

engine::Text& LabelChild(engine::Transform& parent, const std::string& name, const std::string& text, int fontSize,
                         glm::vec4 color, bool bold, engine::Text::Anchor alignment) {
    return Label(Fill(name, parent), text, fontSize, color, bold, alignment);
}

// The element must not carry an Image or a Button yet, as both are added here without a check.
engine::Button& TextButton(engine::GameObject& go, const std::string& text, int fontSize, glm::vec4 color,
                           float radius, glm::vec4 textColor) {
    // The face is the raycast target: with the label taking none, it is what a tap on the button
    // hits.
    engine::Image& face = Rounded(go, color, radius, true);
    auto& button = go.AddComponent<engine::Button>();
    button.transition = engine::Button::Transition::ColorTint;
    button.targetGraphic = engine::Handle<engine::Graphic>(&face);
    button.colors.pressedColor = {0.74f, 0.74f, 0.74f, 1.f};
    button.colors.disabledColor = {0.6f, 0.6f, 0.6f, 0.55f};
    // An empty text makes no child, which leaves the face free for other content such as an icon.
    if (!text.empty()) LabelChild(go.transform(), "Label", text, fontSize, textColor, true);
    return button;
}

} // namespace shell::look
