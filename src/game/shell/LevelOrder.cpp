/*
 * Turns a level number into a list and an index, and then into whatever lies there. PlaceOfLevel
 * works on the two counts alone; EntryForLevel applies its answer to names and SceneOfLevel to
 * scene references, so both agree as long as their lists have the same lengths. No state is kept
 * between calls.
 */
#include "game/shell/LevelOrder.h"

namespace shell {

std::optional<LevelPlace> PlaceOfLevel(int32_t number, std::size_t tutorialCount, std::size_t gameCount) {
    // Unsigned from here on: no sign to wrap and no overflow at either end of the int range.
    const std::size_t level = number < 1 ? 1u : static_cast<std::size_t>(number);
    if (level <= tutorialCount) return LevelPlace{true, level - 1};
    if (gameCount == 0) return std::nullopt;
    // With 3 tutorial and 5 game levels, level 4 gives index 0, and so does level 9: (9 - 3 - 1) %
    // 5 = 0.
    return LevelPlace{false, (level - tutorialCount - 1) % gameCount};
}

std::string EntryForLevel(int32_t number, const std::vector<std::string>& tutorials,
                          const std::vector<std::string>& games) {
    const std::optional<LevelPlace> place = PlaceOfLevel(number, tutorials.size(), games.size());
    if (!place) return {};
    return (place->tutorial ? tutorials : games)[place->index];
}

const CV::Velk::SceneManagement::SceneReference* SceneOfLevel(int32_t number,
                                                              const CV::Velk::SceneManagement::SceneLoadSettingsSO& lists) {
    const std::optional<LevelPlace> place =
        PlaceOfLevel(number, lists.tutorialScenes.size(), lists.gameSceneList.size());
    if (!place) return nullptr;
    // The pointer leads into the caller's lists, so it holds only while they live and are not
    // resized.
    return &(place->tutorial ? lists.tutorialScenes : lists.gameSceneList)[place->index];
}

std::optional<LevelNames> ShippedLevels() {
    const std::shared_ptr<CV::Velk::SceneManagement::SceneLoadSettingsSO> lists =
        CV::Velk::GameSettings::SelectedSceneLoadSettings();
    if (!lists) return std::nullopt; // GameSettings has logged why
    return LevelNames{lists->TutorialLevels(), lists->GameLevels()};
}

} // namespace shell
