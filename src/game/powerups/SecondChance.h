#pragma once
// The second chance of a full board. When the last free cell fills and nothing moves any more, the
// board stays in view for a beat under "No space left! 52/60" (rings blasted / goal); then a card
// offers what can free a cell: the hammer the player holds, or one bought with money, or one paid
// by a rewarded video. Taking it puts the hammer in the player's hand (the card goes away, the
// board waits for the hammer's tap) and play goes on; closing the hammer without a hit brings the
// card back. "No thanks" fails the level as a full board always did (Level::FailLevel: the same
// report, in the same frame as the failure screen).
//
// The offer is made only when it can save the level (the hammer unlocked and held, affordable or
// paid by a video that can be shown now) and the remote switch (SecondChanceRemote) is on;
// otherwise the level fails at once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Object.h"
#include "game/board/OutOfRoomOffer.h"

class MatchManager;
namespace engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace engine
namespace Main::Scripts::Grid {
class FGrid;
}
namespace Main::Scripts::Input {
class DragInput;
}
namespace Main::Scripts::UI {
class LevelProgressBar;
}

namespace Main::Scripts::UI::PowerUpUIs {

class HammerUI;

class SecondChance final : public Managers::OutOfRoomOffer {
public:
    enum class Phase { Idle, Beat, Offer, Hammer, Video };

    static constexpr const char* kName = "SecondChance";
    /// The placement under which the offer and its refusal are reported, and the video's.
    static constexpr const char* kPlacement = "second_chance";
    static constexpr const char* kVideoPlacement = "second_chance_hammer";
    /// Over the level's panels and the money counter, under the settings, the toasts and the ads.
    static constexpr int kSortingOrder = 40;
    /// Seconds (real time) the full board stays in view before the card comes up.
    static constexpr float kBeatSeconds = 0.7f;
    /// Seconds the card takes to come up, and before "No thanks" can be pressed.
    static constexpr float kCardInSeconds = 0.28f;
    static constexpr float kDeclineDelaySeconds = 1.f;

    SecondChance() = default;
    SecondChance(const SecondChance& other) = default;

    /// Builds the offer (hidden) on its own canvas.
    static SecondChance& Create();

    bool TakeOver(Managers::Level& level) override;

    Phase phase() const { return _phase; }
    bool IsShowing() const { return _phase == Phase::Beat || _phase == Phase::Offer; }
    /// The headline now ("No space left! 52/60").
    std::string Headline() const;

    // ---- the panel, made by Create ----
    engine::Handle<engine::GameObject> root;
    engine::Handle<engine::Image> dim;
    engine::Handle<engine::GameObject> headline;
    engine::Handle<engine::Text> headlineText;
    engine::Handle<engine::GameObject> card;
    engine::Handle<engine::Text> titleText;
    engine::Handle<engine::Text> lineText;
    engine::Handle<engine::Button> useButton;
    engine::Handle<engine::Button> buyButton;
    engine::Handle<engine::Text> priceText;
    engine::Handle<engine::Button> videoButton;
    engine::Handle<engine::Button> declineButton;

protected:
    void Awake() override;
    void OnInject(engine::Container& container) override;
    void Update() override;

private:
    struct Options {
        bool held = false;
        bool buy = false;
        bool video = false;
        bool Any() const { return held || buy || video; }
    };
    Options Available() const;
    /// Shows the card with what can be had now; false (nothing shown) when nothing can.
    bool OpenCard();
    void Hide();
    void Use();
    void Watch();
    void Decline();
    /// Back to the card when the board is still full, or the failure when nothing is left to offer.
    void OfferAgainOrFail();
    int32_t FreeCells() const;
    /// FreeCells() == 0; notes the first free cell it finds.
    bool NoFreeCell() const;
    /// The cell NoFreeCell() last found free is free still.
    bool SeenCellStillFree() const;
    /// No chain, sweep or hammered holder is under way, and the level is being played.
    bool BoardAtRest() const;
    void LayOut(float cardIn, float dimAlpha);

    engine::Handle<Managers::Level> _level;
    engine::Handle<LevelProgressBar> _bar;
    engine::Handle<Grid::FGrid> _fGrid;
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<MatchManager> _matchManager;
    engine::Handle<HammerUI> _hammer;
    Phase _phase = Phase::Idle;
    float _elapsed = 0.f;
    float _cardHeight = 0.f;
    bool _wired = false;
    /// The last cell NoFreeCell() found free (an index into the board's cells; past them: none).
    mutable size_t _freeCell = 0;
};

} // namespace Main::Scripts::UI::PowerUpUIs
