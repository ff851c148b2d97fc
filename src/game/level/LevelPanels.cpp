/*
 * Builds a level's interface in code, as canvases under the interface root's object. Panels, the
 * step called for a level scene, passes the root and the look to LevelPanels::Build, which creates
 * the elements with local helpers and then connects them through handles. Creation order matters,
 * because later siblings lie over earlier ones and because components are connected to elements
 * that must already exist. The finished panels are stored in the root and also returned, and
 * Panels copies what the scene needs into its parts.
 */
#include "game/level/LevelPanels.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/level/LevelScene.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/FailProgress.h"
#include "game/shell/InGameUI.h"
#include "game/shell/MoneyPanel.h"
#include "game/shell/RestartScene.h"
#include "game/shell/ResultScreenFade.h"
#include "game/shell/SettingsUI.h"
#include "game/shell/SuccessPrize.h"
#include "game/shell/SwitchButton.h"
#include "game/shell/UIManager.h"

namespace shell {

namespace {

using CV::Velk::UI::SettingsUI;
using CV::Velk::UI::SwitchButton;
using CV::Velk::UI::UIManager;
using CV::Velk::UI::InGame::InGameUI;
using engine::Text;

constexpr glm::vec2 kTop{0.5f, 1.f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
// The result cards' centre from the screen's centre, and the success card's prize row on it.
constexpr glm::vec2 kCardOffset{0.f, -10.f};
// Sits in the gap between the card's line, which ends at 12 - 20 = -8, and the button's top at
// -190 + 40 + 88 = -62. The money panel gets the same spot measured from the screen's centre, -10
// - 36 = -46, so changing this value moves both.
constexpr float kPrizeRowY = -36.f;

// Each panel has a canvas of its own, so it can be ordered and switched off apart from the others;
// a higher order is drawn in front.
engine::GameObject& ChildCanvas(const std::string& name, engine::Transform& parent, int order, const ShellLook& look) {
    engine::GameObject& go = engine::UI::CreateElement(name, &parent);
    go.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, order);
    go.AddComponent<engine::CanvasScaler>(look.referenceResolution, 1.f);
    return go;
}

// A full-screen result screen: the dimmed board, a card with a round badge, a title, a line and
// one wide button.
engine::GameObject& ResultScreen(engine::Transform& parent, const std::string& name, const std::string& badge,
                                 glm::vec4 badgeColor, const std::string& title, const std::string& line,
                                 const std::string& buttonName, const std::string& buttonText,
                                 glm::vec4 buttonColor, const ShellLook& look) {
    // The child names given below are used again: Build finds Card, Title, Line and Badge by name
    // on the success screen. Rename them in both places.
    engine::GameObject& screen = look::Fill(name, parent);
    look::Rounded(screen, look.dim, 0.f, true); // the dim takes the taps meant for the board
    auto& fade = screen.AddComponent<ResultScreenFade>();
    (void)fade;
    engine::GameObject& card = look::Centered("Card", screen.transform(), kCentre, {440.f, 380.f}, kCardOffset);
    look::Rounded(card, look.card, look.cardRadius);
    // Placed on the middle of the card's top edge; the radius of 58 is half of 116, which makes it
    // a circle.
    engine::GameObject& badgeGo = look::Centered("Badge", card.transform(), kTop, {116.f, 116.f}, {0.f, 0.f});
    look::Rounded(badgeGo, badgeColor, 58.f);
    look::LabelChild(badgeGo.transform(), "Icon", badge, 60, look.white, true);
    engine::GameObject& titleGo = look::Centered("Title", card.transform(), kCentre, {400.f, 56.f}, {0.f, 62.f});
    look::Label(titleGo, title, 36, look.cardText, true);
    engine::GameObject& lineGo = look::Centered("Line", card.transform(), kCentre, {400.f, 40.f}, {0.f, 12.f});
    look::Label(lineGo, line, 22, look.mutedText, false);
    // Anchored to the card's bottom edge, so it stays 40 units above it if the card's height
    // changes.
    engine::GameObject& buttonGo = look::Element(buttonName, &card.transform(), {0.5f, 0.f}, {0.5f, 0.f},
                                                 {0.5f, 0.f}, {300.f, 88.f}, {0.f, 40.f});
    look::TextButton(buttonGo, buttonText, 30, buttonColor, look.buttonRadius, look.white);
    return screen;
}

// A row of the settings card: a name on the left and a switch on the right.
SwitchButton& SwitchRow(engine::Transform& card, const std::string& name, const std::string& label, float y,
                        const ShellLook& look) {
    engine::GameObject& row = look::Centered(name + "Row", card, kCentre, {360.f, 64.f}, {0.f, y});
    // The name stretches over the left 68% of the row, about 245 of 360 units, and the switch
    // takes the 116 at the right end.
    engine::GameObject& text =
        look::Element("Name", &row.transform(), {0.f, 0.f}, {0.68f, 1.f}, {0.f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    look::Label(text, label, 28, look.cardText, true, Text::Anchor::MiddleLeft);

    engine::GameObject& sw =
        look::Element(name, &row.transform(), {1.f, 0.5f}, {1.f, 0.5f}, {1.f, 0.5f}, {116.f, 62.f}, {0.f, 0.f});
    // The track takes the taps and is also the graphic the button tints, so the overlay and knob
    // above it are decoration. A radius of 31, half the height, gives it round ends.
    engine::Image& trackImage = look::Rounded(sw, look.track, 31.f, true);
    auto& toggle = sw.AddComponent<engine::Button>();
    toggle.transition = engine::Button::Transition::ColorTint;
    toggle.targetGraphic = engine::Handle<engine::Graphic>(&trackImage);
    engine::GameObject& green = look::Fill("GreenOverlay", sw.transform());
    look::Rounded(green, look.green, 31.f);
    // OffPos and OnPos draw nothing; they only mark where the knob rests. At 27 from the middle a
    // knob of radius 25 reaches 52 of the track's 58, leaving 6 units at the end, the same as
    // above and below it.
    engine::GameObject& off = look::Centered("OffPos", sw.transform(), kCentre, {10.f, 10.f}, {-27.f, 0.f});
    engine::GameObject& on = look::Centered("OnPos", sw.transform(), kCentre, {10.f, 10.f}, {27.f, 0.f});
    // Created last so that it lies over the green overlay; it starts at the on position.
    engine::GameObject& knob = look::Centered("Knob", sw.transform(), kCentre, {50.f, 50.f}, {27.f, 0.f});
    look::Rounded(knob, look.white, 25.f);

    // The handles are set after AddComponent has returned, so SwitchButton cannot count on them
    // while it is being added.
    auto& s = sw.AddComponent<SwitchButton>();
    s.toggleButton = engine::Handle<engine::Button>(&toggle);
    s.greenOverlay = engine::Handle<engine::GameObject>(&green);
    s.toggleCircle = engine::Handle<engine::RectTransform>(knob.GetComponent<engine::RectTransform>());
    s.circleOffPos = engine::Handle<engine::RectTransform>(off.GetComponent<engine::RectTransform>());
    s.circleOnPos = engine::Handle<engine::RectTransform>(on.GetComponent<engine::RectTransform>());
    return s;
}

} // namespace

// Every call creates a full new set of panels and replaces the root's handles, so call it once for
// each root.
LevelPanelParts LevelPanels::Build(UIManager& rootManager, const ShellLook& look) {
    UIManager* manager = &rootManager;
    engine::GameObject* root = &rootManager.gameObject();

    // ---- the in-game panel
    engine::GameObject& inGameGo = ChildCanvas("InGameUI", root->transform(), 10, look);
    engine::Transform& ig = inGameGo.transform();
    // Invisible, yet it takes taps over the whole screen. It is the panel's first child, so the
    // buttons and result screens created after it lie above it and get their own taps first.
    engine::GameObject& tap = look::Fill("FullscreenTapToStart", ig);
    look::Rounded(tap, glm::vec4(0.f), 0.f, true);
    tap.AddComponent<engine::EventTrigger>();

    engine::GameObject& levelBar = look::Centered("LevelBar", ig, kTop, {176.f, 40.f}, {0.f, -28.f});
    look::Rounded(levelBar, look.chip, 20.f);
    look::LabelChild(levelBar.transform(), "LevelText", "LEVEL", 22, look.white, true);

    engine::GameObject& restart =
        look::Element("RestartButton", &ig, {0.f, 1.f}, {0.f, 1.f}, {0.5f, 0.5f}, {64.f, 64.f}, {44.f, -46.f});
    look::TextButton(restart, "\u21BB", 32, look.chip, 18.f, look.white);
    restart.AddComponent<CV::Velk::SceneManagement::RestartScene>();
    engine::GameObject& settingsButton =
        look::Element("SettingsButton", &ig, {1.f, 1.f}, {1.f, 1.f}, {0.5f, 0.5f}, {64.f, 64.f}, {-44.f, -46.f});
    // The button stands on the in-game panel but is handed to SettingsUI further down, which is
    // why its reference is kept.
    auto& settingsBtn = look::TextButton(settingsButton, "\u2699", 34, look.chip, 18.f, look.white);

    engine::GameObject& success = ResultScreen(ig, "FullscreenSuccess", "\u2605", look.gold, "LEVEL COMPLETE",
                                               "Goal reached!", "ContinueButton", "CONTINUE", look.green, look);
    engine::Transform& successCard = *success.transform().Find("Card");
    MoneyPanel::AddSuccessPrize(success, successCard, kPrizeRowY, look);
    // Without a SuccessPrize on the screen, the title, the line and the confetti are all left out
    // of the wiring.
    if (auto* prize = success.GetComponent<SuccessPrize>()) {
        prize->title =
            engine::Handle<engine::Text>(successCard.Find("Title")->gameObject().GetComponent<engine::Text>());
        prize->line = engine::Handle<engine::Text>(successCard.Find("Line")->gameObject().GetComponent<engine::Text>());
        // confetti behind the badge, in the rings' colours and gold
        const glm::vec4 colours[5] = {look.gold,
                                      {0.91f, 0.19f, 0.21f, 1.f},
                                      {0.22f, 0.76f, 0.29f, 1.f},
                                      {0.18f, 0.42f, 0.96f, 1.f},
                                      {1.00f, 0.47f, 0.78f, 1.f}};
        engine::Transform& badge = *successCard.Find("Badge");
        // Every third piece is a 14-unit circle and the others are 10 by 20 strips: six circles
        // and ten strips. The colours repeat every five pieces, so gold comes up four times and
        // each other colour three times.
        for (int i = 0; i < 16; ++i) {
            engine::GameObject& piece = look::Centered("Confetti", successCard, kTop,
                                                       i % 3 == 0 ? glm::vec2(14.f, 14.f) : glm::vec2(10.f, 20.f),
                                                       {0.f, 0.f});
            look::Rounded(piece, colours[i % 5], i % 3 == 0 ? 7.f : 3.f);
            // A new piece starts as the last child, in front of the badge. Taking the badge's
            // index puts it directly behind and pushes the badge up by one, so the index must be
            // read again for each piece: with the badge at 0, the first piece takes 0 and the
            // second takes 1.
            piece.transform().SetSiblingIndex(badge.GetSiblingIndex());
            // Pieces wait inactive; the prize holds their rectangles in its confetti list.
            piece.SetActive(false);
            prize->confetti.emplace_back(piece.GetComponent<engine::RectTransform>());
        }
    }
    engine::GameObject& fail = ResultScreen(ig, "FullscreenFail", "\u2715", look.red, "OUT OF ROOM",
                                            "The board is full. Give it another go!", "RetryButton", "TRY AGAIN",
                                            look.orange, look);
    fail.AddComponent<FailProgress>(); // the line tells how far the level got
    // Added once the panel's children exist. Unlike SettingsUI it is given no handles here.
    auto& inGame = inGameGo.AddComponent<InGameUI>();

    // ---- the money panel: the counter and its coins, drawn over the in-game panel
    auto& currency = MoneyPanel::Build(root->transform(), 10, kCardOffset + glm::vec2(0.f, kPrizeRowY), look);

    // ---- the settings panel, hidden until the settings button brings it to the front
    engine::GameObject& settingsGo = ChildCanvas("SettingsUI", root->transform(), 20, look);
    engine::Transform& st = settingsGo.transform();
    // First child of the panel, so it lies behind the card while covering the board and taking its
    // taps.
    engine::GameObject& dim = look::Fill("Dim", st);
    look::Rounded(dim, look.dim, 0.f, true);
    engine::GameObject& card = look::Centered("Card", st, kCentre, {440.f, 640.f}, {0.f, 0.f});
    look::Rounded(card, look.card, look.cardRadius);
    engine::GameObject& title = look::Centered("Title", card.transform(), kTop, {300.f, 60.f}, {0.f, -52.f});
    look::Label(title, "SETTINGS", 36, look.cardText, true);
    engine::GameObject& close = look::Element("CloseButton", &card.transform(), {1.f, 1.f}, {1.f, 1.f},
                                              {0.5f, 0.5f}, {64.f, 64.f}, {-46.f, -50.f});
    auto& closeBtn = look::TextButton(close, "\u2715", 30, look.red, 32.f, look.white);
    // Rows are 84 apart and 64 high, which leaves 20 between them. The last one, at -82, ends at
    // -114; the level-map button's top is at -320 + 40 + 72 = -208, so one more row at -166 would
    // still fit, with 10 units to spare.
    SwitchButton& vibration = SwitchRow(card.transform(), "VibrationSwitch", "Vibration", 170.f, look);
    SwitchButton& sound = SwitchRow(card.transform(), "SoundSwitch", "Sound", 86.f, look);
    SwitchButton& colorBlind = SwitchRow(card.transform(), "ColorBlindSwitch", "Colour-blind", 2.f, look);
    SwitchButton& reduceMotion = SwitchRow(card.transform(), "ReduceMotionSwitch", "Reduce motion", -82.f, look);
    engine::GameObject& map = look::Element("LevelMapButton", &card.transform(), {0.5f, 0.f}, {0.5f, 0.f},
                                            {0.5f, 0.f}, {300.f, 72.f}, {0.f, 40.f});
    auto& mapBtn = look::TextButton(map, "LEVEL MAP", 28, look.blue, look.buttonRadius, look.white);

    auto& settings = settingsGo.AddComponent<SettingsUI>();
    settings.settingsButton = engine::Handle<engine::Button>(&settingsBtn);
    settings.closeButton = engine::Handle<engine::Button>(&closeBtn);
    settings.vibrationSwitch = engine::Handle<SwitchButton>(&vibration);
    settings.soundSwitch = engine::Handle<SwitchButton>(&sound);
    settings.colorBlindSwitch = engine::Handle<SwitchButton>(&colorBlind);
    settings.reduceMotionSwitch = engine::Handle<SwitchButton>(&reduceMotion);
    settings.levelMapButton = engine::Handle<engine::Button>(&mapBtn);
    // Only the canvas is switched off. The object stays active, so SettingsUI keeps running and
    // can answer the settings button while its panel is hidden.
    settingsGo.GetComponent<engine::Canvas>()->SetEnabled(false);

    manager->inGameUI = engine::Handle<InGameUI>(&inGame);
    manager->currencyUI = engine::Handle<CV::Velk::UI::Currency::CurrencyUI>(&currency);
    manager->settingsUI = engine::Handle<SettingsUI>(&settings);
    // Both are held as UIPanel, so a panel added to this list must derive from it. The money panel
    // is not in the list.
    manager->focusablePanels = {engine::Handle<CV::Velk::UI::UIPanel>(&inGame),
                                engine::Handle<CV::Velk::UI::UIPanel>(&settings)};
    return {engine::Handle<UIManager>(manager), engine::Handle<InGameUI>(&inGame),
            engine::Handle<SettingsUI>(&settings), engine::Handle<CV::Velk::UI::Currency::CurrencyUI>(&currency)};
}

} // namespace shell

namespace Main::Scripts::Board::LevelParts {

// Needs parts.uiManager to be set already, so the Interface builder has to run before this one.
void Panels(const LevelSceneInput&, const LevelSceneSettings& settings, LevelSceneParts& parts) {
    CV::Velk::UI::UIManager* root = parts.uiManager.get();
    // Without a root the handles in parts stay as they were and the builders that follow still
    // run.
    if (!root) {
        engine::Log::Error("Level scene: the panels need the interface root; they are left out");
        return;
    }
    const shell::LevelPanelParts panels = shell::LevelPanels::Build(*root, settings.panelLook);
    // The root is in parts already, and the money panel can be reached through the root's
    // currencyUI, so two handles are enough.
    parts.inGameUI = panels.inGameUI;
    parts.settingsUI = panels.settingsUI;
}

} // namespace Main::Scripts::Board::LevelParts
