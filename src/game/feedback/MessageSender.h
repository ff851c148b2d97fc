#pragma once
// Toast messages: a few message holders (interface rectangles, each with a text and an AlphaGroup)
// used in rotation. A message pops up from the centre, rising a quarter of the screen while it
// grows to full size, waits, fades out and hides its holder.
#include <string>
#include <vector>

#include "engine/EngineLocal.h"
#include "engine/base/Event.h"
#include "engine/scene/Singleton.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/feedback/AlphaGroup.h"

class MessageSender : public engine::Singleton<MessageSender> {
public:
    struct MessageHolder {
        engine::Handle<engine::RectTransform> rect;
        engine::Handle<engine::Text> text;
        engine::Handle<AlphaGroup> fader;
    };

    MessageSender() = default;
    /// A copy takes the authored holders and timings; it resolves its holders on first use.
    MessageSender(const MessageSender& other);

    std::vector<engine::Handle<engine::RectTransform>> messageHolders;
    float scaleUpDuration = 0.3f;
    float alphaDuration = 0.4f;
    float waitTime = 1.f;
    engine::AnimationCurve animationCurve = engine::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);

    /// Shows a message on the next holder (restarting that holder if it still shows one).
    void SpawnMessage(const std::string& message);

    int cursor() const { return _cursor; }
    const std::vector<MessageHolder>& holders() const { return _messageHolders; }

    /// Raised with the text of every message shown.
    static inline engine::EngineLocal<engine::Event<const std::string&>> MessageSpawned;

    /// A sender with three holders on its own screen-space canvas, in the game's look.
    static MessageSender& CreateDefault(int sortingOrder = 900);

private:
    void Resolve();
    static engine::Routine MessageAnimation(engine::Handle<engine::RectTransform> rect,
                                            engine::Handle<AlphaGroup> fader, float rise, float scaleUpDuration,
                                            float waitTime, float alphaDuration, engine::AnimationCurve curve);

    std::vector<MessageHolder> _messageHolders;
    bool _resolved = false;
    int _cursor = 0;
};
