/*
 * Builds one level's scene by running a row of part builders that share the same input and
 * settings and leave handles in one LevelSceneParts. BuilderFor loads the content when the scene
 * is built, FromContent reduces it to a LevelSceneInput, and Build runs the builders in the order
 * given. That order matters because parts read what earlier ones stored: Inputs copies the slots
 * from Tray, Resume changes the generator, Preplaced asks Resume and the grid, and Installer
 * copies the bindings as they stand at that moment. The templates are the one thing shared between
 * scenes.
 */
#include "game/shell/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/trigonometric.hpp>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/UI.h"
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
#include "game/shell/MainInstaller.h"
#include "game/shell/StoredKeys.h"
#include "game/shell/UIManager.h"

namespace Main::Scripts::Board {

namespace {
// Half the width of a holder on its slot: arch half-length 0.42 + ring radius 0.2 + tube 0.065, rounded up.
constexpr float kTrayHolderHalfWidth = 0.75f;

// The interface is laid out for a portrait phone and scaled to the real screen.
constexpr glm::vec2 kReferenceResolution{540.f, 960.f};

// Starts inside out, with min above max, so the first Add sets both corners. Until then the centre
// and the extent mean nothing.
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
    static BoardTemplateSet set;
    // The look counts only when the set is made: a later call with another look gets the existing
    // set, unless the holder or the tile picture is gone and the set has to be made again.
    if (!set.holder || !set.tileVisual) set = BoardTemplates::CreateAll(look);
    return set;
}

engine::Camera& MakeCamera(const Bounds& view, const LevelSceneSettings& s) {
    auto& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    auto& cam = go.AddComponent<engine::Camera>();
    cam.fieldOfView = s.cameraFieldOfView;
    const glm::vec3 target = (view.min + view.max) * 0.5f;
    const float halfDepth = (view.max.z - view.min.z) * 0.5f * (1.f + s.cameraMargin);
    const float halfWidth = (view.max.x - view.min.x) * 0.5f * (1.f + s.cameraMargin);
    const float tanHalf = std::tan(glm::radians(s.cameraFieldOfView * 0.5f));
    const float aspect = kReferenceResolution.x / kReferenceResolution.y;
    // The field of view is vertical, so the width is measured against the narrower horizontal one
    // and the larger distance wins. At 60 degrees tanHalf is 0.577 and the aspect 0.5625: a half
    // depth of 5 needs 8.66, a half width of 3 needs 9.24, so the camera stands 9.24 away.
    const float distance = std::max(halfDepth / tanHalf, halfWidth / (tanHalf * aspect));
    // Straight down, tilted back toward the tray: the far side of the board is the top of the screen.
    const float tilt = glm::radians(s.cameraTiltDegrees);
    // Cosine and sine keep the offset exactly `distance` long at any tilt, so tilting does not
    // change the framing distance. At 12 degrees it is 0.98 of the distance up and 0.21 toward
    // negative z.
    go.transform().SetPosition(target + glm::vec3(0.f, std::cos(tilt), -std::sin(tilt)) * distance);
    go.transform().LookAt(target);
    return cam;
}

// The anchor is also the pivot, so the position is the gap between the same point of parent and
// text: anchor {1, 0.5} with x = -10 puts the text's right edge 10 units inside the parent's right
// edge.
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

// Makes Canvas > LevelBar, with Fill and Texts as the bar's children. The bar component sits on
// LevelBar and gets its image and both texts by handle here, so renaming the objects does not
// disconnect them.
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
    // Like the fill and the texts, the back is no ray target, so the bar does not catch touches.
    back.SetRaycastTarget(false);

    auto& fillGo = engine::UI::CreateElement("Fill", &barGo.transform());
    auto& fillRect = engine::RectTransform::Of(fillGo);
    fillRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    // With the anchors in opposite corners the size is relative to the parent: -6 leaves 3 units
    // free on each side, so a 360 x 36 bar gets a fill of 354 x 30.
    fillRect.SetSizeDelta({-6.f, -6.f});
    auto& fill = fillGo.AddComponent<engine::Image>("ProgressFill");
    fill.SetType(engine::Image::Type::Filled);
    fill.SetFillMethod(engine::Image::FillMethod::Horizontal);
    fill.SetFillAmount(0.f);
    // A deep green: the white counter over it keeps a contrast of about 5:1.
    fill.SetColor({0.10f, 0.50f, 0.22f, 1.f});
    fill.SetRaycastTarget(false);

    // The counter texts share one parent, which punches when a ring lands.
    auto& textsGo = engine::UI::CreateElement("Texts", &barGo.transform());
    auto& textsRect = engine::RectTransform::Of(textsGo);
    textsRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
    textsRect.SetSizeDelta({0.f, 0.f});
    auto& current = MakeText("CurrentAmount", textsGo.transform(), {0.f, 0.5f}, {10.f, 0.f},
                             engine::Text::Anchor::MiddleLeft);
    auto& goal = MakeText("AmountToBeat", textsGo.transform(), {1.f, 0.5f}, {-10.f, 0.f},
                          engine::Text::Anchor::MiddleRight);

    auto& bar = barGo.AddComponent<UI::LevelProgressBar>();
    bar.fillImage = engine::Handle<engine::Image>(&fill);
    bar.currentAmountText = engine::Handle<engine::Text>(&current);
    bar.amountToBeatText = engine::Handle<engine::Text>(&goal);
    barGo.AddComponent<UI::ProgressBarJuice>();
    return bar;
}

// Where the tray's row of slots goes: below the board's near edge, centred on the board.
struct TrayLayout {
    Bounds board; // the board's extent (the grid stands at the origin)
    int slots = 1;
    float z = 0.f;
    float half = 0.f; // from the middle of the row to its outer slots
};

// Camera and Tray both call this instead of sharing a stored layout. It depends only on its
// arguments, so the framed row and the real slots agree as long as both get the same input and
// settings.
TrayLayout LayOutTray(const LevelSceneInput& input, const LevelSceneSettings& s) {
    TrayLayout tray;
    // These are cell centres, inactive cells included. Whoever needs the outer edge of the board
    // adds half a cell, as Camera does.
    for (const auto& cell : input.board->FTiles)
        if (cell) tray.board.Add(cell->LocalPos);
    // Without tiles the bounds would stay inside out and spoil the tray and camera positions; the
    // origin stands in for the board.
    if (input.board->FTiles.empty()) tray.board.Add(glm::vec3(0.f));
    tray.slots = std::max(1, input.traySlots);
    tray.z = tray.board.min.z - s.trayGap;
    // Three slots 1.35 apart give half = 1.35, which puts them at x = -1.35, 0 and 1.35. A single
    // slot gives 0 and stands in the middle.
    tray.half = static_cast<float>(tray.slots - 1) * 0.5f * s.slotSpacing;
    return tray;
}

} // namespace

// May be called for every scene: each service is made only when none is found, so repeated loads
// do not pile up copies.
void LevelScene::EnsurePersistentServices() {
    if (!feedback::AudioManager::Instance()) feedback::AudioManager::CreateDefault().gameObject().DontDestroyOnLoad();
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
    // The first three sets go to separate fields. A level with fewer leaves the remaining fields
    // at their defaults, and sets after the third are not read.
    if (content.firstColorSets.size() > 0) input.firstColorSet = content.firstColorSets[0];
    if (content.firstColorSets.size() > 1) input.firstColorSet2 = content.firstColorSets[1];
    if (content.firstColorSets.size() > 2) input.firstColorSet3 = content.firstColorSets[2];
    input.parameters = Managers::LevelParameters::FromContent(content);
    input.preplaced = content.preplaced;
    input.powerUpUnlocks = content.powerUpUnlocks;
    input.tutorial = content.isTutorial;
    return input;
}

// Resume passes this value to LevelResume::Load along with the level's number and name. It covers
// the name, slot count, colours, cells and pre-placed holders, but not the level parameters, first
// colour sets or power-up unlocks. Field order and separators are part of the hash, so changing
// the format gives a new value even for an unchanged level.
std::string LevelSceneInput::ContentFingerprint() const {
    // FNV-1a over a plain text of the content.
    std::string text = fmt::format("{}|{}|", name, traySlots);
    // Colours go in as their numeric values and in list order, so renumbering the enum or
    // reordering the list also changes the fingerprint.
    for (Utilities::MatchColor c : levelColors) text += fmt::format("{},", static_cast<int>(c));
    if (board) {
        text += fmt::format("|{}|{}|{}|", board->Size, board->XOffset, board->YOffset);
        for (const auto& cell : board->FTiles)
            if (cell)
                text += fmt::format("{},{},{},{},{};", cell->XIndex, cell->YIndex, cell->IsActive ? 1 : 0,
                                    cell->LocalPos.x, cell->LocalPos.z);
    }
    for (const Managers::PreplacedHolder& p : preplaced) {
        text += fmt::format("|{},{},{}:", p.cell.x, p.cell.y, static_cast<int>(p.tips));
        for (Utilities::MatchColor c : p.colors) text += fmt::format("{},", static_cast<int>(c));
    }
    // The 64-bit FNV offset basis; the multiplier below is the matching prime. Each byte is mixed
    // in before the multiplication, and the unsigned overflow is part of the algorithm. Reading
    // the text as unsigned char keeps bytes above 127 from being sign-extended.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : text) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

namespace LevelParts {

namespace G = Main::Scripts::Grid;
namespace RH = Main::Scripts::RingHolders;
namespace In = Main::Scripts::Input;

// Collects every point that must be visible and lets MakeCamera fit them. It needs no other part,
// since it works out the tray's place itself.
void Camera(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    const TrayLayout tray = LayOutTray(input, s);
    const G::FGridSo& layout = *input.board;
    // A tray holder reaches past its slot by the arch's half-length plus a ring: keep all of it in view.
    const float holderHalf = std::max(layout.Size * 0.5f, kTrayHolderHalfWidth);
    Bounds view = tray.board;
    view.Add({-tray.half - holderHalf, 0.f, tray.z - layout.Size * 0.6f});
    view.Add({tray.half + holderHalf, 0.f, tray.z});
    view.Add({tray.board.min.x - layout.Size * 0.5f, 0.f, tray.board.min.z});
    // Room above the board for the progress bar at the top of the screen.
    view.Add({tray.board.max.x + layout.Size * 0.5f, 0.f, tray.board.max.z + layout.Size * 1.6f});
    // Room below the tray for the power-up buttons.
    view.Add({view.min.x, 0.f, view.min.z - (view.max.z - view.min.z) * s.powerUpBarShare});
    parts.camera = engine::Handle<engine::Camera>(&MakeCamera(view, s));
}

// Relies on parts.templates, which Build fills before the first builder runs. The curve manager is
// made here too, but no handle to it is kept in the parts.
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
    // The manager exists even without a tile template, so parts.tileVisuals is set either way;
    // only the pictures are left out.
    if (parts.templates.tileVisual) BoardTemplates::CreateTileVisuals(grid, visuals, *parts.templates.tileVisual);
}

void Tray(const LevelSceneInput& input, const LevelSceneSettings& s, LevelSceneParts& parts) {
    const TrayLayout tray = LayOutTray(input, s);
    auto& trayGo = engine::GameObject::Create("Tray");
    // Handles from an earlier run are dropped, so the list matches this tray. Slots are added from
    // left to right, and the index in the list equals the number in the object's name.
    parts.slots.clear();
    for (int i = 0; i < tray.slots; ++i) {
        auto& slotGo = engine::GameObject::Create(fmt::format("DragSlot {}", i), &trayGo.transform());
        slotGo.transform().SetPosition({static_cast<float>(i) * s.slotSpacing - tray.half, 0.f, tray.z});
        parts.slots.emplace_back(&slotGo.AddComponent<RH::DragSlot>());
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

// Must run before Resume, which switches off the generator's first tray fill when a saved board is
// taken up.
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

// Decides whether this scene continues a saved board. It needs the slots from Tray and the
// generator from Generator, and Preplaced must come after it. The LevelResume object is made in
// every case; when nothing is resumed, its `resumed` stays empty.
void Resume(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& resume = engine::GameObject::Create("LevelResume").AddComponent<LevelResume>();
    parts.resume = engine::Handle<LevelResume>(&resume);
    resume.level = shell::StoredKeys::CurrentLevel();
    resume.name = input.name;
    resume.content = input.ContentFingerprint();
    // The tutorial's guide leads a first move from the authored tray: its levels start afresh.
    resume.enabled = !input.tutorial && LevelResume::Enabled();
    // This is static and outlives the scene, so a start left over from an earlier level is dropped
    // before any of the early returns.
    LevelResume::pendingStart.reset();
    if (!resume.enabled) {
        // Switched off, or a tutorial level: a board saved before is not kept for later either.
        LevelResume::ClearSaved();
        return;
    }
    const G::FGridSo& layout = *input.board;
    const int32_t width = layout.XAmount(), height = layout.YAmount();
    // One flag per cell, row by row: in a grid 5 wide, cell (2, 1) is at 1 * 5 + 2 = 7. Places
    // without a cell in the layout stay inactive.
    std::vector<bool> active(static_cast<size_t>(std::max(0, width * height)), false);
    for (const auto& cell : layout.FTiles)
        if (cell && cell->XIndex < width && cell->YIndex < height)
            active[static_cast<size_t>(cell->YIndex * width + cell->XIndex)] = cell->IsActive;
    int32_t goal = 0;
    // The goal is read from the level's parameters and may throw. Unlike the switched-off case
    // above, this exit leaves the saved board stored.
    try {
        goal = input.parameters.MergeAmountToBeat();
    } catch (const std::exception&) {
        // a level without its row cannot be played; nothing is resumed
        return;
    }
    // The save is loaded against the level as it is built now: grid size, active cells, slot
    // count, goal and number of pre-placed holders.
    resume.resumed = LevelResume::Load(resume.level, resume.name, resume.content, width, height, active,
                                       static_cast<int32_t>(parts.slots.size()), goal,
                                       static_cast<int32_t>(input.preplaced.size()));
    if (!resume.resumed) return;
    // The resumed board brings its own tray, so the generator must not deal a new one at the
    // start.
    if (RH::RingHolderGenerator* generator = parts.generator.get()) generator->fillsTrayAtStart = false;
    LevelResume::pendingStart = ResumedStart{resume.resumed->tryCount, resume.resumed->duration};
}

// Needs the grid from Board and the decision from Resume. If Resume did not run, its handle is
// empty and the level counts as a fresh one.
void Preplaced(const LevelSceneInput& input, const LevelSceneSettings&, LevelSceneParts& parts) {
    // A resumed board already holds the designer's holders, wherever play has left them.
    if (const LevelResume* resume = parts.resume.get(); resume && resume->Resumed()) return;
    // The designer's holders: off the pick layer, so the player cannot carry them away.
    const BoardTemplateSet& t = parts.templates;
    G::FGrid* grid = parts.grid.get();
    if (!t.holder || !grid) return;
    for (const Managers::PreplacedHolder& p : input.preplaced) {
        const G::FTile* cell = nullptr;
        // The search runs to the end, so if two cells share the same indices the last one is used.
        // A holder whose cell is not in the layout is skipped.
        for (const auto& c : input.board->FTiles)
            if (c && c->XIndex == p.cell.x && c->YIndex == p.cell.y) cell = c.get();
        if (!cell) continue;
        auto& go = engine::GameObject::Instantiate(t.holder->gameObject());
        go.SetName(fmt::format("LevelRingHolder ({}, {})", p.cell.x, p.cell.y));
        go.SetLayer(0);
        // The copy is put on its cell before LevelRingHolder is added, so the component already
        // finds it in place.
        go.transform().SetPosition(grid->transform().position() + cell->LocalPos);
        go.AddComponent<RH::LevelRingHolder>(p.colors, p.tips);
        parts.preplaced.emplace_back(&go);
    }
}

void Installer(const LevelSceneInput&, const LevelSceneSettings&, LevelSceneParts& parts) {
    auto& installer = engine::GameObject::Create("MainInstaller").AddComponent<Installers::MainInstaller>();
    // Copies only the MainBindings portion of the parts, as it stands now. A builder that sets one
    // of those handles must therefore run before this one.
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
    // Layers come first, since the templates and the masks used by the builders depend on them.
    BoardLayers::RegisterLayers();
    parts.templates = templates ? *templates : Templates(settings.look);
    // Builders such as Camera, Board and Inputs use input.board without a check of their own and
    // rely on this one. The returned parts then hold just the name and the templates.
    if (!input.board) {
        engine::Log::Error(fmt::format("Level '{}' has no board; the scene stays empty", input.name));
        return parts;
    }
    for (LevelPartBuilder build : builders) build(input, settings, parts);
    return parts;
}

// Everything is captured by value, so the builder can outlive this call. The content is read each
// time the scene is built, not when the builder is made.
engine::SceneBuilder LevelScene::BuilderFor(std::string levelName, LevelSceneSettings settings, BuiltHook onBuilt) {
    return [levelName = std::move(levelName), settings, onBuilt = std::move(onBuilt)](engine::Scene&) {
        EnsurePersistentServices();
        std::optional<Managers::LevelContent> content = Managers::LevelContent::Load(levelName);
        if (!content) {
            engine::Log::Error(fmt::format("Level '{}' could not be read; its scene stays empty", levelName));
            return;
        }
        const LevelSceneParts parts = Build(*content, settings);
        // The parts live only until the builder returns, so a hook that needs them later must copy
        // them. It is not called when the content could not be read.
        if (onBuilt) onBuilt(parts);
    };
}

} // namespace Main::Scripts::Board
