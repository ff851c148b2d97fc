/*
 * Builds the offline prompt in code, taking only its texts from a JSON resource, and wires its
 * button. Create lays out the overlay and card and hands the button to the component; Awake then
 * attaches the click that hides the prompt and passes the retry on to the SDK.
 */
#include "game/sdk/NetworkOfflinePrompt.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/Resources.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/SdkPanels.h"

namespace OrvoSDK {

engine::GameObject* NetworkOfflinePrompt::Create(engine::Transform& parent) {
    std::optional<std::string> text = engine::Resources::LoadText("NetworkOfflinePrompt");
    // A missing resource and unparsable text both end as an empty optional, so one check covers
    // the two before anything is built.
    std::optional<nlohmann::json> j = text ? engine::json::ParseObject(*text) : std::nullopt;
    if (!j) {
        engine::Log::Error("(Orvo) the prompt template \"NetworkOfflinePrompt\" is missing or not a JSON object");
        return nullptr;
    }
    // Defaults stand before the template is read, so a bad member is logged and the prompt is
    // still built. The message has no default wording.
    std::string title = "No connection", message, button = "Retry";
    const engine::json::Reader r(*j);
    for (auto [name, field] :
         {std::pair<const char*, std::string*>{"title", &title}, {"message", &message}, {"button", &button}}) {
        // Copied before the read, because field points at the very string being read into and the
        // log needs the default.
        const std::string fallback = *field;
        engine::json::ReadMember(r, name, *field, [&fallback](const engine::json::ReadError& e) {
            engine::Log::Error("(Orvo) NetworkOfflinePrompt: " + std::string(e.what()) + "; using " +
                               nlohmann::json(fallback).dump());
        });
    }
    auto& overlay = panels::Overlay("NetworkOfflinePrompt", &parent, 900);
    auto& card = panels::Card(overlay, {440.f, 320.f});
    const glm::vec4 ink{0.15f, 0.15f, 0.18f, 1.f};
    panels::Label(card, "Title", title, 100.f, {400.f, 50.f}, 28, ink);
    panels::Label(card, "Message", message, 10.f, {400.f, 110.f}, 20, ink);
    engine::Button& retry = panels::MakeButton(card, "RetryButton", button, -100.f, {300.f, 62.f},
                                               {0.18f, 0.46f, 0.78f, 1.f}, {1.f, 1.f, 1.f, 1.f});
    NetworkOfflinePrompt prototype;
    // Set before the component is added, since Awake attaches no click when the button is null.
    prototype.targetButton = engine::Handle<engine::Button>(&retry);
    overlay.AddComponent<NetworkOfflinePrompt>(prototype);
    return &overlay;
}

void NetworkOfflinePrompt::Awake() {
    engine::Button* button = targetButton.get();
    if (!button) return;
    engine::Handle<engine::GameObject> self = gameObjectHandle();
    button->onClick.Add(
        [self] {
            // The handle is resolved at the click, not captured as a raw pointer. Hiding comes
            // first, so if the retry callback shows the prompt again, it stays visible.
            if (engine::GameObject* g = self.get()) g->SetActive(false);
            if (Orvo* orvo = Orvo::Instance()) orvo->UserCallbackAction("RETRY_CONNECTION");
        },
        this);
}

} // namespace OrvoSDK
