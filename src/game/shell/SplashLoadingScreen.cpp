/*
 * Animates the start scene's loading text and fills in the product's icon and name. Awake shows
 * the first text and starts an endless routine that steps through the array; Setup is separate and
 * doesn't depend on the routine.
 */
#include "game/shell/SplashLoadingScreen.h"

#include <algorithm>
#include <cctype>

#include "engine/ui/UI.h"
#include "game/framework/BetterWaitForSeconds.h"
#include "game/shell/GameConfigsSO.h"

namespace CV::Velk::SceneManagement {

void SplashLoadingScreen::Awake() {
    currentIndex = 0;
    Show();
    StartRoutine(Cycle());
}

engine::Routine SplashLoadingScreen::Cycle() {
    for (;;) {
        co_await BetterWaitForSeconds::Wait(0.5f);
        // The remainder keeps the index inside the array: with four texts, 3 goes to (3 + 1) % 4 =
        // 0.
        currentIndex = (currentIndex + 1) % static_cast<int>(loadingTextArray.size());
        Show();
    }
}

void SplashLoadingScreen::Show() {
    if (auto* text = loadingText.get()) text->SetText(loadingTextArray[static_cast<size_t>(currentIndex)]);
}

void SplashLoadingScreen::Setup() {
    std::shared_ptr<const GameConfigsSO> configs = GameConfigsSO::GetGameConfigsSO();
    if (!configs) return;
    if (auto* icon = gameIconAnimation.get()) icon->SetSprite(configs->icon);
    if (auto* name = productNameText.get()) {
        std::string upper = configs->productName;
        // toupper needs a value in unsigned char's range; a negative char would be undefined
        // behaviour.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        name->SetText(std::move(upper));
    }
}

} // namespace CV::Velk::SceneManagement
