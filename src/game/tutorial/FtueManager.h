#pragma once
// The first-move tutorial of a tutorial level: while it guides, only the first filled tray slot's
// holder can be picked up, the blocked cells (the board's corners) hold bare occupants and are
// dimmed, and a hand loops from that slot to the arrow over the board's centre. A holder standing
// on the centre cell (1, 1) ends it: everything is restored and the level goes on normally.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Render.h"

namespace Main::Scripts::Grid {
class FGrid;
class FTile;
class FTileVisualManager;
class PlaceableDragObject;
} // namespace Main::Scripts::Grid
namespace Main::Scripts::Input {
class DragInput;
}
namespace Main::Scripts::RingHolders {
class RingHolder;
}

namespace Main::Scripts::Ftue {

class FtueManager : public engine::Component {
public:
    enum class State { Waiting, Guiding, Done };

    FtueManager() = default;
    /// A copy takes the authored pictures and colours; it runs its own tutorial.
    FtueManager(const FtueManager& other);

    /// One picture per blocked cell, in block order.
    std::vector<engine::Handle<engine::MeshRenderer>> sprites;
    /// Pictures dimmed while the tutorial runs.
    std::vector<engine::Handle<engine::MeshRenderer>> dragSprites;
    engine::Handle<engine::GameObject> ftueArrow;
    engine::Handle<engine::RectTransform> ftueHand;
    engine::Handle<engine::Image> ftueHandImage;
    std::string ftueHandClick = "ftue_hand_click";
    std::string ftueHandIdle = "ftue_hand_idle";
    glm::vec4 darkColor{0.45f, 0.45f, 0.5f, 1.f};
    glm::vec4 normalColor{1.f};
    /// Moves the pictures of sprites over their cells and the arrow over the centre when guiding starts.
    bool placeOverCells = false;

    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<Grid::FTileVisualManager> _fTileVisualManager;
    engine::Handle<Input::DragInput> _dragInput;

    /// The cell of blocked entry i: (0, 2), (0, 0), (2, 0), (2, 2), then (0, 0).
    static glm::ivec2 BlockedCell(int index);
    /// The target cell.
    static constexpr glm::ivec2 kCentre{1, 1};

    State state() const { return _state; }
    /// The cells blocked now (empty unless guiding).
    const std::vector<glm::ivec2>& blocked() const { return _blocked; }

    /// A tutorial for a 3 × 3 board in the game's look: dark marks over the four corners, an arrow
    /// over the centre, the hand on its own interface canvas, and a tap ripple controller when the
    /// scene has none. Call it while building the level scene (the container fills it in).
    static FtueManager& CreateDefault();

    /// "tutorial_started" and "tutorial_completed", as they are handed on.
    static inline engine::EngineLocal<engine::Event<const std::string&>> TutorialStep;

    /// The guide's words: over the target cell while guiding, beside a closed end of a holder on
    /// the board while guiding, and, once the first move is made, what makes rings go.
    static constexpr const char* kDragCaption = "Drag it here";
    static constexpr const char* kCapCaption = "A cap closes this end";
    static constexpr const char* kBlastCaption = "Six of one colour blast!";
    /// How long the last caption stays after the first move.
    static constexpr float kBlastCaptionSeconds = 4.f;
    /// The caption chips (made by CreateDefault; a guide without them shows no words).
    engine::Handle<engine::RectTransform> dragCaption, capCaption, blastCaption;

protected:
    void OnInject(engine::Container& container) override;
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void PlaceCaptions();
    /// The ring holders of the loaded scenes, in the order a search finds them.
    const std::vector<engine::Handle<RingHolders::RingHolder>>& HoldersInScene();
    engine::Routine TutorialSequence();
    engine::Routine HandLoop();
    engine::Routine ArrowBob(engine::Handle<engine::RectTransform> picture);
    bool CentreTaken() const;
    /// The first tray slot holding a holder (-1 when the tray is empty).
    int GuidedSlot() const;
    /// Only the guided slot's holder can be picked up (all of them when restore is true).
    void ApplyPickRestriction(bool restore);
    void SetHandVisible(bool visible);
    void PlaceOverCells();
    void Restore();
    static void Report(const std::string& step);

    State _state = State::Waiting;
    std::vector<glm::ivec2> _blocked;
    std::vector<engine::Handle<engine::GameObject>> _blockers;
    engine::RoutineHandle _handLoop;
    engine::RoutineHandle _arrowBob;
    /// The default guide's arrow picture, which bobs while guiding.
    engine::Handle<engine::RectTransform> _arrowPicture;
    float _sinceDone = 0.f;
    std::vector<engine::Handle<RingHolders::RingHolder>> _holders;
    uint64_t _holdersRevision = 0;
    bool _holdersFound = false;
};

} // namespace Main::Scripts::Ftue
