#pragma once
// Which scene a level number plays: levels 1 to T are the T tutorial scenes, in order; every later
// level plays the game scenes in order, starting again after the last one.
#include <cstdint>

#include "game/shell/GameSettings.h"

namespace CV::Velk::SceneManagement {

/// The scene of `level` in these lists, or none when the list in question is empty. A level of 0
/// or less (a damaged or hand-edited store) plays level 1.
const SceneReference* LevelSceneChoice(int64_t level, const SceneLoadSettingsSO& lists);

} // namespace CV::Velk::SceneManagement
