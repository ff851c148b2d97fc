#pragma once
// The level flow's one rule from a level number to what is played: levels 1..T are the T tutorial
// levels, once, in order; later numbers go through the game levels in a cycle. A number of 0 or
// less (a damaged or hand-edited store) plays level 1. GameManager picks the scene of the stored
// level with it (for the start-up, the result screens' buttons, the map and the bot alike), and the
// tools name the content level of a number with it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/GameSettings.h"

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

/// The scene of level `number` in these scene lists, or none when the list it falls in is empty.
const CV::Velk::SceneManagement::SceneReference* SceneOfLevel(int32_t number,
                                                              const CV::Velk::SceneManagement::SceneLoadSettingsSO& lists);

/// The shipped levels in play order: the content levels of the game settings' scene lists.
struct LevelNames {
    std::vector<std::string> tutorialLevels;
    std::vector<std::string> gameLevels;
};
/// None (logged) when the game settings give no scene lists.
std::optional<LevelNames> ShippedLevels();

} // namespace shell
