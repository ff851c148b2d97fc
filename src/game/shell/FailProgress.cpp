/*
 * Writes the level's result into the text at "Card/Line" on enable, taking both numbers from the
 * progress bar found in the scene.
 */
#include "game/shell/FailProgress.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UI.h"
#include "game/board/LevelProgressBar.h"

namespace shell {

std::string FailProgress::Line(int blasted, int goal) {
    return fmt::format("You blasted {} of {} rings", blasted, goal);
}

void FailProgress::OnEnable() {
    const auto* bar = engine::FindObjectOfType<Main::Scripts::UI::LevelProgressBar>();
    engine::Transform* line = transform().Find("Card/Line");
    engine::Text* text = line ? line->gameObject().GetComponent<engine::Text>() : nullptr;
    // Without a bar or a text component the line keeps its previous words.
    if (!bar || !text) return;
    // The casts drop any fraction, so 52.9 would read as 52.
    text->SetText(Line(static_cast<int>(bar->CurrentMergeAmount()), static_cast<int>(bar->mergeAmountToBeat())));
}

} // namespace shell
