#pragma once
// The level flow's one rule from a level number to what is played: levels 1..T are the T tutorial
// levels, once, in order; later numbers go through the game levels in a cycle. A number of 0 or
// less (a damaged or hand-edited store) plays level 1. Used for scene names (the result screen, the
// window) and content names (the bot) alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shell {

struct LevelPlace {
    bool tutorial = false;
    /// Index into the tutorial list or the game list.
    std::size_t index = 0;
};

/// Where level `number` lies in lists of `tutorialCount` and `gameCount` levels; nothing when the
/// list it falls in is empty.
std::optional<LevelPlace> PlaceOfLevel(int32_t number, std::size_t tutorialCount, std::size_t gameCount);

/// The entry of level `number` in the tutorial list or the game list; empty when there is none.
std::string EntryForLevel(int32_t number, const std::vector<std::string>& tutorials,
                          const std::vector<std::string>& games);

} // namespace shell
