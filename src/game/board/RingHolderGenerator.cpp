/*
 * Fills tray slots with randomly drawn holders and tracks the holders whose colours weigh on later
 * draws. A fill goes slot by slot: ring count, colours and tips are settled first, then
 * CreateRingHolder builds the object. Drawn colours pass through GetRandomColor, which recounts
 * the registered holders, and FixColors, which groups them or rejects the set. OnInject has to run
 * before a fill, because the slots come from the drag input and the ranges and odds from the
 * level.
 */
#include "game/board/RingHolderGenerator.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Container.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/board/DragInput.h"
#include "game/board/DragSlot.h"
#include "game/board/Level.h"
#include "game/board/RingHolder.h"
#include "game/framework/RandomItem.h"

namespace Main::Scripts::RingHolders {

using Utilities::MatchColor;
using Utilities::RingHolderTipsType;
using CV::Velk::Utilities::EnumerableExtensions;

// The preset array and its flag are left out because Start rebuilds them from the three copied
// sets.
RingHolderGenerator::RingHolderGenerator(const RingHolderGenerator& other)
    : engine::Component(other), ringHolderTemplate(other.ringHolderTemplate), levelColors(other.levelColors),
      firstColorSet(other.firstColorSet), firstColorSet2(other.firstColorSet2), firstColorSet3(other.firstColorSet3),
      fillsTrayAtStart(other.fillsTrayAtStart), _dragInput(other._dragInput), _level(other._level) {}

void RingHolderGenerator::OnInject(engine::Container& container) {
    _dragInput = container.Resolve<Input::DragInput>("RingHolderGenerator");
    _level = container.Resolve<Managers::Level>("RingHolderGenerator");
}

void RingHolderGenerator::Start() {
    // All or nothing: with one set empty the flag stays false and the first fill draws all its
    // colours. This has to come before the fill below, which reads both the flag and the array.
    if (!firstColorSet.empty() && !firstColorSet2.empty() && !firstColorSet3.empty()) {
        firstColorSets = {firstColorSet, firstColorSet2, firstColorSet3};
        _firstSetInit = true;
    }
    if (fillsTrayAtStart) GenerateRingHolders(true);
}

int32_t RingHolderGenerator::minRingAmount() const { return _level->MinRingAmount(); }
int32_t RingHolderGenerator::maxRingAmount() const { return _level->MaxRingAmount(); }
float RingHolderGenerator::sameColorPercentage() const {
    return static_cast<float>(_level->SameColorPercentage());
}
float RingHolderGenerator::oneTipClosedPercentage() const {
    return static_cast<float>(_level->OneTipClosedPercentage());
}

std::vector<DragSlot*> RingHolderGenerator::Slots() const {
    std::vector<DragSlot*> out;
    const Input::DragInput* input = _dragInput.get();
    if (!input) {
        engine::Log::Error("RingHolderGenerator on '" + gameObject().name() + "' has no drag input, so no tray slots");
        return out;
    }
    // Null handles are dropped, so an index into the result counts live slots and can differ from
    // the index in DragSlots().
    for (const auto& slot : input->DragSlots())
        if (DragSlot* s = slot.get()) out.push_back(s);
    return out;
}

void RingHolderGenerator::GenerateRingHolders(bool start) {
    if (!ringHolderTemplate) {
        engine::Log::Error("RingHolderGenerator on '" + gameObject().name() + "' has no holder template");
        return;
    }
    const std::vector<DragSlot*> slots = Slots();
    // Read parameters are checked; parameters set in code are held to what a holder can show.
    using Remotes::Level_Remote::LevelRemote;
    const int32_t asked[2] = {minRingAmount(), maxRingAmount()};
    // The lower bound is settled first and then serves as the floor for the upper one, so the
    // range can't be inverted: 3 to 2 becomes 3 to 3 when the limit allows 3.
    const int32_t fewest = std::clamp(asked[0], 1, LevelRemote::kMaxRingAmount);
    const int32_t most = std::clamp(asked[1], fewest, LevelRemote::kMaxRingAmount);
    if (fewest != asked[0] || most != asked[1])
        engine::Log::Error(fmt::format("RingHolderGenerator on '{}': rings per new holder {} to {} are held to {} to {}",
                                       gameObject().name(), asked[0], asked[1], fewest, most));
    for (size_t i = 0; i < slots.size(); ++i) {
        // Drawn for preset holders too, but there the length of the preset decides the ring count.
        const int32_t n = engine::Random::Range(fewest, most + 1);
        // Presets are indexed by slot; a tray with more than three slots draws the others.
        std::vector<MatchColor> colors;
        if (start && _firstSetInit && i < firstColorSets.size())
            colors = firstColorSets[i];
        else
            colors = DrawColors(n);
        // A preset fixes only the colours; its tips are still random.
        const RingHolderTipsType tips = DrawTips();
        CreateRingHolder(*slots[i], colors, tips);
    }
}

RingHolder* RingHolderGenerator::CreateRingHolder(DragSlot& slot, const std::vector<MatchColor>& colors,
                                                  RingHolderTipsType tips) {
    RingHolder* holderTemplate = ringHolderTemplate.get();
    engine::Scene* scene = gameObject().scene();
    if (!holderTemplate || !scene) {
        engine::Log::Error("RingHolderGenerator on '" + gameObject().name() +
                           (holderTemplate ? "' is not in a scene" : "' has no holder template"));
        return nullptr;
    }
    engine::GameObject& go = scene->container().Instantiate(holderTemplate->gameObject(), &slot.transform());
    // The number is appended to the name the copy already has, and it moves on only when a holder
    // was really made.
    go.SetName(go.name() + std::to_string(_index));
    ++_index;
    RingHolder* holder = go.GetComponent<RingHolder>();
    // RingHolderVisual reads this slot to size a waiting holder; without it the holder would be
    // drawn at scale 1.
    holder->PlacedDragSlot = engine::Handle<DragSlot>(&slot);
    holder->Init(colors, tips);
    // The holder is a child of the slot, so a zero local position puts it on the slot's origin.
    go.transform().SetLocalPosition(glm::vec3(0.f));
    slot.InitDraggable(*holder);
    // Comes after Init, which hands over the colours the rings are made from.
    holder->AdjustRings();
    return holder;
}

// Draws whole sets until one passes. A rejected set is discarded entirely, not repaired: A B A A A
// holds four of A, so all five rings are drawn again.
std::vector<MatchColor> RingHolderGenerator::DrawColors(int32_t count) {
    std::vector<MatchColor> candidate;
    for (int draw = 0; draw < MaxColorDraws; ++draw) {
        candidate.clear();
        for (int32_t k = 0; k < count; ++k)
            candidate.push_back(GetRandomColor());
        if (FixColors(candidate)) return candidate;
    }
    // Only level data that can never give a valid holder gets here (one colour for four or more
    // rings): better a holder that breaks the three-of-a-colour rule than a frozen game.
    std::string colours;
    for (MatchColor c : levelColors)
        colours += (colours.empty() ? "" : ", ") + std::string(Utilities::ToString(c));
    const engine::Scene* scene = gameObject().scene();
    engine::Log::Error(fmt::format(
        "Level '{}': no valid colour set for a holder of {} rings after {} draws (levelColors [{}], "
        "sameColorPercentage {}); the level's colours cannot give at most 3 rings per colour. Using the last draw.",
        scene ? scene->name() : std::string("?"), count, MaxColorDraws, colours, sameColorPercentage()));
    // Even this rejected set is grouped by colour, since FixColors rewrites it before reporting
    // failure.
    return candidate;
}

bool RingHolderGenerator::FixColors(std::vector<MatchColor>& colors) {
    // groups in order of their colour's first appearance
    std::vector<std::vector<MatchColor>> groups;
    // For A B A C B A this builds the groups AAA, BB and C.
    for (MatchColor c : colors) {
        auto it = std::find_if(groups.begin(), groups.end(), [c](const auto& g) { return g.front() == c; });
        if (it == groups.end())
            groups.push_back({c});
        else
            it->push_back(c);
    }
    // Sorting by size turns those groups into C BB AAA, so the largest run ends up last; stability
    // is what keeps equal sizes in order of appearance.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    bool valid = true;
    colors.clear();
    for (const auto& g : groups) {
        // The loop carries on after a failure so that colors gets back all its rings.
        if (g.size() > 3) valid = false;
        colors.insert(colors.end(), g.begin(), g.end());
    }
    return valid;
}

RingHolderTipsType RingHolderGenerator::DrawTips() const {
    // With a chance of 30, a draw of 12 closes one end, start or end picked by a second draw,
    // while 30 itself leaves both open. BothClosed is never drawn here.
    const float r = engine::Random::Range(0.f, 100.f);
    if (r < oneTipClosedPercentage())
        return engine::Random::Range(0, 2) == 0 ? RingHolderTipsType::StartClosed : RingHolderTipsType::EndClosed;
    return RingHolderTipsType::BothOpen;
}

void RingHolderGenerator::TryGenerateRingHolders() {
    const std::vector<DragSlot*> slots = Slots();
    // Also true for an empty slot list, in which case the fill has nothing to loop over.
    if (std::all_of(slots.begin(), slots.end(), [](const DragSlot* s) { return s->IsEmpty; }))
        GenerateRingHolders(false);
}

void RingHolderGenerator::ReGenerateRingHolders() {
    for (DragSlot* slot : Slots()) {
        if (slot->IsEmpty) continue;
        // Fetched while the slot is still occupied, before SetEmpty releases it.
        auto* holder = dynamic_cast<RingHolder*>(slot->PlacedDragObj());
        slot->SetEmpty();
        if (!holder) continue;
        holder->RemoveAllRings();
        // Taken off the board list before its object is destroyed; does nothing if it was never
        // listed.
        RemoveRingHolder(*holder);
        engine::Destroy(&holder->gameObject()); // its rings go with it
    }
    // Passing false keeps the level's presets from coming back on a refresh.
    GenerateRingHolders(false);
}

// Add a holder once only: a second entry would count its colours twice, and RemoveRingHolder
// erases just one entry.
void RingHolderGenerator::AddRingHolder(RingHolder& holder) { _ringHolders.emplace_back(&holder); }

void RingHolderGenerator::RemoveRingHolder(RingHolder& holder) {
    auto it = std::find_if(_ringHolders.begin(), _ringHolders.end(),
                           [&](const engine::Handle<RingHolder>& h) { return h.get() == &holder; });
    if (it != _ringHolders.end()) _ringHolders.erase(it);
}

MatchColor RingHolderGenerator::GetRandomColor() {
    // Recounted for each ring, so the totals match the current board list.
    CalculateColors();
    std::vector<MatchColor> boardColors;
    // Filtering levelColors means a colour on the board but not in the level's list is not offered
    // here.
    for (MatchColor c : levelColors)
        if (TotalOf(c) >= 1) boardColors.push_back(c);
    if (!boardColors.empty()) {
        const float r = engine::Random::Range(0.f, 100.f);
        // With sameColorPercentage at 30, a draw of 45 picks among the board's colours and a draw
        // of 20 among all level colours.
        if (r > sameColorPercentage()) return EnumerableExtensions::RandomItem(boardColors);
    }
    return EnumerableExtensions::RandomItem(levelColors);
}

void RingHolderGenerator::CalculateColors() {
    // Cleared first because the loop below adds up; otherwise totals would grow with each call.
    _amounts.fill(0);
    for (const auto& handle : _ringHolders) {
        const RingHolder* holder = handle.get();
        // Handles that no longer resolve stay in the list and count for nothing.
        if (!holder) continue;
        for (MatchColor c : Utilities::kAllMatchColors)
            _amounts[static_cast<size_t>(c)] += holder->GetAmountByColor(c);
    }
    CalculateActiveColorCount();
}

void RingHolderGenerator::CalculateActiveColorCount() {
    // Relies on _amounts being current, which is why CalculateColors calls it last.
    _activeColorCount =
        static_cast<int32_t>(std::count_if(_amounts.begin(), _amounts.end(), [](int32_t a) { return a != 0; }));
}

} // namespace Main::Scripts::RingHolders
