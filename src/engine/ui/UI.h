#pragma once
// Interface elements and the pointer dispatch that reaches them.
//
// Elements: Canvas, CanvasScaler, CanvasGroup, GraphicRaycaster (ui/Canvas.h), RectTransform
// (ui/RectTransform.h), Graphic, Image, Text (ui/Graphic.h), Material (ui/Material.h), Button
// (ui/Button.h), EventTrigger and PointerEventData (ui/EventTrigger.h), RectMask2D and ScrollRect
// (ui/ScrollRect.h).
//
// A graphic below a RectMask2D is drawn and hit only inside the mask's rectangle (one wholly
// outside is left out of the draw list); a button's colour-tint transition is applied to the colour
// of its target graphic in the draw list.
//
// Dispatch, once per pointer event of the frame, in the input phase after the input module:
// - the topmost raycast target under the point receives: canvases by render mode (overlays over
//   camera canvases), then sorting order (higher on top), then hierarchy order; within a canvas a
//   later object in hierarchy order draws over an earlier one (children over parents);
// - skipped: inactive objects, disabled graphics, graphics with raycastTarget off, anything under a
//   disabled canvas, a disabled GraphicRaycaster or a CanvasGroup that does not block raycasts;
// - the receiver is the nearest object at or above the hit graphic with an enabled Button or
//   EventTrigger. It gets PointerDown on the press, PointerUp on the release, and PointerClick and
//   the button's onClick on a release over the same receiver (onClick only while the button is
//   usable then). A non-usable button still takes the press, so nothing behind it is clicked;
// - drags: the nearest EventTrigger at or above the hit gets BeginDrag once the pointer is held and
//   moved dragThreshold pixels from the press, then Drag per move and EndDrag on release; a drag
//   that starts elsewhere than on the press receiver cancels the click;
// - enter/exit follow a touch: PointerEnter/PointerExit go to the nearest EventTrigger under a
//   held pointer as it changes, and PointerExit when the pointer is released.
#include <array>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Engine.h"
#include "engine/base/Event.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

/// One graphic to draw, bottom first.
struct UIDrawItem {
    Handle<Graphic> graphic;
    Handle<Canvas> canvas;            // the canvas it sorts with
    std::array<glm::vec2, 4> corners; // screen: bottom-left, top-left, top-right, bottom-right
    glm::vec4 color{1.f};             // with the canvas groups' alpha and a button's tint applied
    bool raycastable = false;         // the pointer can hit it
    bool clipped = false;             // a RectMask2D above limits it to `clip`
    Rect clip;                        // screen pixels
};

/// A graphic under a screen point.
struct UIRaycastResult {
    Handle<GameObject> gameObject;
    Handle<Graphic> graphic;
    Handle<Canvas> canvas;
};

class UI {
public:
    /// An interface object: a GameObject with a RectTransform.
    static GameObject& CreateElement(std::string name, Transform* parent = nullptr);
    /// Brings every rectangle of the enabled canvases into agreement with its Transform and the screen
    /// (done in the input phase and at the end of each frame).
    static void UpdateLayout();
    /// What the interface draws, bottom first.
    static std::vector<UIDrawItem> DrawList();
    /// The raycast targets under a screen point, topmost first.
    static std::vector<UIRaycastResult> RaycastAll(glm::vec2 screen);
    /// The topmost raycast target under a screen point, or empty.
    static Handle<GameObject> Raycast(glm::vec2 screen);
    /// Whether the pointer (at its last known position) is over a raycast target of the
    /// interface, so game input can ignore touches on the interface.
    static bool IsPointerOverUI();
    static bool IsPointerOverUI(glm::vec2 screen);
    static bool IsPointerOverGameObject() { return IsPointerOverUI(); }
    /// Whether the latest press of the pointer began over a raycast target of the interface (a
    /// button, a switch, a panel's dim): such a press belongs to the interface from its start to
    /// its release, wherever the pointer goes meanwhile. False before the first press.
    static bool PressStartedOverUI();
    /// The current engine's UIModule::onButtonClick.
    static Event<Handle<GameObject>>& ButtonClicked();
};

class UIModule final : public EngineModule {
public:
    UIModule();
    void OnPhase(FramePhase phase) override;
    void OnScenesUnloading() override;

    /// Enabled canvases (canvases register themselves when enabled).
    void Register(Handle<Canvas> canvas);
    void Unregister(Handle<Canvas> canvas);
    const std::vector<Handle<Canvas>>& canvases() const { return canvases_; }

    /// Handles one pointer event now; the input phase calls it for each event of the frame.
    void Dispatch(const PointerEvent& event);
    /// The pointer's last known screen position.
    glm::vec2 pointerPosition() const { return position_; }
    bool pointerHeld() const { return held_; }
    /// The latest press began over a raycast target (kept after the release, until the next press).
    bool pressStartedOverUI() const { return pressOverUI_; }

    /// The raycastable part of the draw list, bottom first. Kept while nothing that places, shows or
    /// hides an element has changed (Transform::Revision) within the frame, so that the casts of a
    /// frame (every pointer event, every "is the pointer over the interface") share one list.
    const std::vector<UIDrawItem>& HitList();

    /// Pixels the held pointer must move from the press before a drag begins.
    float dragThreshold = 10.f;

    /// Raised for every click of a usable button, just before the button's own onClick, with the
    /// button's object (the game's interface sounds listen here rather than on every button).
    Event<Handle<GameObject>> onButtonClick;

private:
    PointerEventData MakeData(GameObject* hit) const;
    void Moved(glm::vec2 p);
    void Hover(GameObject* hit);
    void Fire(GameObject* receiver, EventTriggerType type, const PointerEventData& data);
    void ReleaseButtons();

    std::vector<Handle<Canvas>> canvases_;
    glm::vec2 position_{0.f};
    glm::vec2 pressPosition_{0.f};
    glm::vec2 delta_{0.f};
    bool held_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    bool pressOverUI_ = false;
    Handle<GameObject> pressTarget_;
    Handle<GameObject> dragTarget_;
    Handle<GameObject> hover_;
    friend class UI;
    // what the last layout pass saw: the revision after it, the screen and the canvases
    uint64_t layoutRevision_ = ~uint64_t{0};
    glm::vec2 layoutScreen_{-1.f};
    std::size_t layoutCanvases_ = 0;
    std::vector<UIDrawItem> hitItems_;
    uint64_t hitRevision_ = ~uint64_t{0};
    uint64_t hitFrame_ = ~uint64_t{0};
    glm::vec2 hitScreen_{-1.f};
};

} // namespace engine
