#pragma once
// On a success screen: names the level ("Level 12 complete!") and what was done, counts the level's
// prize up ("+0" to "+100") and bursts confetti out of the badge once the screen has faded in, and
// wakes the money panel's pre-placed coins so that they fly into the counter. With reduced motion
// the prize shows at once and nothing bursts.
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace shell {

class SuccessPrize : public engine::Component {
public:
    SuccessPrize() = default;
    SuccessPrize(const SuccessPrize& other)
        : engine::Component(other), row(other.row), amountText(other.amountText), title(other.title),
          line(other.line), confetti(other.confetti) {}

    /// The prize row (hidden when the level pays nothing) and its label.
    engine::Handle<engine::GameObject> row;
    engine::Handle<engine::Text> amountText;
    /// The card's title and line, written when the screen shows.
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> line;
    /// The confetti pieces, hidden at the badge until the burst.
    std::vector<engine::Handle<engine::RectTransform>> confetti;

    /// Seconds of the prize's count-up and of the burst.
    static constexpr float kCountSeconds = 0.8f;
    static constexpr float kBurstSeconds = 1.1f;
    /// The title for a level number.
    static std::string TitleFor(int level);

    /// The coins have been sent in this showing of the screen.
    bool coinsSent() const { return _sent; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void ShowAmount(float shown);
    int _prize = 0;
    bool _sent = false;
    float _sinceShown = 0.f;
};

} // namespace shell
