#include "game/tutorial/FtueManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BezierManager.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/PlaceableDragObject.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderTips.h"
#include "game/feedback/BillboardUI.h"
#include "game/feedback/TapFeedback.h"
#include "game/progress/ViewSettings.h"

namespace Main::Scripts::Ftue {

namespace {
constexpr float kPressPause = 0.5f; // the hand rests pressed on the slot
constexpr float kIdlePause = 1.f;   // and open over the arrow
constexpr float kMoveTime = 1.f;
// The arrow's panel: 64 × 80 units at 1/100 of a world unit each, bobbing 18 units.
constexpr float kArrowWidth = 64.f;
constexpr float kArrowWorldPerUnit = 0.01f;
constexpr float kArrowBob = 18.f;
constexpr float kArrowBobPeriod = 0.9f;

constexpr glm::vec4 kCaptionChip{0.10f, 0.12f, 0.22f, 0.94f};
constexpr glm::vec4 kCaptionText{1.f, 1.f, 1.f, 1.f};

// Projects a world point to the screen and drops its depth, so the hand stays in the plane of its
// canvas. Without a main camera the result is the screen origin.
glm::vec3 ScreenPoint(const glm::vec3& world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return glm::vec3(0.f);
    glm::vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y, 0.f};
}
} // namespace

// Run state stays behind: the copy begins in Waiting with no blockers and no routine handles, so
// it cannot stop the source's routines or destroy its blockers.
FtueManager::FtueManager(const FtueManager& other)
    : engine::Component(other), sprites(other.sprites), dragSprites(other.dragSprites), ftueArrow(other.ftueArrow),
      ftueHand(other.ftueHand), ftueHandImage(other.ftueHandImage), ftueHandClick(other.ftueHandClick),
      ftueHandIdle(other.ftueHandIdle), darkColor(other.darkColor), normalColor(other.normalColor),
      placeOverCells(other.placeOverCells) {}

// The index pairs a cell with the entry of sprites at the same position. Setup, PlaceOverCells and
// Restore all map through here, which keeps them on the same cells. The length of sprites decides
// how many cells are blocked: four entries cover the corners, and none block nothing.
glm::ivec2 FtueManager::BlockedCell(int index) {
    switch (index) {
    case 0: return {0, 2};
    case 1: return {0, 0};
    case 2: return {2, 0};
    case 3: return {2, 2};
    default: return {0, 0};
    }
}

void FtueManager::OnInject(engine::Container& container) {
    _fGrid = container.Resolve<Grid::FGrid>("FtueManager");
    _fTileVisualManager = container.Resolve<Grid::FTileVisualManager>("FtueManager");
    _dragInput = container.Resolve<Input::DragInput>("FtueManager");
}

void FtueManager::Start() {
    // made after the scene was filled in (not through the container): find the board's parts
    if (!_fGrid) _fGrid = engine::Handle<Grid::FGrid>(engine::FindObjectOfType<Grid::FGrid>());
    if (!_fTileVisualManager)
        _fTileVisualManager =
            engine::Handle<Grid::FTileVisualManager>(engine::FindObjectOfType<Grid::FTileVisualManager>());
    if (!_dragInput) _dragInput = engine::Handle<Input::DragInput>(engine::FindObjectOfType<Input::DragInput>());
    // the level starts with its scene (the interface root starts it when created)
    StartRoutine(TutorialSequence());
}

void FtueManager::OnDestroy() {
    // leaving the scene mid-tutorial must not leave bare occupants behind on shared cells
    if (_state == State::Guiding) Restore();
}

void FtueManager::Report(const std::string& step) {
    engine::Log::Info("Tutorial: " + step);
    CV::Velk::Analytics::AnalyticsManager::LogRandomSkinUnlockEvent(step, 0);
    TutorialStep->Invoke(step);
}

// Any occupant counts, not just a ring holder. A missing grid or cell reads as not taken, which
// keeps the sequence waiting.
bool FtueManager::CentreTaken() const {
    Grid::FGrid* grid = _fGrid.get();
    Grid::FTile* centre = grid ? grid->GetFTile(kCentre.x, kCentre.y) : nullptr;
    return centre && !centre->IsEmpty();
}

int FtueManager::GuidedSlot() const {
    Input::DragInput* input = _dragInput.get();
    if (!input) return -1;
    const auto& slots = input->DragSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (RingHolders::DragSlot* s = slots[i].get(); s && !s->IsEmpty && s->PlacedDragObj())
            return static_cast<int>(i);
    return -1;
}

// Works by switching the pick colliders of the holders in filled slots. With slots 1 and 2 filled,
// the guided slot is 1, so its collider is on and that of slot 2 is off; restore turns both on.
// Empty slots have no collider to switch, which is why a slot filled later needs another call.
void FtueManager::ApplyPickRestriction(bool restore) {
    Input::DragInput* input = _dragInput.get();
    if (!input) return;
    const int guided = GuidedSlot();
    const auto& slots = input->DragSlots();
    for (size_t i = 0; i < slots.size(); ++i) {
        RingHolders::DragSlot* s = slots[i].get();
        if (!s || s->IsEmpty) continue;
        auto* holder = dynamic_cast<RingHolders::RingHolder*>(s->PlacedDragObj());
        engine::Collider* pick = holder ? holder->Collider() : nullptr;
        if (pick) pick->SetEnabled(restore || static_cast<int>(i) == guided);
    }
}

void FtueManager::SetHandVisible(bool visible) {
    if (engine::RectTransform* hand = ftueHand.get()) hand->gameObject().SetActive(visible);
    if (engine::GameObject* arrow = ftueArrow.get()) arrow->SetActive(visible);
}

engine::Routine FtueManager::TutorialSequence() {
    Report("tutorial_started");
    // the board and the tray's first fill
    engine::WaitUntil ready{[this] { return _fGrid && _fGrid->Initialized() && GuidedSlot() >= 0; }};
    // Once this wait ends, the grid and the input are known to be present and GuidedSlot gives a
    // valid index. The setup below dereferences and indexes without checking again, so it must not
    // move above it.
    co_await ready;

    // Set before the first change to the board, so a destroy during the later waits still runs
    // Restore.
    _state = State::Guiding;
    if (placeOverCells) PlaceOverCells();
    SetHandVisible(true);
    if (engine::RectTransform* hand = ftueHand.get()) {
        const auto& slots = _dragInput->DragSlots();
        // HandLoop starts its first leg from wherever the hand is, so the hand has to stand on the
        // slot before that routine starts.
        hand->transform().SetPosition(ScreenPoint(slots[static_cast<size_t>(GuidedSlot())]->Pos()));
    }
    _handLoop = StartRoutine(HandLoop());
    if (_arrowPicture) _arrowBob = StartRoutine(ArrowBob(_arrowPicture));
    ApplyPickRestriction(false);
    for (auto& p : dragSprites)
        if (engine::MeshRenderer* r = p.get()) r->color = darkColor;
    for (size_t i = 0; i < sprites.size(); ++i) {
        glm::ivec2 at = BlockedCell(static_cast<int>(i));
        Grid::FTile* cell = _fGrid->GetFTile(at.x, at.y);
        if (!cell) continue;
        // A cell that is already occupied gets no blocker of ours, but it is still dimmed and
        // listed as blocked.
        if (cell->IsEmpty()) {
            auto& blocker = engine::GameObject::Create("FtueBlocker", &transform());
            auto& occupant = blocker.AddComponent<Grid::PlaceableDragObject>();
            cell->SetPlacedObject(occupant);
            _blockers.emplace_back(&blocker);
        }
        if (Grid::FTileVisualManager* visuals = _fTileVisualManager.get())
            if (Grid::FTileVisual* picture = visuals->GetVisual(cell)) picture->SetColor(darkColor);
        _blocked.push_back(at);
    }

    // a holder dropped elsewhere leaves the next filled slot to be guided, so the tutorial never
    // runs out of holders to place
    while (!CentreTaken()) {
        ApplyPickRestriction(false);
        engine::NextFrame frame;
        co_await frame;
    }
    // Restoring first means listeners to the completed step find the state Done and the blockers
    // gone.
    Restore();
    Report("tutorial_completed");
}

// Fits marks and arrow to the grid's cell size. At size 2 a mark is scaled to 1 × 0.02 × 1 and the
// arrow stands 0.9 above the centre; the marks' lift of 0.03 stays the same at any size. It needs
// an initialized grid, so it is called after the sequence's first wait.
void FtueManager::PlaceOverCells() {
    const float size = _fGrid->size();
    for (size_t i = 0; i < sprites.size(); ++i) {
        glm::ivec2 at = BlockedCell(static_cast<int>(i));
        Grid::FTile* cell = _fGrid->GetFTile(at.x, at.y);
        engine::MeshRenderer* mark = sprites[i].get();
        if (!cell || !mark) continue;
        mark->transform().SetPosition(cell->WorldPos() + glm::vec3(0.f, 0.03f, 0.f));
        mark->transform().SetLocalScale({0.5f * size, 0.02f, 0.5f * size});
    }
    Grid::FTile* centre = _fGrid->GetFTile(kCentre.x, kCentre.y);
    if (engine::GameObject* arrow = ftueArrow.get(); arrow && centre)
        arrow->transform().SetPosition(centre->WorldPos() + glm::vec3(0.f, 0.45f * size, 0.f));
}

// Undoes the setup of TutorialSequence. It also runs from OnDestroy, when other scene objects may
// already be gone, hence the check on each handle. The routines stop first, so neither moves its
// picture again after the hand and arrow are hidden.
void FtueManager::Restore() {
    if (_handLoop) StopRoutine(_handLoop);
    _handLoop = {};
    if (_arrowBob) StopRoutine(_arrowBob);
    _arrowBob = {};
    if (engine::RectTransform* hand = ftueHand.get()) engine::Tweens::Kill(hand->transform());
    SetHandVisible(false);
    for (size_t i = 0; i < sprites.size(); ++i) {
        glm::ivec2 at = BlockedCell(static_cast<int>(i));
        Grid::FTile* cell = _fGrid ? _fGrid->GetFTile(at.x, at.y) : nullptr;
        if (cell) {
            if (Grid::FTileVisualManager* visuals = _fTileVisualManager.get())
                if (Grid::FTileVisual* picture = visuals->GetVisual(cell)) picture->EndHover();
            // only our own blockers leave; a holder that stood there before stays
            if (cell->PlacedObject && !cell->PlacedRingHolder()) cell->SetPlacedObjectNull();
        }
        if (engine::MeshRenderer* picture = sprites[i].get()) picture->gameObject().SetActive(false);
    }
    // Destroyed only after the loop above has released the cells, so that those cells do not keep
    // pointing at destroyed objects.
    for (auto& b : _blockers)
        engine::Destroy(b);
    _blockers.clear();
    _blocked.clear();
    ApplyPickRestriction(true);
    for (auto& p : dragSprites)
        if (engine::MeshRenderer* r = p.get()) r->color = normalColor;
    _state = State::Done;
}

// The hand moves frame by frame rather than by tweens: it loops for as long as the tutorial waits,
// and a tween that never ends would read as a board that never comes to rest.
engine::Routine FtueManager::HandLoop() {
    while (!CentreTaken()) {
        engine::RectTransform* hand = ftueHand.get();
        engine::GameObject* arrow = ftueArrow.get();
        if (!hand || !arrow || !_dragInput) co_return;
        const int slot = GuidedSlot();
        if (slot < 0) {
            engine::NextFrame frame;
            co_await frame;
            continue;
        }
        const glm::vec3 from = ScreenPoint(_dragInput->DragSlots()[static_cast<size_t>(slot)]->Pos());
        if (engine::Image* image = ftueHandImage.get()) image->SetSprite(ftueHandClick);
        // the hand's press on the slot shows as a tap
        if (auto* ripples = engine::FindObjectOfType<CV::Velk::UI::TapFeedback::TapFeedbackController>())
            ripples->PlayParticle(hand->transform().position());
        engine::WaitForSeconds pressed{kPressPause};
        co_await pressed;
        for (int leg = 0; leg < 2; ++leg) {
            hand = ftueHand.get();
            arrow = ftueArrow.get();
            if (!hand || !arrow) co_return;
            const glm::vec3 start = hand->transform().position();
            const glm::vec3 end = leg == 0 ? ScreenPoint(arrow->transform().position()) : from;
            for (float elapsed = 0.f; elapsed < kMoveTime;) {
                engine::NextFrame frame;
                co_await frame;
                hand = ftueHand.get();
                if (!hand) co_return;
                elapsed += engine::Time::deltaTime();
                // with reduced motion the hand waits and then stands at the other end at once
                const float u = shell::ViewSettings::ReduceMotion() ? (elapsed >= kMoveTime ? 1.f : 0.f)
                                                                    : std::min(elapsed / kMoveTime, 1.f);
                hand->transform().SetPosition(glm::mix(start, end, engine::Evaluate(engine::Ease::OutQuad, u)));
            }
            if (leg == 1) break;
            if (engine::Image* image = ftueHandImage.get()) image->SetSprite(ftueHandIdle);
            engine::WaitForSeconds open{kIdlePause};
            co_await open;
        }
    }
}

engine::Routine FtueManager::ArrowBob(engine::Handle<engine::RectTransform> picture) {
    // the arrow nods toward its cell, in game time
    for (float t = 0.f;; t += engine::Time::deltaTime()) {
        engine::RectTransform* rect = picture.get();
        if (!rect) co_return;
        const float bob = shell::ViewSettings::ReduceMotion()
                              ? 0.f
                              : kArrowBob * 0.5f * (1.f - std::cos(t * 2.f * 3.14159265f / kArrowBobPeriod));
        rect->SetAnchoredPosition({0.f, bob});
        engine::NextFrame frame;
        co_await frame;
    }
}

void FtueManager::LateUpdate() {
    // the hand steps aside while a holder is carried: the player is doing what it shows
    if (engine::Image* hand = ftueHandImage.get()) {
        glm::vec4 c = hand->color();
        const bool carrying = _dragInput && _dragInput->IsDragging();
        c.w = carrying ? 0.f : 1.f;
        hand->SetColor(c);
    }
    if (_state == State::Done) _sinceDone += engine::Time::deltaTime();
    PlaceCaptions();
}

const std::vector<engine::Handle<RingHolders::RingHolder>>& FtueManager::HoldersInScene() {
    // The holders a search of the scene finds, in its order, kept while the hierarchy holds (no
    // holder made, destroyed, moved to another parent, shown or hidden): the caption asks every frame.
    const uint64_t hierarchy = engine::Transform::HierarchyRevision();
    if (!_holdersFound || hierarchy != _holdersRevision) {
        _holders.clear();
        for (RingHolders::RingHolder* holder : engine::FindObjectsOfType<RingHolders::RingHolder>())
            _holders.emplace_back(holder);
        _holdersRevision = hierarchy;
        _holdersFound = true;
    }
    return _holders;
}

void FtueManager::PlaceCaptions() {
    engine::Camera* cam = engine::Camera::main();
    const float screenWidth = cam ? static_cast<float>(cam->pixelWidth()) : 0.f;
    auto show = [screenWidth](engine::Handle<engine::RectTransform>& caption, bool on, glm::vec3 at) {
        engine::RectTransform* rect = caption.get();
        if (!rect) return;
        rect->gameObject().SetActive(on);
        if (!on) return;
        // whole on the screen, with a little margin
        engine::Canvas* canvas = rect->gameObject().GetComponentInParent<engine::Canvas>();
        const float scale = canvas ? canvas->rootCanvas().scaleFactor() : 1.f;
        const float half = rect->sizeDelta().x * 0.5f * scale + 8.f * scale;
        if (screenWidth > 2.f * half) at.x = std::clamp(at.x, half, screenWidth - half);
        rect->transform().SetPosition(at);
    };
    const bool guiding = _state == State::Guiding;
    // over the arrow that marks the target cell
    glm::vec3 over(0.f);
    if (engine::GameObject* arrow = ftueArrow.get(); arrow && guiding && _fGrid)
        if (Grid::FTile* target = _fGrid->GetFTile(kCentre.x, kCentre.y)) // on the target's near edge
            over = ScreenPoint(target->WorldPos() - glm::vec3(0.f, 0.f, 0.5f * _fGrid->size()));
    show(dragCaption, guiding, over);
    // beside the first closed end of a holder standing on the board
    glm::vec3 cap(0.f);
    bool capShown = false;
    if (guiding)
        for (const engine::Handle<RingHolders::RingHolder>& handle : HoldersInScene()) {
            const RingHolders::RingHolder* holder = handle.get();
            if (!holder || !holder->IsPlaced()) continue;
            const RingHolders::RingHolderTips& tips = holder->Tips();
            if (!tips.StartClose() && !tips.EndClose()) continue;
            const float t = tips.StartClose() ? 0.f : 1.f;
            // just below the holder's cell, under its capped end
            cap = ScreenPoint(holder->transform().position() +
                              RingHolders::BezierManager::GetLocalBezierPosition(t) * glm::vec3(1.f, 0.f, 0.f) +
                              glm::vec3(0.f, 0.f, -0.56f));
            capShown = true;
            break;
        }
    show(capCaption, capShown, cap);
    // the two words never cover each other: the drag caption steps aside
    engine::RectTransform* d = dragCaption.get();
    engine::RectTransform* c = capCaption.get();
    if (d && c && guiding && capShown) {
        engine::Canvas* canvas = d->gameObject().GetComponentInParent<engine::Canvas>();
        const float k = canvas ? canvas->rootCanvas().scaleFactor() : 1.f;
        const glm::vec3 dp = d->transform().position(), cp = c->transform().position();
        const glm::vec2 dh = d->sizeDelta() * 0.5f * k, ch = c->sizeDelta() * 0.5f * k;
        const float gap = 8.f * k;
        if (std::abs(dp.x - cp.x) < dh.x + ch.x + gap && std::abs(dp.y - cp.y) < dh.y + ch.y + gap) {
            const float x = dp.x <= cp.x ? cp.x - ch.x - gap - dh.x : cp.x + ch.x + gap + dh.x;
            d->transform().SetPosition(
                {std::clamp(x, dh.x + gap, std::max(dh.x + gap, screenWidth - dh.x - gap)), dp.y, dp.z});
        }
    }
    // what the first move leads to, under the money row for a few seconds
    const glm::vec3 top = cam ? glm::vec3(cam->pixelWidth() * 0.5f, cam->pixelHeight() * 0.78f, 0.f) : glm::vec3(0.f);
    show(blastCaption, _state == State::Done && _sinceDone < kBlastCaptionSeconds, top);
}

FtueManager& FtueManager::CreateDefault() {
    auto& root = engine::GameObject::Create("Ftue");
    root.SetActive(false); // filled in before its creation hook
    auto& manager = root.AddComponent<FtueManager>();
    manager.placeOverCells = true;
    for (int i = 0; i < 4; ++i) {
        auto& mark = engine::GameObject::Create("BlockedMark " + std::to_string(i), &root.transform());
        mark.transform().SetLocalScale({0.5f, 0.02f, 0.5f});
        auto& r =
            mark.AddComponent<engine::MeshRenderer>(engine::MeshRef::Cylinder(), glm::vec4(0.3f, 0.3f, 0.36f, 1.f));
        manager.sprites.emplace_back(&r);
    }
    // the arrow: a picture on a small world-space panel that faces the camera, its tip at the
    // arrow's position, bobbing toward the cell
    auto& arrow = engine::UI::CreateElement("FtueArrow", &root.transform());
    arrow.AddComponent<engine::Canvas>(engine::RenderMode::WorldSpace);
    auto& arrowRect = engine::RectTransform::Of(arrow);
    arrowRect.SetSizeDelta({kArrowWidth, kArrowWidth * 1.25f});
    arrowRect.SetPivot({0.5f, 0.f});
    arrow.transform().SetLocalScale(glm::vec3(kArrowWorldPerUnit));
    auto& arrowPicture = engine::UI::CreateElement("Picture", &arrow.transform());
    auto& pictureRect = engine::RectTransform::Of(arrowPicture);
    pictureRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    pictureRect.SetSizeDelta({0.f, 0.f});
    arrowPicture.AddComponent<engine::Image>("ftue_arrow").SetRaycastTarget(false);
    manager._arrowPicture = engine::Handle<engine::RectTransform>(&pictureRect);
    arrow.AddComponent<CV::Velk::Utilities::BillboardUI>();
    manager.ftueArrow = engine::Handle<engine::GameObject>(&arrow);
    // Over the board, under every panel (the in-game panel's top bar and result screens sort at
    // 10, the settings above them): the hand and the words never draw over a panel.
    auto& canvasGo = engine::UI::CreateElement("FtueCanvas", &root.transform());
    canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, 9);
    canvasGo.AddComponent<engine::CanvasScaler>(glm::vec2(540.f, 960.f), 1.f);
    auto caption = [&canvasGo](const char* name, const char* words, glm::vec2 size) {
        auto& chip = engine::UI::CreateElement(name, &canvasGo.transform());
        auto& rect = engine::RectTransform::Of(chip);
        rect.SetAnchors({0.f, 0.f}, {0.f, 0.f});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetSizeDelta(size);
        auto& back = chip.AddComponent<engine::Image>();
        back.SetColor(kCaptionChip);
        back.SetCornerRadius(size.y * 0.5f);
        back.SetRaycastTarget(false);
        auto& label = engine::UI::CreateElement("Label", &chip.transform());
        auto& labelRect = engine::RectTransform::Of(label);
        labelRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
        labelRect.SetSizeDelta({0.f, 0.f});
        auto& text = label.AddComponent<engine::Text>(words);
        text.SetFontSize(24);
        text.SetBold(true);
        text.SetColor(kCaptionText);
        text.SetAlignment(engine::Text::Anchor::MiddleCenter);
        text.SetRaycastTarget(false);
        chip.SetActive(false);
        return engine::Handle<engine::RectTransform>(&rect);
    };
    auto& handGo = engine::UI::CreateElement("FtueHand", &canvasGo.transform());
    auto& handRect = engine::RectTransform::Of(handGo);
    handRect.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    handRect.SetPivot({0.3f, 0.9f}); // the fingertip is at the hand's position
    handRect.SetSizeDelta({96.f, 120.f});
    auto& handImage = handGo.AddComponent<engine::Image>(manager.ftueHandIdle);
    handImage.SetRaycastTarget(false);
    manager.ftueHand = engine::Handle<engine::RectTransform>(&handRect);
    manager.ftueHandImage = engine::Handle<engine::Image>(&handImage);
    // the words draw over the hand
    manager.dragCaption = caption("DragCaption", kDragCaption, {210.f, 50.f});
    manager.capCaption = caption("CapCaption", kCapCaption, {186.f, 76.f});
    manager.blastCaption = caption("BlastCaption", kBlastCaption, {340.f, 56.f});
    if (!engine::FindObjectOfType<CV::Velk::UI::TapFeedback::TapFeedbackController>())
        CV::Velk::UI::TapFeedback::TapFeedbackController::CreateDefault();
    root.SetActive(true);
    return manager;
}

} // namespace Main::Scripts::Ftue
