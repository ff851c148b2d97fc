#pragma once
// On a success screen: shows the level's prize ("+100") and, once the screen has faded in, wakes the
// money panel's pre-placed coins so that they fly into the counter.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace shell {

class SuccessPrize : public engine::Component {
public:
    SuccessPrize() = default;
    SuccessPrize(const SuccessPrize& other)
        : engine::Component(other), row(other.row), amountText(other.amountText) {}

    /// The prize row (hidden when the level pays nothing) and its label.
    engine::Handle<engine::GameObject> row;
    engine::Handle<engine::Text> amountText;

    /// The coins have been sent in this showing of the screen.
    bool coinsSent() const { return _sent; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    int _prize = 0;
    bool _sent = false;
};

} // namespace shell
