/*
 * Builds the start scene and the level map from code and gives the scene manager a builder for
 * each named scene in the game settings. Both builders take the same path: a camera, a root
 * canvas, elements parented under it, and then the components that drive those elements, which
 * receive handles to what was just built. The start scene also creates the manager objects that
 * later scenes rely on, and StandInForStartUp supplies part of that when a run skips it. Colours
 * come from the ShellLook passed in, apart from a few fixed ones such as the icon's rings.
 */
#include "game/level/ShellScenes.h"

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "engine/world/Camera.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/RemoteManager.h"
#include "game/level/GameStartUp.h"
#include "game/level/LevelScene.h"
#include "game/progress/StoredKeys.h"
#include "game/shell/ColorBlindOffer.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/LevelUI.h"
#include "game/shell/LoadingAnimations.h"
#include "game/shell/SplashLoadingScreen.h"

namespace shell {

namespace {

// Anchor points as fractions of the parent, with y counted upwards, so 1 is the top edge.
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTop{0.5f, 1.f};

void PlainCamera(const ShellLook& look) {
    auto& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    auto& cam = go.AddComponent<engine::Camera>();
    cam.backgroundColor = look.background;
    cam.backgroundColorBottom = look.backgroundBottom;
}

// The parameter named look does not hide the namespace of the same name, because lookup before ::
// ignores variables.
engine::GameObject& Canvas(const std::string& name, const ShellLook& look) {
    return look::RootCanvas(name, 0, look).gameObject();
}

// Backs a scene's title: a soft band across the top.
void Header(engine::Transform& canvas, const std::string& title, const ShellLook& look) {
    // The anchors span the parent's full width, so the 0 in the size adds nothing to that width
    // and 120 is the band's height. The pivot on the top edge makes it hang down from there.
    engine::GameObject& band =
        look::Element("Header", &canvas, {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 120.f}, {0.f, 0.f});
    look::Rounded(band, look.chip, 0.f);
    engine::GameObject& label = look::Centered("Title", band.transform(), kCentre, {360.f, 60.f}, {0.f, 0.f});
    look::Label(label, title, 38, look.white, true);
}

} // namespace

void ShellScenes::BuildStartScene(const ShellLook& look) {
    using namespace CV::Velk::SceneManagement;
    PlainCamera(look);
    engine::GameObject::Create("GameManager").AddComponent<GameManager>();
    engine::GameObject::Create("RemoteManager")
        .AddComponent<CV::Velk::RemoteManager>(CV::Velk::RemoteManager::GameRemoteInfoSos());
    // the SDK's object and the user journey's, which the start-up sequence starts
    CV::Velk::Analytics::AnalyticsManager::CreateSdkObjects();
    engine::GameObject::Create("AnalyticsManager").AddComponent<CV::Velk::Analytics::GameStartUp>();
    // the first start offers colour-blind mode in the first level
    ColorBlindOffer::Arm();

    engine::GameObject& canvas = Canvas("SplashCanvas", look);
    engine::Transform& c = canvas.transform();
    engine::GameObject& icon = look::Centered("GameIcon", c, kCentre, {150.f, 150.f}, {0.f, 250.f});
    auto& iconImage = look::Rounded(icon, look.chip, 40.f);
    // the icon: a ring in each of three colours
    // in the rings' own bright colours (the buttons' deeper faces are for white words)
    const glm::vec4 ringColors[3] = {{0.91f, 0.19f, 0.21f, 1.f}, {0.22f, 0.76f, 0.29f, 1.f}, {0.18f, 0.42f, 0.96f, 1.f}};
    // The rings stack downwards at y = 34, 0 and -34. Each is 26 high, which leaves gaps of 8, and
    // the radius of 13 is half the height, so the ends are fully round.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& ring = look::Centered(fmt::format("Ring{}", i), icon.transform(), kCentre,
                                                  {96.f, 26.f}, {0.f, 34.f - 34.f * static_cast<float>(i)});
        look::Rounded(ring, ringColors[i], 13.f);
    }
    engine::GameObject& name = look::Centered("ProductName", c, kCentre, {480.f, 80.f}, {0.f, 110.f});
    auto& nameText = look::Label(name, "RINGBOARD", 54, look.white, true);
    engine::GameObject& tagline = look::Centered("Tagline", c, kCentre, {480.f, 40.f}, {0.f, 60.f});
    look::Label(tagline, "match the rings, clear the board", 22, look.quietText, false);

    // four squares: three beside the pivot, the fourth on it with the corner they gather in
    engine::GameObject& squares = look::Centered("LoadingSquare", c, kCentre, {120.f, 120.f}, {0.f, -90.f});
    // Centres lie 27 from the middle on both axes, so neighbours are 54 apart and squares of side
    // 44 leave a gap of 10. The list below leaves out (-27, 27), the place Square0 takes.
    const float d = 27.f, s = 44.f;
    const glm::vec2 places[3] = {{d, d}, {d, -d}, {-d, -d}};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& sq =
            look::Centered(fmt::format("Square{}", i + 1), squares.transform(), kCentre, {s, s}, places[i]);
        look::Rounded(sq, look.white, 9.f);
    }
    engine::GameObject& pivot = look::Centered("Pivot", squares.transform(), kCentre, {10.f, 10.f}, {0.f, 0.f});
    look::Centered("Corner", pivot.transform(), kCentre, {10.f, 10.f}, {-d, d});
    // A child of the pivot, not of the group: turning the pivot swings this square around the
    // group's centre while the other three stay put.
    engine::GameObject& first = look::Centered("Square0", pivot.transform(), kCentre, {s, s}, {-d, d});
    look::Rounded(first, look.white, 9.f);
    auto& squareAnimation = squares.AddComponent<LoadingSquareAnimation>();
    squareAnimation.scaleDownDuration = 0.5f;
    squareAnimation.scaleUpDuration = 0.5f;
    squareAnimation.rotationDuration = 0.6f;
    squareAnimation.colors = {look.orange, look.green, look.blue, look.gold, look.red};

    engine::GameObject& dots = look::Centered("LoadingDots", c, kCentre, {180.f, 40.f}, {0.f, -250.f});
    // Five dots centred on the parent, at x = -60, -30, 0, 30 and 60. Changing the count means
    // changing the -60 start too, or the row drifts off centre.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& dot = look::Centered(fmt::format("Dot{}", i), dots.transform(), kCentre, {22.f, 22.f},
                                                 {-60.f + 30.f * static_cast<float>(i), 0.f});
        look::Rounded(dot, look.white, 11.f);
    }
    auto& sphere = dots.AddComponent<LoadingSphereAnimation>();
    sphere.startColor = look.gold;
    sphere.endColor = look.blue;

    // The pivot is on the left edge and the text is aligned left, so the words start at x = -78
    // and stay there when their length changes. A centred label would shift with each change.
    engine::GameObject& loading =
        look::Element("LoadingText", &c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.5f}, {220.f, 44.f}, {-78.f, -310.f});
    auto& loadingText = look::Label(loading, "LOADING.", 26, look.white, true, engine::Text::Anchor::MiddleLeft);
    auto& splash = canvas.AddComponent<SplashLoadingScreen>();
    splash.gameIconAnimation = engine::Handle<engine::Image>(&iconImage);
    splash.productNameText = engine::Handle<engine::Text>(&nameText);
    splash.loadingText = engine::Handle<engine::Text>(&loadingText);
    // Called last, once all three handles are assigned, so that Setup can use them.
    splash.Setup();
}

void ShellScenes::BuildLevelSelectScene(const ShellLook& look) {
    using namespace CV::Velk::UI::LevelScene;
    PlainCamera(look);
    engine::GameObject& canvas = Canvas("LevelMapCanvas", look);
    engine::Transform& c = canvas.transform();

    // Stretched over the canvas but 120 shorter and moved down by 60: the top edge ends 120 below
    // the canvas top, exactly the header's height, and the bottom edge still meets the canvas
    // bottom.
    engine::GameObject& scroll =
        look::Element("Scroll", &c, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, -120.f}, {0.f, -60.f});
    look::Rounded(scroll, glm::vec4(0.f), 0.f, true); // takes the drags between the entries
    // Clips the entries to this area, so that scrolled ones do not show behind the header.
    scroll.AddComponent<engine::RectMask2D>();
    auto& scrollRect = scroll.AddComponent<engine::ScrollRect>();
    // Starts with no height. Anchored and pivoted at the top, it extends downwards when given one,
    // so the top of the map keeps its place.
    engine::GameObject& content =
        look::Element("Content", &scroll.transform(), {0.f, 1.f}, {1.f, 1.f}, {0.5f, 1.f}, {0.f, 0.f}, {0.f, 0.f});
    scrollRect.content = engine::Handle<engine::RectTransform>(content.GetComponent<engine::RectTransform>());

    // one entry: a round button with the level's number over a disc that shows its stage
    engine::GameObject& entry = look::Centered("LevelTemplate", content.transform(), kTop, {120.f, 120.f}, {0.f, 0.f});
    // the path on to the next entry, under the discs (the controller places and colours its dots)
    engine::GameObject& path = look::Centered("PathToNext", entry.transform(), kCentre, {10.f, 10.f}, {0.f, 0.f});
    // The count comes from the controller's own constant, so the dots built here match the number
    // it works with.
    for (int i = 0; i < LevelUIController::kPathDots; ++i) {
        engine::GameObject& dot = look::Centered("Dot", path.transform(), kCentre, {16.f, 16.f}, {0.f, 0.f});
        look::Rounded(dot, look.locked, 8.f);
    }
    // The three state panels share one centre and are all left active here, so showing a single
    // state means switching the other two off.
    engine::GameObject& status = look::Fill("StatusHolder", entry.transform());
    engine::GameObject& won = look::Centered("SuccessPanel", status.transform(), kCentre, {96.f, 96.f}, {0.f, 0.f});
    look::Rounded(won, look.green, 48.f);
    engine::GameObject& check = look::Centered("Check", won.transform(), {1.f, 1.f}, {38.f, 38.f}, {-6.f, -6.f});
    look::Rounded(check, look.gold, 19.f);
    // a tick of two strokes (no label: an entry's first label is its number)
    engine::GameObject& shortStroke =
        look::Centered("TickShort", check.transform(), kCentre, {5.f, 12.f}, {-5.f, -2.f});
    look::Rounded(shortStroke, look.cardText, 2.5f);
    // The opposite turns lean two upright bars into a tick, the short one to the left and the long
    // one to the right.
    shortStroke.transform().SetLocalEulerAngles({0.f, 0.f, 45.f});
    engine::GameObject& longStroke = look::Centered("TickLong", check.transform(), kCentre, {5.f, 20.f}, {3.f, 1.f});
    look::Rounded(longStroke, look.cardText, 2.5f);
    longStroke.transform().SetLocalEulerAngles({0.f, 0.f, -38.f});
    engine::GameObject& current =
        look::Centered("CurrentLevelPanel", status.transform(), kCentre, {116.f, 116.f}, {0.f, 0.f});
    look::Rounded(current, look.white, 58.f);
    // The 100 disc on the 116 white one leaves a white rim 8 wide.
    engine::GameObject& currentDisc = look::Centered("Disc", current.transform(), kCentre, {100.f, 100.f}, {0.f, 0.f});
    look::Rounded(currentDisc, look.orange, 50.f);
    engine::GameObject& lockedGo = look::Centered("LockedPanel", status.transform(), kCentre, {90.f, 90.f}, {0.f, 0.f});
    look::Rounded(lockedGo, look.locked, 45.f);
    engine::GameObject& buttonGo = look::Centered("Button", entry.transform(), kCentre, {100.f, 100.f}, {0.f, 0.f});
    // The face is almost invisible, so the state panel beneath shows through while the button
    // still covers the disc for taps.
    auto& button = look::TextButton(buttonGo, "", 0, glm::vec4(1.f, 1.f, 1.f, 0.01f), 50.f, look.white);
    // The 30 is a factor on the face's alpha of 0.01, giving about 0.3; an ordinary value of 1
    // would leave the press unseen.
    button.colors.pressedColor = {1.f, 1.f, 1.f, 30.f}; // a light flash over the disc while held
    look::LabelChild(buttonGo.transform(), "Number", "1", 38, look.white, true);
    auto& levelUI = entry.AddComponent<LevelUI>();
    // Switched off once complete, so the template itself does not appear on the map as a level.
    entry.SetActive(false);

    auto& controller = canvas.AddComponent<LevelUIController>();
    // Set only after AddComponent returns, so code the controller runs while being added does not
    // have the template yet.
    controller.templateEntry = engine::Handle<LevelUI>(&levelUI);

    Header(c, "LEVEL MAP", look);
    engine::GameObject& back =
        look::Element("BackButton", &c, {0.f, 1.f}, {0.f, 1.f}, {0.5f, 0.5f}, {64.f, 64.f}, {46.f, -60.f});
    auto& backBtn = look::TextButton(back, "\u2190", 34, look.blue, 18.f, look.white);
    // The lambda holds a handle, not a reference, and does nothing if the controller is gone. The
    // current level is read at the click, not when the map is built, so leaving the map acts like
    // a click on that level's entry.
    engine::Handle<LevelUIController> owner(&controller);
    backBtn.onClick.Add(
        [owner] {
            if (auto* c = owner.get()) c->OnLevelUIClicked(StoredKeys::CurrentLevel());
        },
        &controller);
}

void ShellScenes::StandInForStartUp() {
    using CV::Velk::SceneManagement::GameManager;
    // The check keeps a single GameManager over repeated calls. The remote part below has no such
    // check and loads again each time.
    if (!GameManager::Instance()) engine::GameObject::Create("GameManager").AddComponent<GameManager>();
    engine::GameObject& remote = engine::GameObject::Create("RemoteManager");
    remote.AddComponent<CV::Velk::RemoteManager>(CV::Velk::RemoteManager::GameRemoteInfoSos()).SetupRemote();
    // The object served only for the SetupRemote call; the level scenes need the records it
    // loaded, not the manager.
    engine::Destroy(&remote);
}

bool ShellScenes::Register(const ShellLook& look, Main::Scripts::Board::LevelScene::BuiltHook onLevelBuilt) {
    using CV::Velk::SceneManagement::SceneReference;
    std::shared_ptr<CV::Velk::SceneManagement::SceneLoadSettingsSO> lists =
        CV::Velk::GameSettings::SelectedSceneLoadSettings();
    // Registered before the lists are checked, so the start scene exists even when this returns
    // false. The look is captured by value because the builder can outlive the caller's object,
    // which may be the temporary from the default argument.
    engine::SceneManager::Register(kStartScene, [look](engine::Scene&) { BuildStartScene(look); });
    if (!lists) {
        engine::Log::Error("ShellScenes: the game settings give no scene lists; only the start scene is registered");
        return false;
    }
    Main::Scripts::Board::LevelSceneSettings settings;
    settings.panelLook = look;
    // Loops over pointers to the two lists, so neither is copied; the local shared pointer keeps
    // them alive meanwhile.
    for (const auto* list : {&lists->tutorialScenes, &lists->gameSceneList})
        for (const SceneReference& ref : *list) {
            if (ref.Name().empty()) continue;
            // The settings are the same for each scene and only ref.level differs. The hook is
            // passed on without a move, since the next round needs it again.
            engine::SceneManager::Register(
                ref.Name(), Main::Scripts::Board::LevelScene::BuilderFor(ref.level, settings, onLevelBuilt));
        }
    if (const std::string name = lists->levelSelectScene.Name(); !name.empty())
        engine::SceneManager::Register(name, [look](engine::Scene&) { BuildLevelSelectScene(look); });
    // True means the lists were found, not that each scene was registered: references without a
    // name, the level map's included, are skipped without a log.
    return true;
}

} // namespace shell
