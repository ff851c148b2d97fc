#include "game/powerups/SecondChance.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/SecondChanceRemote.h"
#include "game/board/DragInput.h"
#include "game/board/FGrid.h"
#include "game/board/FTile.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/board/MatchManager.h"
#include "game/feedback/HapticManager.h"
#include "game/monetization/RewardedPowerUpOffer.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/PowerUpIcons.h"
#include "game/powerups/PowerUpPrefs.h"
#include "game/powerups/PowerUpPrices.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/ShellLook.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace {

namespace look = shell::look;

constexpr glm::vec2 kTop{0.5f, 1.f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
// The headline sits between the money counter and the board; the card rises from the bottom over
// the tray and the power-up bar, so the full board stays in view above it.
constexpr float kHeadlineY = -180.f;
constexpr glm::vec2 kHeadlineSize{430.f, 60.f};
// It stays low (over the tray and the power-up bar) so that the board above stays in view: one
// row of choices, side by side when there are two.
constexpr float kCardWidth = 500.f;
constexpr float kCardHeight = 250.f;
constexpr float kCardBottom = 16.f;
constexpr glm::vec2 kWideButton{320.f, 66.f};
constexpr glm::vec2 kHalfButton{228.f, 66.f};
constexpr float kButtonsY = -140.f; // from the card's top edge
constexpr float kButtonsApart = 240.f;
constexpr float kDimAlpha = 0.5f;

float EaseOutCubic(float u) {
    const float v = 1.f - std::clamp(u, 0.f, 1.f);
    return 1.f - v * v * v;
}

Board::RewardedPowerUpOffer* VideoOffer() { return engine::FindObjectOfType<Board::RewardedPowerUpOffer>(); }

} // namespace

SecondChance& SecondChance::Create() {
    const shell::ShellLook s;
    engine::Canvas& canvas = look::RootCanvas("SecondChancePanel", kSortingOrder, s);
    engine::GameObject& rootGo = canvas.gameObject();
    engine::Transform& r = rootGo.transform();

    // The dim takes every press while the offer shows: nothing reaches the board or the bars.
    engine::GameObject& dimGo = look::Fill("Dim", r);
    engine::Image& dimImage = look::Rounded(dimGo, glm::vec4(glm::vec3(s.dim), 0.f), 0.f, true);

    engine::GameObject& head = look::Centered("Headline", r, kTop, kHeadlineSize, {0.f, kHeadlineY});
    look::Rounded(head, glm::vec4(glm::vec3(s.chip), 0.96f), kHeadlineSize.y * 0.5f);
    engine::Text& headText = look::LabelChild(head.transform(), "Text", "No space left!", 30, s.white, true);

    engine::GameObject& cardGo = look::Element("Card", &r, {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f},
                                               {kCardWidth, kCardHeight}, {0.f, kCardBottom});
    look::Rounded(cardGo, s.card, s.cardRadius);
    engine::Transform& c = cardGo.transform();
    engine::GameObject& badge = look::Centered("Badge", c, kTop, {72.f, 72.f}, {0.f, 0.f});
    look::Rounded(badge, s.orange, 36.f);
    engine::GameObject& icon = look::Centered("Icon", badge.transform(), kCentre, {48.f, 48.f}, {0.f, 0.f});
    icon.transform().SetLocalScale(glm::vec3(0.95f, 0.95f, 1.f));
    DrawHammerIcon(icon.transform(), s.white);
    engine::GameObject& title = look::Centered("Title", c, kTop, {460.f, 40.f}, {0.f, -56.f});
    engine::Text& titleLabel = look::Label(title, "Smash a holder, play on", 28, s.cardText, true);
    engine::GameObject& line = look::Centered("Line", c, kTop, {460.f, 28.f}, {0.f, -87.f});
    engine::Text& lineLabel = look::Label(line, "", 21, s.mutedText, false);

    engine::GameObject& use = look::Centered("UseHammerButton", c, kTop, kWideButton, {0.f, kButtonsY});
    engine::Button& useBtn = look::TextButton(use, "USE HAMMER", 28, s.orange, s.buttonRadius, s.white);

    // Bought: the price with its coin on a light tag at the button's right end.
    engine::GameObject& buy = look::Centered("BuyHammerButton", c, kTop, kHalfButton, {0.f, kButtonsY});
    engine::Button& buyBtn = look::TextButton(buy, "BUY", 28, s.orange, s.buttonRadius, s.white);
    if (engine::Transform* label = buy.transform().Find("Label"))
        engine::RectTransform::Of(label->gameObject()).SetAnchoredPosition({-52.f, 0.f});
    engine::GameObject& tag = look::Element("PriceTag", &buy.transform(), {1.f, 0.5f}, {1.f, 0.5f}, {1.f, 0.5f},
                                            {112.f, 44.f}, {-11.f, 0.f});
    look::Rounded(tag, s.card, 22.f);
    engine::GameObject& coin =
        look::Element("Coin", &tag.transform(), {0.f, 0.5f}, {0.f, 0.5f}, {0.5f, 0.5f}, {24.f, 24.f}, {22.f, 0.f});
    look::Rounded(coin, s.gold, 12.f);
    engine::GameObject& price =
        look::Element("Price", &tag.transform(), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {-40.f, 0.f}, {18.f, 0.f});
    engine::Text& priceLabel = look::Label(price, "", 22, s.cardText, true);

    // Paid by a video: the ad badge of the rewarded offers at the button's left end.
    engine::GameObject& video = look::Centered("WatchAdButton", c, kTop, kHalfButton, {0.f, kButtonsY});
    engine::Button& videoBtn = look::TextButton(video, "FREE", 28, s.green, s.buttonRadius, s.white);
    if (engine::Transform* label = video.transform().Find("Label"))
        engine::RectTransform::Of(label->gameObject()).SetAnchoredPosition({42.f, 0.f});
    engine::GameObject& adBadge = look::Element("AdBadge", &video.transform(), {0.f, 0.5f}, {0.f, 0.5f},
                                                {0.f, 0.5f}, {76.f, 38.f}, {12.f, 0.f});
    look::Rounded(adBadge, s.gold, 19.f);
    look::LabelChild(adBadge.transform(), "Text", "\u25B6 AD", 19, s.cardText, true);

    engine::GameObject& decline =
        look::Element("NoThanksButton", &c, {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {220.f, 48.f}, {0.f, 14.f});
    engine::Button& declineBtn = look::TextButton(decline, "No thanks", 23, s.track, 26.f, s.cardText);

    SecondChance prototype;
    prototype.root = rootGo.handle();
    prototype.dim = engine::Handle<engine::Image>(&dimImage);
    prototype.headline = head.handle();
    prototype.headlineText = engine::Handle<engine::Text>(&headText);
    prototype.card = cardGo.handle();
    prototype.titleText = engine::Handle<engine::Text>(&titleLabel);
    prototype.lineText = engine::Handle<engine::Text>(&lineLabel);
    prototype.useButton = engine::Handle<engine::Button>(&useBtn);
    prototype.buyButton = engine::Handle<engine::Button>(&buyBtn);
    prototype.priceText = engine::Handle<engine::Text>(&priceLabel);
    prototype.videoButton = engine::Handle<engine::Button>(&videoBtn);
    prototype.declineButton = engine::Handle<engine::Button>(&declineBtn);
    // The offer lives on an object of its own that stays active while its panel is hidden: it
    // follows the hammer it handed over.
    SecondChance& offer = engine::GameObject::Create(kName).AddComponent<SecondChance>(prototype);
    offer.Hide();
    return offer;
}

void SecondChance::Awake() {
    if (_wired) return;
    _wired = true;
    if (auto* b = useButton.get()) b->onClick.Add([this] { Use(); }, this);
    if (auto* b = buyButton.get()) b->onClick.Add([this] { Use(); }, this);
    if (auto* b = videoButton.get()) b->onClick.Add([this] { Watch(); }, this);
    if (auto* b = declineButton.get()) b->onClick.Add([this] { Decline(); }, this);
}

void SecondChance::OnInject(engine::Container& container) {
    _level = container.Resolve<Managers::Level>("SecondChance");
    _bar = container.Resolve<LevelProgressBar>("SecondChance");
    _fGrid = container.Resolve<Grid::FGrid>("SecondChance");
    _dragInput = container.Resolve<Input::DragInput>("SecondChance");
    _matchManager = container.Resolve<MatchManager>("SecondChance");
}

std::string SecondChance::Headline() const {
    const LevelProgressBar* bar = _bar.get();
    const int32_t blasted = bar ? static_cast<int32_t>(bar->CurrentMergeAmount()) : 0;
    const int32_t goal = bar ? static_cast<int32_t>(bar->mergeAmountToBeat()) : 0;
    return fmt::format("No space left! {}/{}", blasted, goal);
}

SecondChance::Options SecondChance::Available() const {
    Options o;
    const HammerUI* hammer = _hammer.get();
    if (!hammer || !PowerUpPrefs::GetPowerUpUnlocked(PowerUpType::Hammer)) return o;
    o.held = PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer) >= 1;
    if (o.held) return o;
    o.buy = hammer->CanBuy();
    const Board::RewardedPowerUpOffer* offer = VideoOffer();
    o.video = offer && offer->VideoAvailable();
    return o;
}

bool SecondChance::TakeOver(Managers::Level& level) {
    if (_phase != Phase::Idle) return true;
    if (!Remotes::SecondChanceRemotes::SecondChanceRemoteSo::OfferWhenOutOfRoom()) return false;
    if (level.HasEnded()) return false;
    _level = engine::Handle<Managers::Level>(&level);
    if (!_hammer) _hammer = engine::Handle<HammerUI>(engine::FindObjectOfType<HammerUI>());
    if (!Available().Any()) return false;

    // A power-up armed while the last placement resolved gives way to the offer (closing keeps its use).
    for (PowerUpUI* button : engine::FindObjectsOfType<PowerUpUI>())
        if (button->IsPowerUpActive) button->OnClickedClose();
    // A holder in the hand goes back to its slot; the board takes no drag while the offer shows.
    if (Input::DragInput* drag = _dragInput.get()) drag->SetIsActive(false);

    if (engine::Text* t = headlineText.get()) t->SetText(Headline());
    if (engine::GameObject* go = root.get()) go->SetActive(true);
    if (engine::GameObject* h = headline.get()) h->SetActive(true);
    if (engine::GameObject* c = card.get()) c->SetActive(false);
    // felt as well as seen: the level is in danger
    feedback::HapticManager::Haptic(CV::Velk::Haptic::HapticType::Warning);
    _phase = Phase::Beat;
    _elapsed = 0.f;
    LayOut(0.f, 0.f);
    return true;
}

bool SecondChance::OpenCard() {
    const Options o = Available();
    if (!o.Any()) return false;
    const int count = PowerUpPrefs::GetPowerUpCount(PowerUpType::Hammer);
    if (engine::Text* t = lineText.get())
        t->SetText(o.held ? fmt::format("You have {} hammer{}", count, count == 1 ? "" : "s")
                          : std::string("A hammer frees a cell"));
    if (engine::Text* t = priceText.get())
        t->SetText(CV::Velk::Economy::MoneyFormatter::FormatMoney(PowerUpPrices::GetPrice(PowerUpType::Hammer)));
    if (engine::Text* t = headlineText.get()) t->SetText(Headline());

    // one choice in the middle, two side by side
    const bool both = o.buy && o.video;
    auto place = [&](engine::Button* b, bool on, float x) {
        if (!b) return;
        b->gameObject().SetActive(on);
        if (on) engine::RectTransform::Of(b->gameObject()).SetAnchoredPosition({x, kButtonsY});
    };
    place(useButton.get(), o.held, 0.f);
    place(buyButton.get(), o.buy, both ? -kButtonsApart * 0.5f : 0.f);
    place(videoButton.get(), o.video, both ? kButtonsApart * 0.5f : 0.f);
    _cardHeight = kCardHeight;
    if (engine::GameObject* c = card.get()) c->SetActive(true);
    if (engine::Button* b = declineButton.get()) b->gameObject().SetActive(false);
    if (engine::GameObject* go = root.get()) go->SetActive(true);
    if (engine::GameObject* h = headline.get()) h->SetActive(true);
    if (Input::DragInput* drag = _dragInput.get()) drag->SetIsActive(false);
    _phase = Phase::Offer;
    _elapsed = 0.f;
    LayOut(0.f, 0.f); // the dim comes up with the card
    CV::Velk::Analytics::AnalyticsManager::LogPromptOfferedEvent(kPlacement);
    return true;
}

void SecondChance::Hide() {
    if (engine::GameObject* go = root.get()) go->SetActive(false);
}

void SecondChance::Use() {
    if (_phase != Phase::Offer) return;
    HammerUI* hammer = _hammer.get();
    Hide();
    // the hammer in the hand: the board waits for its tap, the drag comes back when it has acted
    if (hammer && hammer->Arm()) {
        _phase = Phase::Hammer;
        return;
    }
    _phase = Phase::Idle;
    OfferAgainOrFail();
}

void SecondChance::Watch() {
    if (_phase != Phase::Offer) return;
    Board::RewardedPowerUpOffer* offer = VideoOffer();
    engine::Handle<SecondChance> self(this);
    Hide();
    _phase = Phase::Video;
    const bool asked = offer && offer->Watch(
                                    kVideoPlacement,
                                    [self] {
                                        SecondChance* sc = self.get();
                                        if (!sc || sc->_phase != Phase::Video) return;
                                        HammerUI* hammer = sc->_hammer.get();
                                        if (hammer) hammer->GrantRewardedUse();
                                        if (hammer && hammer->Arm()) {
                                            sc->_phase = Phase::Hammer;
                                            return;
                                        }
                                        sc->_phase = Phase::Idle;
                                        sc->OfferAgainOrFail();
                                    },
                                    [self] {
                                        SecondChance* sc = self.get();
                                        if (!sc || sc->_phase != Phase::Video) return;
                                        sc->_phase = Phase::Idle;
                                        sc->OfferAgainOrFail();
                                    });
    if (!asked) {
        _phase = Phase::Idle;
        OfferAgainOrFail();
    }
}

void SecondChance::Decline() {
    if (_phase != Phase::Offer) return;
    Hide();
    _phase = Phase::Idle;
    CV::Velk::Analytics::AnalyticsManager::LogPromptDeclinedEvent(kPlacement);
    if (Managers::Level* level = _level.get()) level->FailLevel();
}

void SecondChance::OfferAgainOrFail() {
    Managers::Level* level = _level.get();
    if (!level || level->HasEnded()) return;
    if (FreeCells() > 0) {
        // saved: play goes on (the drag is the player's again)
        if (Input::DragInput* drag = _dragInput.get(); drag && !drag->IsClosed()) drag->SetIsActive(true);
        return;
    }
    if (OpenCard()) return;
    level->FailLevel();
}

bool SecondChance::BoardAtRest() const {
    const MatchManager* matches = _matchManager.get();
    const Grid::FGrid* grid = _fGrid.get();
    if (!matches || !grid || !grid->Initialized() || grid->FGridSoTiles().empty()) return false;
    // a board the player has not played on yet (a designer's, filled or not) waits for a placement
    const Input::DragInput* drag = _dragInput.get();
    if (!drag || drag->MoveCount <= 0) return false;
    return !matches->IsMerging() && grid->DestructionsUnderWay() == 0 && Managers::Level::PlayingLevel;
}

int32_t SecondChance::FreeCells() const {
    const Grid::FGrid* grid = _fGrid.get();
    if (!grid) return 0;
    int32_t free = 0;
    for (const auto& cell : grid->FGridSoTiles())
        if (cell && cell->IsActive && cell->IsEmpty()) ++free;
    return free;
}

bool SecondChance::SeenCellStillFree() const {
    const Grid::FGrid* grid = _fGrid.get();
    if (!grid || _freeCell >= grid->FGridSoTiles().size()) return false;
    const auto& cell = grid->FGridSoTiles()[_freeCell];
    return cell && cell->IsActive && cell->IsEmpty();
}

bool SecondChance::NoFreeCell() const {
    const Grid::FGrid* grid = _fGrid.get();
    if (!grid) return true;
    const auto& cells = grid->FGridSoTiles();
    for (size_t i = 0; i < cells.size(); ++i)
        if (const auto& cell = cells[i]; cell && cell->IsActive && cell->IsEmpty()) {
            _freeCell = i;
            return false;
        }
    _freeCell = cells.size();
    return true;
}

void SecondChance::LayOut(float cardIn, float dimAlpha) {
    const bool still = shell::ViewSettings::ReduceMotion();
    if (engine::Image* d = dim.get()) {
        glm::vec4 c = d->color();
        c.w = dimAlpha;
        d->SetColor(c);
    }
    if (engine::GameObject* c = card.get()) {
        const float u = still ? 1.f : EaseOutCubic(cardIn);
        const float hidden = -_cardHeight - 40.f;
        engine::RectTransform::Of(*c).SetAnchoredPosition({0.f, hidden + (kCardBottom - hidden) * u});
    }
    if (engine::GameObject* h = headline.get()) {
        // the headline pops in over the first fifth of a second
        const float pop = still || _phase != Phase::Beat ? 1.f : std::min(_elapsed / 0.2f, 1.f);
        const float s = pop < 1.f ? 0.7f + 0.45f * pop : 1.f + 0.15f * std::max(0.f, 1.f - (_elapsed - 0.2f) / 0.12f);
        h->transform().SetLocalScale(glm::vec3(std::max(s, 0.f), std::max(s, 0.f), 1.f));
    }
}

void SecondChance::Update() {
    Managers::Level* level = _level.get();
    if (_phase != Phase::Idle && level && level->HasEnded()) {
        // the level ended some other way (a late count reached the goal): nothing more to offer
        Hide();
        _phase = Phase::Idle;
        return;
    }
    const float dt = engine::Time::unscaledDeltaTime();
    switch (_phase) {
    case Phase::Beat:
        _elapsed += dt;
        LayOut(0.f, 0.f);
        if (_elapsed >= kBeatSeconds && !OpenCard()) {
            Hide();
            _phase = Phase::Idle;
            if (level) level->FailLevel();
        }
        break;
    case Phase::Offer:
        _elapsed += dt;
        LayOut(kCardInSeconds > 0.f ? _elapsed / kCardInSeconds : 1.f,
               kDimAlpha * std::min(_elapsed / kCardInSeconds, 1.f));
        if (_elapsed >= kDeclineDelaySeconds)
            if (engine::Button* b = declineButton.get(); b && !b->gameObject().activeSelf())
                b->gameObject().SetActive(true);
        break;
    case Phase::Hammer:
        // the hammer has come down (a cell is free: play on) or was put away (the card again)
        if (const HammerUI* hammer = _hammer.get(); !hammer || !hammer->IsPowerUpActive) {
            _phase = Phase::Idle;
            OfferAgainOrFail();
        }
        break;
    case Phase::Idle:
        // A full board at rest that no resolution brought here: a board saved while the offer
        // showed and built again when the level resumed. It gets the failure check it never had.
        // A cell seen free stays free until something is put on it: while it is, one look at it
        // answers, and the board is counted again only once it has been taken and all is still.
        if (level && !level->HasEnded() && !SeenCellStillFree() && BoardAtRest() && NoFreeCell()) {
            if (!TakeOver(*level)) level->FailLevel();
        }
        break;
    case Phase::Video: break;
    }
}

} // namespace Main::Scripts::UI::PowerUpUIs
