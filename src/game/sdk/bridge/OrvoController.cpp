#include "game/sdk/bridge/OrvoController.h"

#include <algorithm>

#include "engine/device/DeviceInfo.h"
#include "engine/scene/GameObject.h"
#include "engine/net/Http.h"
#include "engine/io/JsonRecord.h"
#include "engine/base/Log.h"
#include "engine/schedule/MainThread.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RemoteConfigs.h"
#include "game/sdk/RequestQueueSystem.h"
#include "game/sdk/SdkPanels.h"
#include "game/sdk/datamodels/OrvoRequest.h"

namespace OrvoSDK {

namespace {

struct PendingPost {
    uint64_t id;
    DataModels::OrvoRequest request;
};
std::vector<PendingPost>& Pending() {
    static std::vector<PendingPost> posts;
    return posts;
}
uint64_t& NextPostId() {
    static uint64_t id = 0;
    return id;
}

// The kind of a request from the last part of its URL's path ("/data/session" is SESSION).
DataModels::OrvoRequest::RequestType KindOf(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    std::string last = path.substr(path.find_last_of('/') + 1);
    return DataModels::OrvoRequest::GetTypeWithName(last);
}

std::string UserOf(const std::string& body) {
    std::string user;
    if (auto j = engine::json::ParseObject(body)) engine::json::Read(*j, "user_id", user);
    return user;
}

// Delivers one callback by name on the main thread; the post counts as pending until then.
void Answer(uint64_t id, long status, engine::Handle<engine::GameObject> target, const char* method,
            std::string argument) {
    engine::MainThread::Post([id, status, target, method, argument = std::move(argument)] {
        auto& pending = Pending();
        auto it = std::find_if(pending.begin(), pending.end(), [id](const PendingPost& p) { return p.id == id; });
        if (it == pending.end()) return; // forgotten with the process state it belonged to
        DataModels::OrvoRequest request = std::move(it->request);
        pending.erase(it);
        RequestQueueSystem::MarkChanged();
        RequestQueueSystem::Sent.Invoke(request, status);
        if (engine::GameObject* g = target.get()) g->SendMessage(method, argument);
        else engine::Log::Error(std::string("SendMessage ") + method + ": the receiving object is gone");
    });
}

} // namespace

bool OrvoController::Delivered(const engine::HttpResponse& r) {
    return r.result == engine::HttpResult::Success && r.status >= 200 && r.status <= 299;
}

void OrvoController::NoteNotDelivered(long status) {
    // a redirect (never followed) or another answer outside 2xx: nothing says a record arrived
    if (saidNotDelivered_) return;
    saidNotDelivered_ = true;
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

std::vector<DataModels::OrvoRequest> OrvoController::PendingRequests() {
    std::vector<DataModels::OrvoRequest> out;
    for (const PendingPost& p : Pending()) out.push_back(p.request);
    return out;
}

void OrvoController::ForgetPending() {
    Pending().clear();
    saidNotDelivered_ = false;
}

void OrvoController::OpenWebPage(const std::string& url) { engine::Application::OpenURL(url); }

void OrvoController::ShowConsentPopUp(const std::string& title, const std::string& message, const std::string& tos,
                                      const std::string& pp, const std::string& ok) {
    if (engine::GameObject* old = dialog_.get()) engine::Destroy(old);
    ++consentShown_;
    auto& overlay = panels::Overlay("ConsentDialog", nullptr, 1000);
    overlay.DontDestroyOnLoad();
    auto& card = panels::Card(overlay, {460.f, 520.f});
    const glm::vec4 ink{0.16f, 0.18f, 0.26f, 1.f};
    const glm::vec4 link{0.12f, 0.32f, 0.70f, 1.f};
    panels::Label(card, "Title", title, 200.f, {420.f, 60.f}, 30, ink).SetBold(true);
    panels::Label(card, "Message", message, 60.f, {420.f, 200.f}, 20, ink);
    struct Choice {
        const char* name;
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
        std::string answer = c.answer;
        engine::Handle<engine::GameObject> target = target_;
        b.onClick.Add([self, target, answer] {
            if (engine::GameObject* d = self.get()) engine::Destroy(d);
            engine::MainThread::SendMessage(target, "OnConsentPopUpCallBack", answer);
        }, &b);
    }
    dialog_ = self;
}

void OrvoController::OrvoPost(const std::string& url, const std::string& body, const std::string& gameID,
                              const std::string& auth, int32_t tryCount, int64_t lastTryTS) {
    engine::HttpRequest request;
    request.url = url;
    request.body = body;
    request.headers = {{"Content-Type", "application/json"}, {"x-authorization", auth}, {"x-app-id", gameID}};
    request.connectTimeoutSeconds = OrvoSettings::ConnectTimeoutSeconds();
    request.timeoutSeconds = OrvoSettings::RequestTimeoutSeconds();
    DataModels::OrvoRequest failed;
    failed.url = url;
    failed.data = body;
    failed.tryCount = tryCount;
    failed.lastTryTS = lastTryTS;
    failed.userId = UserOf(body);
    failed.requestType = KindOf(url);
    const uint64_t id = ++NextPostId();
    Pending().push_back({id, failed});
    RequestQueueSystem::MarkChanged();
    engine::Handle<engine::GameObject> target = target_;
    if (url.empty()) {
        // nowhere to send it: a failure, reported like any other
        Answer(id, 0, target, "FailedRequest", ToJsonText(failed));
        return;
    }
    engine::Task<engine::HttpResponse> transfer = engine::Http::Post(std::move(request));
    std::weak_ptr<engine::detail::TaskState<engine::HttpResponse>> state = transfer.State();
    transfer.ContinueWith([id, state, target, failed] {
        engine::HttpResponse r;
        if (auto s = state.lock(); s && s->value) r = *s->value;
        if (Delivered(r)) {
            Answer(id, r.status, target, "SuccessResponse", r.body);
            return;
        }
        if (r.result == engine::HttpResult::Success) NoteNotDelivered(r.status);
        Answer(id, r.status, target, "FailedRequest", ToJsonText(failed));
    });
}

} // namespace OrvoSDK
