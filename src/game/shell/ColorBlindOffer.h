#pragma once
// The first start of the game offers colour-blind mode: once the first level after the start scene
// is up, a card at the top of the screen asks "Colour-blind mode?" with TURN ON and NO THANKS. It
// does not stop play, goes by itself after kShowSeconds or when the level ends, and is asked once
// (stored "ColorBlindOffered"); the settings panel's switch stays the way to change it later.
#include "engine/scene/Component.h"

namespace shell {

class ColorBlindOffer : public engine::Component {
public:
    static constexpr const char* kOfferedKey = "ColorBlindOffered";
    static constexpr float kShowSeconds = 10.f;

    ColorBlindOffer() = default;
    ColorBlindOffer(const ColorBlindOffer& other) : engine::Component(other) {}

    /// In the start scene: waits, across scene loads, for the first level (nothing when it was
    /// offered before).
    static void Arm();
    /// The card in the level scene now.
    static void ShowCard();
    /// Whether the offer has been made on this device.
    static bool Offered();

protected:
    void Awake() override;
    void Update() override;
};

/// The card itself: closes on either answer, after kShowSeconds, or when the level ends.
class ColorBlindOfferCard : public engine::Component {
public:
    ColorBlindOfferCard() = default;
    ColorBlindOfferCard(const ColorBlindOfferCard& other) : engine::Component(other) {}
    void Answer(bool turnOn);

protected:
    void Update() override;

private:
    float _shownFor = 0.f;
};

} // namespace shell
