#pragma once
// Internal to the interface code: how rectangles are placed in their parents, how root canvases
// are fitted to the screen, and what the canvas groups above an element add up to.
#include <optional>

#include <glm/vec2.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// The rectangle a parent offers to its children (size and pivot); a parent without a rectangle
/// offers a point at its origin.
struct ParentFrame {
    glm::vec2 size{0.f};
    glm::vec2 pivot{0.5f};
};

/// What the canvas groups at and above an element add up to.
struct GroupState {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

struct UILayout {
    static glm::vec2 ScreenSize();
    /// The root screen-space canvas on this object (its transform is fitted to the screen), or null.
    static Canvas* DrivingCanvas(const GameObject& go);
    static ParentFrame FrameOf(const Transform* t);
    static glm::vec2 SizeOf(const RectTransform& rt, const ParentFrame& parent);
    /// Fits a root screen-space canvas to the screen; the canvas's size in its own units.
    static glm::vec2 Drive(Canvas& canvas);
    /// Brings one rectangle and its Transform into agreement (a foreign move of the Transform wins).
    static void Sync(const RectTransform& rt, const ParentFrame& parent);
    /// Sync of a rectangle whose object has no driving canvas.
    static void Place(const RectTransform& rt, const ParentFrame& parent);
    /// Syncs every rectangle from the top of t's hierarchy down to t.
    static void SyncChain(const Transform& t);
    /// Syncs a subtree, parents before children: what changed since the last pass and what its
    /// change moves (inactive objects wait until they are shown).
    static void SyncTree(GameObject& go, const ParentFrame& parent);
    /// A screen point in rt's own space, without syncing first.
    static std::optional<glm::vec2> LocalPoint(const RectTransform& rt, glm::vec2 screen);
    static GroupState GroupsAt(const Transform& t);
    /// Whether every canvas at or above t is enabled.
    static bool CanvasesEnabled(const Transform& t);

private:
    // The layout pass's own writes of positions mark nothing for a further pass.
    struct LayingOut {
        bool was;
        LayingOut();
        ~LayingOut();
    };
    static void SyncChainInner(const Transform& t);
    static void SyncMarked(GameObject& go, const ParentFrame& parent, bool all, bool top);
};

} // namespace engine
