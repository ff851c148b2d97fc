#pragma once
// The start scene's loading text: "LOADING." with one more dot every half second, then none, then
// again from one.
#include <array>
#include <string>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace CV::Velk::SceneManagement {

class SplashLoadingScreen : public engine::Component {
public:
    SplashLoadingScreen() = default;
    SplashLoadingScreen(const SplashLoadingScreen& other) = default;

    engine::Handle<engine::Image> gameIconAnimation;
    engine::Handle<engine::Text> productNameText;
    engine::Handle<engine::Text> loadingText;
    std::array<std::string, 4> loadingTextArray{"LOADING.", "LOADING..", "LOADING...", "LOADING"};
    int currentIndex = 0;

    /// Shows the product's icon and its name in upper case (from the game configs).
    void Setup();

protected:
    void Awake() override;

private:
    engine::Routine Cycle();
    void Show();
};

} // namespace CV::Velk::SceneManagement
