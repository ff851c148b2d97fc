/*
 * Shows short messages on a ring of holders that are looked up once, on the first message.
 * SpawnMessage takes the holder at the cursor, resets it and starts MessageAnimation on that
 * holder's AlphaGroup, so each holder runs its own animation and can be restarted without touching
 * the others. The animation ends by switching the holder off, and the next message on it switches
 * it on again. CreateDefault builds a complete sender with its canvas and holders in code.
 */
#include "game/feedback/MessageSender.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"

MessageSender::MessageSender(const MessageSender& other)
    : engine::Singleton<MessageSender>(other), messageHolders(other.messageHolders),
      scaleUpDuration(other.scaleUpDuration), alphaDuration(other.alphaDuration), waitTime(other.waitTime),
      animationCurve(other.animationCurve) {}

// Runs once, so later changes to messageHolders are not picked up. A holder that is gone or lacks
// a part still gets an entry and keeps its turn in the rotation.
void MessageSender::Resolve() {
    _resolved = true;
    _messageHolders.clear();
    for (auto& h : messageHolders) {
        MessageHolder holder;
        holder.rect = h;
        if (engine::RectTransform* rt = h.get()) {
            holder.text = engine::Handle<engine::Text>(rt->gameObject().GetComponentInChildren<engine::Text>(true));
            holder.fader = engine::Handle<AlphaGroup>(rt->gameObject().GetComponent<AlphaGroup>());
            if (!holder.text || !holder.fader)
                engine::Log::Error("MessageSender: the message holder '" + rt->gameObject().name() +
                                   "' needs a Text and an AlphaGroup");
        }
        _messageHolders.push_back(holder);
    }
}

void MessageSender::SpawnMessage(const std::string& message) {
    if (!_resolved) Resolve();
    if (_messageHolders.empty()) {
        engine::Log::Error("MessageSender: no message holders to show \"" + message + "\"");
        return;
    }
    _cursor = std::clamp(_cursor, 0, static_cast<int>(_messageHolders.size()) - 1);
    MessageHolder& holder = _messageHolders[static_cast<size_t>(_cursor)];
    // Moves on before the parts are checked, so a broken holder loses one message and does not
    // block the rotation. With three holders the cursor runs 0, 1, 2, 0.
    _cursor = (_cursor + 1) % static_cast<int>(_messageHolders.size());
    engine::RectTransform* rect = holder.rect.get();
    AlphaGroup* fader = holder.fader.get();
    engine::Text* text = holder.text.get();
    if (!rect || !fader || !text) return;

    // The previous message's animation runs on this fader; left alone it would go on moving the
    // holder and switch it off in the middle of the new message.
    fader->StopAllRoutines();
    rect->transform().SetLocalScale(glm::vec3(0.f));
    rect->SetAnchoredPosition({0.f, 0.f});
    fader->SetAlpha(1.f);
    rect->gameObject().SetActive(true);
    text->SetText(message);
    // a quarter of the screen, in the canvas's own units
    float rise = 0.f;
    // A root canvas 960 units high gives a rise of 240. Without a canvas the message grows in
    // place.
    if (engine::Canvas* canvas = rect->canvas()) rise = canvas->rootCanvas().size().y * 0.25f;
    // The routine is static and takes its arguments by value, so it does not refer back to the
    // sender, and new durations apply from the next message on.
    fader->StartRoutine(MessageAnimation(holder.rect, holder.fader, rise, scaleUpDuration, waitTime, alphaDuration,
                                         animationCurve));
    // Listeners hear only of messages that were really put on a holder; the early returns above
    // skip this.
    MessageSpawned->Invoke(message);
}

// Handles are looked up again after each wait, because the holder may be destroyed while the
// routine sleeps.
engine::Routine MessageSender::MessageAnimation(engine::Handle<engine::RectTransform> rect,
                                                engine::Handle<AlphaGroup> fader, float rise, float scaleUpDuration,
                                                float waitTime, float alphaDuration, engine::AnimationCurve curve) {
    const glm::vec2 start{0.f, 0.f}, end{0.f, rise};
    float elapsed = 0.f;
    while (true) {
        // A duration of zero or less gives 1 at once, which avoids the division and shows the
        // message at full size on the first pass.
        float u = scaleUpDuration > 0.f ? std::min(elapsed / scaleUpDuration, 1.f) : 1.f;
        // One curve value drives both height and size: at 0.5 with a rise of 240 the message
        // stands 120 units up at half size. The clamp cuts off curves that overshoot.
        float c = std::clamp(curve.Evaluate(u), 0.f, 1.f);
        if (engine::RectTransform* r = rect.get()) {
            r->SetAnchoredPosition(start + (end - start) * c);
            r->transform().SetLocalScale(glm::vec3(c));
        }
        // Tested after the values are written, so the end position is applied before the loop is
        // left.
        if (u >= 1.f) break;
        engine::NextFrame frame;
        co_await frame;
        elapsed += engine::Time::deltaTime();
    }
    engine::WaitForSeconds hold;
    hold.seconds = waitTime;
    co_await hold;
    if (AlphaGroup* f = fader.get()) f->SetAlpha(1.f);
    elapsed = 0.f;
    // With alphaDuration 0.4, 0.1 s into the fade gives alpha 0.75. A duration of zero skips the
    // loop, so nothing is divided by it and the holder is hidden at once.
    while (elapsed < alphaDuration) {
        engine::NextFrame frame;
        co_await frame;
        elapsed += engine::Time::deltaTime();
        if (AlphaGroup* f = fader.get()) f->SetAlpha(1.f - std::clamp(elapsed / alphaDuration, 0.f, 1.f));
    }
    if (engine::RectTransform* r = rect.get()) r->gameObject().SetActive(false);
}

MessageSender& MessageSender::CreateDefault(int sortingOrder) {
    auto& canvasGo = engine::UI::CreateElement("MessageCanvas");
    canvasGo.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, sortingOrder);
    canvasGo.AddComponent<engine::CanvasScaler>(glm::vec2(540.f, 960.f), 1.f);
    std::vector<engine::Handle<engine::RectTransform>> holders;
    for (int i = 0; i < 3; ++i) {
        auto& holderGo = engine::UI::CreateElement("Message " + std::to_string(i), &canvasGo.transform());
        auto& rect = engine::RectTransform::Of(holderGo);
        rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // wide enough for the longest message ("Progress is not being saved") with a margin each side
        rect.SetSizeDelta({480.f, 72.f});
        auto& back = holderGo.AddComponent<engine::Image>();
        back.SetColor({0.12f, 0.12f, 0.16f, 0.85f});
        back.SetCornerRadius(18.f);
        back.SetRaycastTarget(false);
        auto& labelGo = engine::UI::CreateElement("Text", &holderGo.transform());
        auto& labelRect = engine::RectTransform::Of(labelGo);
        labelRect.SetAnchors({0.f, 0.f}, {1.f, 1.f});
        // The anchors span the whole holder, so this is relative to its size: the label is 480 -
        // 40 = 440 units wide, 20 free on each side.
        labelRect.SetSizeDelta({-40.f, 0.f});
        auto& label = labelGo.AddComponent<engine::Text>();
        label.SetFontSize(30);
        label.SetAlignment(engine::Text::Anchor::MiddleCenter);
        label.SetColor({1.f, 1.f, 1.f, 1.f});
        label.SetRaycastTarget(false);
        auto& fader = holderGo.AddComponent<AlphaGroup>();
        fader.includeSelf = true;
        // Holders start hidden; SpawnMessage switches one on when its turn comes.
        holderGo.SetActive(false);
        holders.emplace_back(&rect);
    }
    auto& senderGo = engine::GameObject::Create("MessageSender", &canvasGo.transform());
    auto& sender = senderGo.AddComponent<MessageSender>();
    // Set after the component is added, which is early enough because holders are resolved on the
    // first message.
    sender.messageHolders = std::move(holders);
    return sender;
}
