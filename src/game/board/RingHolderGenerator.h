#pragma once
// The tray: fills every slot with a new holder when the level starts and again each time the last
// slot has been emptied, replaces the waiting holders for the refresh power-up, and keeps the list of
// holders standing on the board (whose colours steer the colour draw).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"

namespace engine {
class Container;
}
namespace Main::Scripts::Managers {
class Level;
}
namespace Main::Scripts::Input {
class DragInput;
}

namespace Main::Scripts::RingHolders {

class RingHolder;
class DragSlot;

class RingHolderGenerator : public engine::Component {
public:
    /// Colour draws allowed for one holder before the generator gives up on finding a valid one
    /// (level data that can never give one would otherwise hang the game).
    static constexpr int MaxColorDraws = 10000;

    RingHolderGenerator() = default;
    /// A copy takes the authored settings; its board list and counters start empty.
    RingHolderGenerator(const RingHolderGenerator& other);

    // ---- authored settings ----
    /// The empty holder template every tray holder is made from.
    engine::Handle<RingHolder> ringHolderTemplate;
    /// The colours this level may use (must not be empty).
    std::vector<Utilities::MatchColor> levelColors;
    /// Ring colours of the first three holders of the level; used only when all three are non-empty.
    std::vector<Utilities::MatchColor> firstColorSet;
    std::vector<Utilities::MatchColor> firstColorSet2;
    std::vector<Utilities::MatchColor> firstColorSet3;

    /// The tray is filled when the level starts; off for a level built from its saved state,
    /// whose tray comes with it.
    bool fillsTrayAtStart = true;

    // ---- injected collaborators ----
    engine::Handle<Input::DragInput> _dragInput;
    engine::Handle<Managers::Level> _level;

    /// Holders standing on the board.
    const std::vector<engine::Handle<RingHolder>>& RingHolders() const { return _ringHolders; }

    /// Fills every slot with a new holder; start is true only for the level's first fill. Each
    /// holder's ring count, colours and tips are drawn before it is made, so a level whose
    /// parameters cannot be read (LevelConfigError) leaves the slot empty rather than half-made.
    void GenerateRingHolders(bool start);
    /// Makes one tray holder in a slot: a copy of the holder template through the scene's
    /// container, named with the running number, given its rings and tips, sitting exactly on the
    /// slot and handed to it, its rings gliding onto their places. Null (logged) without a
    /// template or a scene.
    RingHolder* CreateRingHolder(DragSlot& slot, const std::vector<Utilities::MatchColor>& colors,
                                 Utilities::RingHolderTipsType tips);
    /// Fills the tray only when every slot is empty.
    void TryGenerateRingHolders();
    /// Replaces the holders still waiting (the refresh power-up).
    void ReGenerateRingHolders();
    void AddRingHolder(RingHolder& holder);
    void RemoveRingHolder(RingHolder& holder);

    /// A colour for a new ring: with board colours present, r in [0, 100] above sameColorPercentage
    /// picks one of them; otherwise any of levelColors.
    Utilities::MatchColor GetRandomColor();
    /// The six totals over the board's holders.
    void CalculateColors();
    void CalculateActiveColorCount();
    /// Regroups a candidate in place: one run per colour, smaller runs first (ties in order of first
    /// appearance). Returns false when a colour occurs more than 3 times (the candidate is thrown away).
    static bool FixColors(std::vector<Utilities::MatchColor>& colors);
    /// The tips of a new holder: one closed end with chance oneTipClosedPercentage.
    Utilities::RingHolderTipsType DrawTips() const;

    /// Level parameters, read afresh on every use.
    int32_t minRingAmount() const;
    int32_t maxRingAmount() const;
    float sameColorPercentage() const;
    float oneTipClosedPercentage() const;

    /// Colour totals of the last CalculateColors.
    int32_t TotalOf(Utilities::MatchColor c) const { return _amounts.at(static_cast<size_t>(c)); }
    int32_t ActiveColorCount() const { return _activeColorCount; }
    bool FirstSetInit() const { return _firstSetInit; }
    /// The running number the next holder's name gets.
    int32_t HolderIndex() const { return _index; }
    void SetHolderIndex(int32_t index) { _index = index; }

protected:
    void Start() override;
    void OnInject(engine::Container& container) override;

private:
    std::vector<Utilities::MatchColor> DrawColors(int32_t count);
    std::vector<DragSlot*> Slots() const;

    std::vector<engine::Handle<RingHolder>> _ringHolders;
    std::array<std::vector<Utilities::MatchColor>, 3> firstColorSets;
    bool _firstSetInit = false;
    int32_t _index = 0;
    std::array<int32_t, 6> _amounts{};
    int32_t _activeColorCount = 0;
};

} // namespace Main::Scripts::RingHolders
