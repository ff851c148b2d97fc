/*
 * Sends the SDK's requests to the backend and shows the consent dialog, reporting both outcomes to
 * one callback object. A post is first recorded as pending in the SDK state, then transferred, and
 * its result goes through Answer, which moves to the main thread, removes the record and tells the
 * queue and the object. The post id is the only link between transfer and record, so the record
 * may vanish in between without harm. Delivered alone decides what counts as success.
 */
#include "game/sdk/bridge/OrvoController.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/device/DeviceInfo.h"
#include "engine/net/Http.h"
#include "engine/scene/GameObject.h"
#include "engine/schedule/MainThread.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/SdkPanels.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK {

namespace {

using PendingPost = BridgeState::PendingPost;
// Looked up afresh on each call, so the list is that of the engine current at that moment.
std::vector<PendingPost>& Pending() { return Sdk().bridge.pending; }

// Delivers the answer of a post on the main thread; the post counts as pending until then. A
// success is the by-name message with the answer text; a failure hands the request to the SDK
// component (not a duplicate) on the object.
void Answer(uint64_t id, long status, engine::Handle<engine::GameObject> target, bool delivered, std::string text) {
    // Only the id travels with the callback, not a pointer or iterator, because the pending list
    // can grow or shrink before it runs.
    engine::MainThread::Post([id, status, target, delivered, text = std::move(text)] {
        auto& pending = Pending();
        auto it = std::find_if(pending.begin(), pending.end(), [id](const PendingPost& p) { return p.id == id; });
        if (it == pending.end()) return; // forgotten with the SDK state it belonged to
        // The request is moved out before erase destroys its entry. The entry goes before any
        // listener runs, so a listener already sees the post as settled and may start another
        // without upsetting the iterator.
        DataModels::OrvoRequest request = std::move(it->request);
        pending.erase(it);
        RequestQueueSystem::MarkChanged();
        RequestQueueSystem::Sent().Invoke(request, status);
        const char* method = delivered ? "SuccessResponse" : "FailedRequest";
        // Resolved only now, since the object may have been destroyed during the transfer. The
        // queue has been told by this point either way.
        engine::GameObject* g = target.get();
        if (!g) {
            engine::Log::Error(std::string("SendMessage ") + method + ": the receiving object is gone");
            return;
        }
        if (delivered) {
            g->SendMessage(method, text);
            return;
        }
        // Every Orvo component on the object is offered the request, without stopping at the first
        // that takes it. One that throws counts as a receiver, so the error below is kept for the
        // case where none took it.
        bool taken = false;
        for (Orvo* orvo : g->GetComponents<Orvo>()) {
            try {
                if (orvo->TakeFailedPost(request)) taken = true;
            } catch (const std::exception& e) {
                engine::Log::Exception(e.what());
                taken = true;
            }
        }
        if (!taken) engine::Log::Error("SendMessage FailedRequest has no receiver!");
    });
}

} // namespace

// A completed transfer is not enough: 204 is a delivery, 302 and 500 are not.
bool OrvoController::Delivered(const engine::HttpResponse& r) {
    return r.result == engine::HttpResult::Success && r.status >= 200 && r.status <= 299;
}

void OrvoController::NoteNotDelivered(long status) {
    // a redirect (never followed) or another answer outside 2xx: nothing says a record arrived
    bool& said = Sdk().bridge.saidNotDelivered;
    // The flag lives in the SDK state, so a new engine gives the warning once again.
    if (said) return;
    said = true;
    engine::Log::Warning("(Orvo) the backend answered " + std::to_string(status) +
                         ", which is no delivery: the records are kept and sent again later (said once)");
}

std::shared_ptr<OrvoController> OrvoController::create(engine::Handle<engine::GameObject> callbackTarget) {
    auto c = std::make_shared<OrvoController>();
    c->target_ = callbackTarget;
    return c;
}

std::string OrvoController::getBuildNumber() const { return engine::Application::buildNumber(); }

int OrvoController::PendingPosts() { return static_cast<int>(Pending().size()); }

// Returns copies, oldest first; the posts themselves stay pending.
std::vector<DataModels::OrvoRequest> OrvoController::PendingRequests() {
    std::vector<DataModels::OrvoRequest> out;
    for (const PendingPost& p : Pending())
        out.push_back(p.request);
    return out;
}

void OrvoController::OpenWebPage(const std::string& url) { engine::Application::OpenURL(url); }

void OrvoController::ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                                      const std::string& pp, const std::string& ok) {
    // At most one dialog stands at a time: a new request replaces one still open. The handle gives
    // null once that dialog has been destroyed.
    if (engine::GameObject* old = dialog_.get()) engine::Destroy(old);
    ++consentShown_;
    // No parent and DontDestroyOnLoad let the dialog outlive a scene change while it waits for an
    // answer.
    auto& overlay = panels::Overlay("ConsentDialog", nullptr, 1000);
    overlay.DontDestroyOnLoad();
    auto& card = panels::Card(overlay, {460.f, 520.f});
    const glm::vec4 ink{0.16f, 0.18f, 0.26f, 1.f};
    const glm::vec4 link{0.12f, 0.32f, 0.70f, 1.f};
    panels::Label(card, "Title", title, 200.f, {420.f, 60.f}, 30, ink).SetBold(true);
    panels::Label(card, "Message", message, 60.f, {420.f, 200.f}, 20, ink);
    struct Choice {
        const char* name;
        // Points into the parameters, which is sound only because the table is used up before this
        // function returns.
        const std::string* text;
        const char* answer;
        float y;
        glm::vec4 color, textColor;
    };
    const Choice choices[] = {
        {"TermsButton", &tos, "tos", -70.f, {0.88f, 0.90f, 0.96f, 1.f}, link},
        {"PrivacyButton", &pp, "pp", -140.f, {0.88f, 0.90f, 0.96f, 1.f}, link},
        {"OkButton", &ok, "ok", -214.f, {0.08f, 0.50f, 0.23f, 1.f}, {1.f, 1.f, 1.f, 1.f}},
    };
    engine::Handle<engine::GameObject> self(&overlay);
    for (const Choice& c : choices) {
        engine::Button& b = panels::MakeButton(card, c.name, *c.text, c.y, {360.f, 62.f}, c.color, c.textColor);
        // The click comes after this function has returned, so the handler holds its own copy of
        // the answer and handles instead of references.
        std::string answer = c.answer;
        engine::Handle<engine::GameObject> target = target_;
        b.onClick.Add(
            [self, target, answer] {
                // Each of the three buttons closes the dialog, the two links included; the
                // receiver learns which one from "tos", "pp" or "ok".
                if (engine::GameObject* d = self.get()) engine::Destroy(d);
                engine::MainThread::SendMessage(target, "OnConsentPopUpCallBack", answer);
            },
            &b);
    }
    dialog_ = self;
}

void OrvoController::OrvoPost(DataModels::OrvoRequest posted, const std::string& gameID, const std::string& auth) {
    engine::HttpRequest request;
    request.url = posted.url;
    request.body = posted.data;
    request.headers = {{"Content-Type", "application/json"}, {"x-authorization", auth}, {"x-app-id", gameID}};
    request.connectTimeoutSeconds = OrvoSettings::ConnectTimeoutSeconds();
    request.timeoutSeconds = OrvoSettings::RequestTimeoutSeconds();
    // Read before `posted` is moved into the pending list, as are the URL and body copied above.
    const bool nowhere = posted.url.empty();
    // Incremented before use, so ids start at 1 in a fresh SDK state.
    const uint64_t id = ++Sdk().bridge.lastPostId;
    // the request stays pending, and in the journal, until its answer is delivered
    Pending().push_back({id, std::move(posted)});
    RequestQueueSystem::MarkChanged();
    engine::Handle<engine::GameObject> target = target_;
    if (nowhere) {
        // nowhere to send it: a failure, reported like any other
        Answer(id, 0, target, false, {});
        return;
    }
    // Started only after the pending entry exists, because Answer drops a result whose id it
    // cannot find.
    engine::Task<engine::HttpResponse> transfer = engine::Http::Post(std::move(request));
    // Held weakly so that the continuation does not itself keep the task's state alive. It does
    // not capture the controller either, which may therefore go away during the transfer.
    std::weak_ptr<engine::detail::TaskState<engine::HttpResponse>> state = transfer.State();
    transfer.ContinueWith([id, state, target] {
        engine::HttpResponse r;
        if (auto s = state.lock(); s && s->value) r = *s->value;
        if (Delivered(r)) {
            Answer(id, r.status, target, true, r.body);
            return;
        }
        // Noted only when the server did answer; a transfer that failed on the way has no such
        // status to report. Both cases go on as a failure.
        if (r.result == engine::HttpResult::Success) NoteNotDelivered(r.status);
        Answer(id, r.status, target, false, {});
    });
}

} // namespace OrvoSDK
