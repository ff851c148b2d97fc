/*
 * Maps a one-based level number to an entry of one of two scene lists, wrapping within the chosen
 * list.
 */
#include "game/shell/LevelSceneChoice.h"

namespace CV::Velk::SceneManagement {

const SceneReference* LevelSceneChoice(int64_t level, const SceneLoadSettingsSO& lists) {
    int64_t l = level < 1 ? 1 : level;
    const auto t = static_cast<int64_t>(lists.tutorialScenes.size());
    const std::vector<SceneReference>* list = &lists.tutorialScenes;
    if (l > t) {
        l -= t;
        list = &lists.gameSceneList;
    }
    const auto n = static_cast<int64_t>(list->size());
    if (n == 0) return nullptr;
    // With 5 scenes, l = 10 leaves remainder 0, which stands for the fifth scene, index 4.
    int64_t r = l % n;
    if (r == 0) r = n;
    return &(*list)[static_cast<size_t>(r - 1)];
}

} // namespace CV::Velk::SceneManagement
