#pragma once
// Canvases hold interface elements. A root canvas in screen space covers the whole screen: it sits
// at the screen centre, scaled by its scale factor, so its children are laid out in canvas units and
// their world x/y are screen pixels. Canvases draw (and take pointer events) by render mode, then
// sorting order, then hierarchy order; later siblings draw over earlier ones.
#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Camera;

enum class RenderMode {
    ScreenSpaceOverlay, // drawn over everything
    ScreenSpaceCamera,  // laid out like an overlay, drawn by its camera at planeDistance
    WorldSpace,         // a rectangle in the world; not laid out by the screen, not hit by the pointer
};

class Canvas final : public Component {
public:
    Canvas() = default;
    explicit Canvas(RenderMode mode, int sortingOrder = 0) : renderMode_(mode), sortingOrder_(sortingOrder) {}
    Canvas(const Canvas& other) = default;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode) {
        renderMode_ = mode;
        Transform::BumpRevision();
    }
    /// The camera of a ScreenSpaceCamera or WorldSpace canvas (may be empty).
    Handle<Camera> worldCamera() const { return worldCamera_; }
    void SetWorldCamera(Handle<Camera> camera) { worldCamera_ = camera; }
    /// Distance in front of the camera at which a ScreenSpaceCamera canvas is drawn.
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }

    /// Higher draws on top. Used by root canvases, and by nested ones that override sorting.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) {
        sortingOrder_ = order;
        Transform::BumpRevision();
    }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool v) {
        overrideSorting_ = v;
        Transform::BumpRevision();
    }

    /// True when no object above this one carries a canvas.
    bool isRootCanvas() const;
    /// The outermost canvas at or above this one.
    Canvas& rootCanvas();
    /// Screen pixels per canvas unit: the scaler's factor when the root canvas has an enabled
    /// CanvasScaler, else the value set here (default 1).
    float scaleFactor() const;
    void SetScaleFactor(float factor);
    /// The canvas rectangle's size in canvas units: the screen divided by the scale factor for a root
    /// screen-space canvas, its RectTransform's size otherwise.
    glm::vec2 size() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Handle<Camera> worldCamera_;
    float planeDistance_ = 100.f;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    float scaleFactor_ = 1.f;
};

/// Sets a root canvas's scale factor from the screen size.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize,   // scaleFactor as set
        ScaleWithScreenSize, // from the reference resolution and the width/height match
    };

    CanvasScaler() = default;
    CanvasScaler(glm::vec2 referenceResolution, float matchWidthOrHeight);
    CanvasScaler(const CanvasScaler& other) = default;

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode) {
        mode_ = mode;
        Transform::BumpRevision();
    }
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    /// Both sides must be positive; anything else is a logged error and keeps the old value.
    void SetReferenceResolution(glm::vec2 resolution);
    /// 0 matches the width, 1 the height; clamped to 0..1.
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    /// The factor used in ConstantPixelSize mode; must be positive.
    float constantScaleFactor() const { return constantScale_; }
    void SetConstantScaleFactor(float factor);

    /// The scale factor for a screen of this size: in ScaleWithScreenSize mode
    /// 2^lerp(log2(width / referenceWidth), log2(height / referenceHeight), match).
    float ComputeScaleFactor(glm::vec2 screen) const;

private:
    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{800.f, 600.f};
    float match_ = 0.f;
    float constantScale_ = 1.f;
};

/// Fades and locks a subtree: its alpha multiplies the drawn alpha of every graphic below it,
/// interactable=false makes the buttons below unusable, blocksRaycasts=false lets the pointer pass.
class CanvasGroup final : public Component {
public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup& other) = default;

    float alpha() const { return alpha_; }
    /// Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool v) {
        blocksRaycasts_ = v;
        Transform::BumpRevision();
    }
    /// Groups above this one have no effect below it.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool v) {
        ignoreParentGroups_ = v;
        Transform::BumpRevision();
    }

private:
    float alpha_ = 1.f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

/// Optional on a canvas: every screen-space canvas takes pointer events; a disabled raycaster on the
/// canvas's object turns that off while the canvas still draws.
class GraphicRaycaster final : public Component {
public:
    GraphicRaycaster() = default;
    GraphicRaycaster(const GraphicRaycaster& other) = default;
};

} // namespace engine
