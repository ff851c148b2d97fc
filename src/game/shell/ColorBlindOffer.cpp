#include "game/shell/ColorBlindOffer.h"

#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/board/Level.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/ShellLook.h"
#include "game/shell/UIManager.h"

namespace shell {

namespace {
constexpr glm::vec2 kTop{0.5f, 1.f};
// over the board and the top bar, under the settings (20)
constexpr int kSortingOrder = 16;
} // namespace

bool ColorBlindOffer::Offered() { return engine::Prefs::GetInt(kOfferedKey, 0) != 0; }

void ColorBlindOffer::Arm() {
    if (Offered() || engine::FindObjectOfType<ColorBlindOffer>()) return;
    auto& go = engine::GameObject::Create("ColorBlindOffer");
    go.AddComponent<ColorBlindOffer>();
}

// kept across scene loads from its creation hook (made in the start scene's builder, it is created
// with that scene)
void ColorBlindOffer::Awake() { gameObject().DontDestroyOnLoad(); }

void ColorBlindOffer::Update() {
    if (Offered()) {
        engine::Destroy(&gameObject());
        return;
    }
    // the first level being played
    if (!Main::Scripts::Managers::Level::PlayingLevel || !CV::Velk::UI::UIManager::Instance()) return;
    ShowCard();
    engine::Destroy(&gameObject());
}

void ColorBlindOffer::ShowCard() {
    engine::Prefs::SetInt(kOfferedKey, 1);
    const ShellLook s;
    engine::Canvas& canvas = look::RootCanvas("ColorBlindOfferCard", kSortingOrder, s);
    engine::GameObject& root = canvas.gameObject();
    auto& card = root.AddComponent<ColorBlindOfferCard>();
    // at the top of the screen, over the top bar: the tray and the board's first move stay in sight
    // and in reach while it is asked
    engine::GameObject& panel = look::Centered("Panel", root.transform(), kTop, {460.f, 196.f}, {0.f, -110.f});
    look::Rounded(panel, s.card, s.cardRadius);
    engine::GameObject& title = look::Centered("Title", panel.transform(), kTop, {400.f, 40.f}, {0.f, -30.f});
    look::Label(title, "Colour-blind mode?", 28, s.cardText, true);
    engine::GameObject& line = look::Centered("Line", panel.transform(), kTop, {420.f, 48.f}, {0.f, -76.f});
    look::Label(line, "Rings get a symbol each and colours that stay apart.", 19, s.mutedText, false);
    engine::Handle<ColorBlindOfferCard> self(&card);
    engine::GameObject& on = look::Element("TurnOnButton", &panel.transform(), {0.5f, 0.f}, {0.5f, 0.f},
                                           {1.f, 0.f}, {190.f, 62.f}, {-8.f, 16.f});
    engine::Button& onButton = look::TextButton(on, "TURN ON", 24, s.green, 31.f, s.white);
    onButton.onClick.Add(
        [self] {
            if (auto* c = self.get()) c->Answer(true);
        },
        &onButton);
    engine::GameObject& off = look::Element("NoThanksButton", &panel.transform(), {0.5f, 0.f}, {0.5f, 0.f},
                                            {0.f, 0.f}, {190.f, 62.f}, {8.f, 16.f});
    engine::Button& offButton = look::TextButton(off, "NO THANKS", 22, s.secondary, 31.f, s.cardText);
    offButton.onClick.Add(
        [self] {
            if (auto* c = self.get()) c->Answer(false);
        },
        &offButton);
}

void ColorBlindOfferCard::Answer(bool turnOn) {
    if (turnOn) ViewSettings::SetColorBlindMode(true);
    engine::Destroy(&gameObject());
}

void ColorBlindOfferCard::Update() {
    _shownFor += engine::Time::unscaledDeltaTime();
    auto ui = CV::Velk::UI::UIManager::Instance();
    const bool ended = ui && ui->isContinueOrFailed();
    if (_shownFor >= ColorBlindOffer::kShowSeconds || ended) engine::Destroy(&gameObject());
}

} // namespace shell
