#include "game/level/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Hash.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/FTileVisual.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/LevelResume.h"
#include "game/board/LevelRingHolder.h"
#include "game/board/MatchManager.h"
#include "game/board/ProgressBarJuice.h"
#include "game/board/RingHolder.h"
#include "game/board/RingHolderGenerator.h"
#include "game/board/TapInput.h"
#include "game/feedback/AudioManager.h"
#include "game/feedback/HapticManager.h"
#include "game/framework/ManualParticlePooler.h"
#include "game/framework/ParticlePooler.h"
#include "game/level/MainInstaller.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/UIManager.h"

namespace Main::Scripts::Board {

namespace {
// The interface is laid out for a portrait phone and scaled to the real screen.
constexpr glm::vec2 kReferenceResolution{540.f, 960.f};

struct Bounds {
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{std::numeric_limits<float>::lowest()};
    void Add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// Templates live outside the scenes; one set serves every level scene of an engine.
const BoardTemplateSet& Templates(const BoardLook& look) {
    static engine::EngineLocal<BoardTemplateSet> templates;
    BoardTemplateSet& set = templates.get();
    if (!set.holder || !set.tileVisual) set = BoardTemplates::CreateAll(look);
    return set;
}

// Bands of the portrait screen (viewport heights, 0 at the bottom) the level is laid out in, the
// same on every level: the board between the money row and the tray, the tray's row, and under it
// the power-up bar.
constexpr float kBoardBandTop = 0.835f;
constexpr float kBoardBandBottom = 0.36f;
constexpr float kBoardBandWidth = 0.92f;
constexpr float kTrayRowHeight = 0.225f;
// A tray holder's plate takes this share of the screen's width (about 78 points on a phone),
// however wide the board is; the plate is 0.86 of a cell.
constexpr float kTrayPlateShare = 0.2f;
constexpr float kPlateWidth = 0.86f;

// The camera looks down, tilted back toward the tray (the far side of the board is the top of the
// screen), from as far as the board needs to fill its band, and is moved until the board's middle
// sits in the band's middle.
engine::Camera& MakeCamera(const Bounds& board, const LevelSceneSettings& s) {
    auto& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    auto& cam = go.AddComponent<engine::Camera>();
    cam.fieldOfView = s.cameraFieldOfView;
    cam.backgroundColor = s.panelLook.background;
    cam.backgroundColorBottom = s.panelLook.backgroundBottom;
    const float tilt = glm::radians(s.cameraTiltDegrees);
    const glm::vec3 back(0.f, std::cos(tilt), -std::sin(tilt));
    const float tanHalf = std::tan(glm::radians(s.cameraFieldOfView * 0.5f));
    const glm::vec3 centre = (board.min + board.max) * 0.5f;
    const glm::vec3 corners[4] = {{board.min.x, 0.f, board.min.z},
                                  {board.max.x, 0.f, board.min.z},
                                  {board.min.x, 0.f, board.max.z},
                                  {board.max.x, 0.f, board.max.z}};
    float distance = std::max(board.max.z - board.min.z, board.max.x - board.min.x) / tanHalf + 1.f;
    float shift = 0.f;
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 at = centre + glm::vec3(0.f, 0.f, shift) + back * distance;
        go.transform().SetPosition(at);
        go.transform().LookAt(at - back);
        glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (const glm::vec3& c : corners) {
            const glm::vec3 v = cam.WorldToViewportPoint(c);
            lo = glm::min(lo, glm::vec2(v));
            hi = glm::max(hi, glm::vec2(v));
        }
        const float fill = std::max((hi.y - lo.y) / (kBoardBandTop - kBoardBandBottom), (hi.x - lo.x) / kBoardBandWidth);
        distance *= std::clamp(fill, 0.5f, 2.f);
        shift += ((hi.y + lo.y) * 0.5f - (kBoardBandTop + kBoardBandBottom) * 0.5f) * 2.f * distance * tanHalf;
    }
    return cam;
}

// Where a viewport point's ray meets the board's plane.
glm::vec3 OnBoardPlane(const engine::Camera& cam, glm::vec2 viewport) {
    const engine::Ray ray = cam.ViewportPointToRay({viewport.x, viewport.y, 0.f});
    const float t = std::abs(ray.direction.y) > 1e-6f ? -ray.origin.y / ray.direction.y : 0.f;
    return ray.origin + ray.direction * t;
}

engine::Text& MakeText(const std::string& name, engine::Transform& parent, glm::vec2 anchor, glm::vec2 position,
                       engine::Text::Anchor alignment) {
    auto& go = engine::UI::CreateElement(name, &parent);
    auto& rect = engine::RectTransform::Of(go);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(anchor);
    rect.SetSizeDelta({120.f, 40.f});
    rect.SetAnchoredPosition(position);
    auto& text = go.AddComponent<engine::Text>();
    text.SetFontSize(26);
    text.SetAlignment(alignment);
    text.SetColor({1.f, 1.f, 1.f, 1.f});
    text.SetRaycastTarget(false);
    return text;
}

UI::LevelProgressBar& MakeProgressBar(const LevelSceneSettings& s) {
    auto& canvasGo = engine::UI::CreateElement("Canvas");
    canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay);
    canvasGo.AddComponent<engine::CanvasScaler>(kReferenceResolution, 1.f);

    auto& barGo = engine::UI::CreateElement("LevelBar", &canvasGo.transform());
    auto& barRect = engine::RectTransform::Of(barGo);
    barRect.SetAnchors({0.5f, 1.f}, {0.5f, 1.f});
    barRect.SetPivot({0.5f, 0.5f});
    barRect.SetSizeDelta({s.barWidth, s.barHeight});
    // Below the top bar's level label, with a little air between them.
    barRect.SetAnchoredPosition({0.f, -78.f});
    auto& back = barGo.AddComponent<engine::Image>("ProgressBack");
    back.SetColor({0.12f, 0.12f, 0.16f, 0.85f});
    // Rounded as the panels are; small enough that the square fill 3 units inside stays within it.
    back.SetCornerRadius(10.f);
    back.SetRaycastTarget(false);

    auto& fillGo = engine::UI::CreateElement("Fill", &barGo.transform());
    auto& fillRect = engine::RectTransform::Of(fillGo);
    fillRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    fillRect.SetSizeDelta({-6.f, -6.f});
    auto& fill = fillGo.AddComponent<engine::Image>("ProgressFill");
    fill.SetType(engine::Image::Type::Filled);
    fill.SetFillMethod(engine::Image::FillMethod::Horizontal);
    fill.SetFillAmount(0.f);
    // A deep green: the white counter over it keeps a contrast of about 5:1.
    fill.SetColor({0.10f, 0.50f, 0.22f, 1.f});
    fill.SetRaycastTarget(false);

    // The count's parent punches when a ring lands: it is a small box around the count itself, so
    // the count swells where it stands (a parent across the whole bar threw both numbers out
    // towards the screen's edges); the goal stands still at the other end.
    auto& textsGo = engine::UI::CreateElement("Texts", &barGo.transform());
    auto& textsRect = engine::RectTransform::Of(textsGo);
    textsRect.SetAnchors({0.f, 0.5f}, {0.f, 0.5f});
    textsRect.SetPivot({0.5f, 0.5f});
    textsRect.SetSizeDelta({80.f, 40.f});
    textsRect.SetAnchoredPosition({48.f, 0.f});
    auto& current =
        MakeText("CurrentAmount", textsGo.transform(), {0.5f, 0.5f}, {0.f, 0.f}, engine::Text::Anchor::MiddleCenter);
    current.SetBold(true);
    auto& goal =
        MakeText("AmountToBeat", barGo.transform(), {1.f, 0.5f}, {-10.f, 0.f}, engine::Text::Anchor::MiddleRight);
    goal.SetBold(true);

    auto& bar = barGo.AddComponent<UI::LevelProgressBar>();
    bar.fillImage = engine::Handle<engine::Image>(&fill);
    bar.currentAmountText = engine::Handle<engine::Text>(&current);
    bar.amountToBeatText = engine::Handle<engine::Text>(&goal);
    barGo.AddComponent<UI::ProgressBarJuice>();
    return bar;
}

// Where the tray's row of slots goes: at one height of the screen on every level, centred, with
// holders scaled up on boards so wide that they would otherwise be small.
struct TrayLayout {
    int slots = 1;
    glm::vec3 centre{0.f};
    float spacing = 1.f;
    float holderScale = 1.f;
};

Bounds BoardExtent(const LevelSceneInput& input) {
    Bounds board;
    const float half = input.board->Size * 0.5f;
    for (const auto& cell : input.board->FTiles)
        if (cell) {
            board.Add(cell->LocalPos - glm::vec3(half, 0.f, half));
            board.Add(cell->LocalPos + glm::vec3(half, 0.f, half));
        }
    if (input.board->FTiles.empty()) board.Add(glm::vec3(0.f));
    return board;
}

TrayLayout LayOutTray(const LevelSceneInput& input, const LevelSceneSettings& s, const engine::Camera* cam) {
    TrayLayout tray;
    tray.slots = std::max(1, input.traySlots);
    const Bounds board = BoardExtent(input);
    if (!cam) { // a scene without a camera: the row below the board's near edge
        tray.centre = {(board.min.x + board.max.x) * 0.5f, 0.f, board.min.z - s.trayGap};
        tray.spacing = s.slotSpacing;
        return tray;
    }
    tray.centre = OnBoardPlane(*cam, {0.5f, kTrayRowHeight});
    const float width =
        glm::length(OnBoardPlane(*cam, {1.f, kTrayRowHeight}) - OnBoardPlane(*cam, {0.f, kTrayRowHeight}));
    // as wide a share of the screen on every board: smaller than a cell on small boards (there the
    // cells are big), larger on wide ones
    tray.holderScale = std::clamp(kTrayPlateShare * width / kPlateWidth, 0.7f, 2.5f);
    tray.spacing = s.slotSpacing * tray.holderScale;
    if (tray.slots > 1) // the whole row stays on the screen
        tray.spacing = std::min(tray.spacing, (0.96f * width - kPlateWidth * tray.holderScale) /
                                                  static_cast<float>(tray.slots - 1));
    return tray;
}

} // namespace

void LevelScene::EnsurePersistentServices() {
    if (!feedback::AudioManager::Instance())
        feedback::AudioManager::CreateDefault().gameObject().DontDestroyOnLoad();
    if (!engine::FindObjectOfType<feedback::HapticManager>()) {
        auto& go = engine::GameObject::Create("HapticManager");
        go.AddComponent<feedback::HapticManager>();
        go.DontDestroyOnLoad();
    }
}

LevelSceneInput LevelSceneInput::FromContent(const Managers::LevelContent& content) {
    LevelSceneInput input;
    input.name = content.name;
    input.board = content.board;
    input.traySlots = content.traySlots;
    input.levelColors = content.levelColors;
    if (content.firstColorSets.size() > 0) input.firstColorSet = content.firstColorSets[0];
    if (content.firstColorSets.size() > 1) input.firstColorSet2 = content.firstColorSets[1];
    if (content.firstColorSets.size() > 2) input.firstColorSet3 = content.firstColorSets[2];
    input.parameters = Managers::LevelParameters::FromContent(content);
    input.preplaced = content.preplaced;
    input.powerUpUnlocks = content.powerUpUnlocks;
    input.tutorial = content.isTutorial;
    return input;
}

std::string LevelSceneInput::ContentFingerprint() const {
    // FNV-1a over a plain text of the content.
    std::string text = fmt::format("{}|{}|", name, traySlots);
    for (Utilities::MatchColor c : levelColors)
        text += fmt::format("{},", static_cast<int>(c));
    if (board) {
        text += fmt::format("|{}|{}|{}|", board->Size, board->XOffset, board->YOffset);
        for (const auto& cell : board->FTiles)
            if (cell)
                text += fmt::format("{},{},{},{},{};", cell->XIndex, cell->YIndex, cell->IsActive ? 1 : 0,
                                    cell->LocalPos.x, cell->LocalPos.z);
    }
    for (const Managers::PreplacedHolder& p : preplaced) {
        text += fmt::format("|{},{},{}:", p.cell.x, p.cell.y, static_cast<int>(p.tips));
        for (Utilities::MatchColor c : p.colors)
            text += fmt::format("{},", static_cast<int>(c));
    }
    return fmt::format("{:016x}", engine::Fnv1a::Of(text));
}

namespace LevelParts {

namespace G = Main::Scripts::Grid;
namespace RH = Main::Scripts::RingHolders;
namespace In = Main::Scripts::Input;

void Camera(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    parts.camera = engine::Handle<engine::Camera>(&MakeCamera(BoardExtent(input), s));
}

void Pools(const LevelSceneInput&, const LevelSceneSettings& s, LevelSceneParts& parts) {
    const BoardTemplateSet& t = parts.templates;
    BoardTemplates::CreateBezierManager();
    parts.ringPooler = engine::Handle<RingPooler>(&BoardTemplates::CreateRingPooler(t, s.ringsPerColor));
    parts.particlePooler = engine::Handle<ParticlePooler>(&BoardTemplates::CreateParticlePooler(t));
    parts.manualParticlePooler = engine::Handle<ManualParticlePooler>(&BoardTemplates::CreateManualParticlePooler(t));
}

void Board(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    auto& gridGo = engine::GameObject::Create("Board");
    auto& grid = gridGo.AddComponent<G::FGrid>(input.board);
    parts.grid = engine::Handle<G::FGrid>(&grid);
    BoardTemplates::CreateSurfaces(grid, s.look);
    auto& tilesGo = engine::GameObject::Create("FTile Level");
    auto& visuals = tilesGo.AddComponent<G::FTileVisualManager>();
    parts.tileVisuals = engine::Handle<G::FTileVisualManager>(&visuals);
    if (parts.templates.tileVisual) BoardTemplates::CreateTileVisuals(grid, visuals, *parts.templates.tileVisual);
}

void Tray(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    const TrayLayout tray = LayOutTray(input, s, parts.camera.get());
    auto& trayGo = engine::GameObject::Create("Tray");
    parts.slots.clear();
    const float half = static_cast<float>(tray.slots - 1) * 0.5f * tray.spacing;
    for (int i = 0; i < tray.slots; ++i) {
        auto& slotGo = engine::GameObject::Create(fmt::format("DragSlot {}", i), &trayGo.transform());
        slotGo.transform().SetPosition(tray.centre + glm::vec3(static_cast<float>(i) * tray.spacing - half, 0.f, 0.f));
        auto& slot = slotGo.AddComponent<RH::DragSlot>();
        slot.holderScale = tray.holderScale;
        parts.slots.emplace_back(&slot);
    }
}

void Inputs(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    const float threshold = s.placeThreshold.value_or(input.board->Size * 0.6f);
    auto& inputGo = engine::GameObject::Create("Input");
    auto& drag = inputGo.AddComponent<In::DragInput>();
    drag.placeThreshold = threshold;
    drag.dragSlots = parts.slots;
    drag.defaultLayer = BoardLayers::HolderMask();
    drag.dragLayer = BoardLayers::DragSurfaceMask();
    drag.gridLayer = BoardLayers::GridMask();
    parts.dragInput = engine::Handle<In::DragInput>(&drag);
    auto& tap = inputGo.AddComponent<In::TapInput>();
    tap.pickThreshold = threshold;
    tap.gridLayer = BoardLayers::GridMask();
    parts.tapInput = engine::Handle<In::TapInput>(&tap);
}

void Generator(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& generatorGo = engine::GameObject::Create("RingHolderGenerator");
    auto& generator = generatorGo.AddComponent<RH::RingHolderGenerator>();
    generator.ringHolderTemplate = parts.templates.holder;
    generator.levelColors = input.levelColors;
    generator.firstColorSet = input.firstColorSet;
    generator.firstColorSet2 = input.firstColorSet2;
    generator.firstColorSet3 = input.firstColorSet3;
    parts.generator = engine::Handle<RH::RingHolderGenerator>(&generator);
}

void ProgressBar(const LevelSceneInput&, const LevelSceneSettings& s, LevelSceneParts& parts) {
    parts.progressBar = engine::Handle<UI::LevelProgressBar>(&MakeProgressBar(s));
}

void Rules(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& matchGo = engine::GameObject::Create("MatchManager");
    parts.matchManager = engine::Handle<MatchManager>(&matchGo.AddComponent<MatchManager>());
    auto& levelGo = engine::GameObject::Create("Level");
    parts.level = engine::Handle<Managers::Level>(&levelGo.AddComponent<Managers::Level>(input.parameters));
}

void Interface(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts& parts) {
    parts.uiManager = engine::Handle<CV::Velk::UI::UIManager>(
        &engine::GameObject::Create("UIManager").AddComponent<CV::Velk::UI::UIManager>());
}

void Resume(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& resume = engine::GameObject::Create("LevelResume").AddComponent<LevelResume>();
    parts.resume = engine::Handle<LevelResume>(&resume);
    resume.level = shell::StoredKeys::CurrentLevel();
    resume.name = input.name;
    resume.content = input.ContentFingerprint();
    // The tutorial's guide leads a first move from the authored tray: its levels start afresh.
    resume.enabled = !input.tutorial && LevelResume::Enabled();
    LevelResume::pendingStart->reset();
    if (!resume.enabled) {
        // Switched off, or a tutorial level: a board saved before is not kept for later either.
        LevelResume::ClearSaved();
        return;
    }
    const G::FGridSo& layout = *input.board;
    const int32_t width = layout.XAmount(), height = layout.YAmount();
    std::vector<bool> active(static_cast<size_t>(std::max(0, width * height)), false);
    for (const auto& cell : layout.FTiles)
        if (cell && cell->XIndex < width && cell->YIndex < height)
            active[static_cast<size_t>(cell->YIndex * width + cell->XIndex)] = cell->IsActive;
    int32_t goal = 0;
    try {
        goal = input.parameters.MergeAmountToBeat();
    } catch (const std::exception&) {
        // a level without its row cannot be played; nothing is resumed
        return;
    }
    resume.resumed = LevelResume::Load(resume.level, resume.name, resume.content, width, height, active,
                                       static_cast<int32_t>(parts.slots.size()), goal,
                                       static_cast<int32_t>(input.preplaced.size()));
    if (!resume.resumed) return;
    if (RH::RingHolderGenerator* generator = parts.generator.get()) generator->fillsTrayAtStart = false;
    LevelResume::pendingStart = ResumedStart{resume.resumed->tryCount, resume.resumed->duration};
}

void Preplaced(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    // A resumed board already holds the designer's holders, wherever play has left them.
    if (const LevelResume* resume = parts.resume.get(); resume && resume->Resumed()) return;
    // The designer's holders: off the pick layer, so the player cannot carry them away.
    const BoardTemplateSet& t = parts.templates;
    G::FGrid* grid = parts.grid.get();
    if (!t.holder || !grid) return;
    for (const Managers::PreplacedHolder& p : input.preplaced) {
        const G::FTile* cell = nullptr;
        for (const auto& c : input.board->FTiles)
            if (c && c->XIndex == p.cell.x && c->YIndex == p.cell.y) cell = c.get();
        if (!cell) continue;
        auto& go = engine::GameObject::Instantiate(t.holder->gameObject());
        go.SetName(fmt::format("LevelRingHolder ({}, {})", p.cell.x, p.cell.y));
        go.SetLayer(0);
        go.transform().SetPosition(grid->transform().position() + cell->LocalPos);
        go.AddComponent<RH::LevelRingHolder>(p.colors, p.tips);
        parts.preplaced.emplace_back(&go);
    }
}

void Installer(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& installer = engine::GameObject::Create("MainInstaller").AddComponent<Installers::MainInstaller>();
    installer.bindings = static_cast<const Installers::MainBindings&>(parts);
    parts.installer = engine::Handle<Installers::MainInstaller>(&installer);
}

} // namespace LevelParts

LevelSceneParts LevelScene::Build(const Managers::LevelContent& content, const LevelSceneSettings& settings) {
    return Build(LevelSceneInput::FromContent(content), settings);
}

LevelSceneParts LevelScene::Build(const LevelSceneInput& input, const LevelSceneSettings& settings,
                                  const BoardTemplateSet* templates, std::span<const LevelPartBuilder> builders) {
    LevelSceneParts parts;
    parts.name = input.name;
    BoardLayers::RegisterLayers();
    parts.templates = templates ? *templates : Templates(settings.look);
    if (!input.board) {
        engine::Log::Error(fmt::format("Level '{}' has no board; the scene stays empty", input.name));
        return parts;
    }
    for (LevelPartBuilder build : builders)
        build(input, settings, parts);
    return parts;
}

engine::SceneBuilder LevelScene::BuilderFor(std::string levelName, LevelSceneSettings settings, BuiltHook onBuilt) {
    return [levelName = std::move(levelName), settings, onBuilt = std::move(onBuilt)](engine::Scene&) {
        EnsurePersistentServices();
        std::optional<Managers::LevelContent> content = Managers::LevelContent::Load(levelName);
        if (!content) {
            engine::Log::Error(fmt::format("Level '{}' could not be read; its scene stays empty", levelName));
            return;
        }
        const LevelSceneParts parts = Build(*content, settings);
        if (onBuilt) onBuilt(parts);
    };
}

} // namespace Main::Scripts::Board
