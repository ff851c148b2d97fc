// The game in a browser page: the web device, the game's scenes and the page's QA hook. The page
// (ringboard.html) mounts the data directory from IndexedDB before this runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "devices/web/WebBridge.h"
#include "devices/web/WebDevice.h"
#include "devices/web/WebStorage.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/DataDir.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/world/Camera.h"
#include "game/analytics/RemoteManager.h"
#include "game/board/LevelContent.h"
#include "game/level/LevelScene.h"
#include "game/level/ShellScenes.h"
#include "game/monetization/AdsSetup.h"
#include "tools/qa/Snapshot.h"
#include "tools/qa/UiView.h"

namespace {

struct Page {
    std::unique_ptr<devices::WebDevice> device;
    std::unique_ptr<engine::Engine> engine;
    std::optional<Main::Scripts::Board::LevelSceneParts> level; // the level scene in play, if any
    bool builtScene = false;
    uint64_t frames = 0;
    double lastSync = 0;
    double lastFrame = 0;
    // the busy level of bench/web (index.html?bench=busy): each frame's time, drawn and waited for
    bool bench = false;
    std::vector<double> frameMs, drawMs, waitMs;
};
Page* gPage = nullptr;

void Frame() {
    Page& page = *gPage;
    page.lastFrame = emscripten_get_now();
    if (auto focus = page.device->TakeFocusChange()) page.engine->SetFocus(*focus);
    if (page.device->TakeDebugToggles() > 0)
        engine::Log::Info("ringboard: the debug panel is not part of the web build");
    page.engine->Frame();
    if (page.bench) {
        // wait for the GPU as the desktop benchmark's glFinish does: a one-pixel read-back
        const double drawn = emscripten_get_now();
        page.device->WaitForGpu();
        const double now = emscripten_get_now();
        if (page.frames > 180) {
            page.frameMs.push_back(now - page.lastFrame);
            page.drawMs.push_back(page.device->lastDrawMs());
            page.waitMs.push_back(now - drawn);
        }
    }
    if (++page.frames == 1) rb_page_first_frame();
    // the data directory's files (the SDK's queue and stored answer) reach IndexedDB once a second
    const double now = emscripten_get_now();
    if (now - page.lastSync > 1000.0) {
        page.lastSync = now;
        rb_fs_sync();
    }
}

// A text the page handed over (allocated on its side for us to free); none reads as empty.
std::string TakeText(char* raw) {
    std::string text = raw ? raw : "";
    std::free(raw);
    return text;
}

// The deployment's settings from the site's config.json: the SDK's backend and application, as the
// environment gives them to the desktop program (RINGBOARD_SDK_BASE_URL, RINGBOARD_SDK_APP_ID,
// RINGBOARD_SDK_APP_SECRET). A file that does not read is said and left out.
void ReadConfig() {
    const std::string text = TakeText(rb_page_config());
    if (text.empty()) return;
    nlohmann::json config = nlohmann::json::parse(text, nullptr, false);
    if (!config.is_object()) {
        engine::Log::Warning("ringboard: config.json is not a JSON object; it is left out");
        return;
    }
    const std::pair<const char*, const char*> fields[] = {{"backend", "RINGBOARD_SDK_BASE_URL"},
                                                          {"appId", "RINGBOARD_SDK_APP_ID"},
                                                          {"appSecret", "RINGBOARD_SDK_APP_SECRET"}};
    for (const auto& [field, variable] : fields) {
        auto it = config.find(field);
        if (it == config.end()) continue;
        if (!it->is_string()) {
            engine::Log::Warning(std::string("ringboard: config.json: ") + field + " is not a text; it is left out");
            continue;
        }
        ::setenv(variable, it->get<std::string>().c_str(), 1);
    }
}

// The benchmark's busy level, as bench_render's BusyLevel builds it: Level5 (a 6 × 6 ring of 32
// cells) with a designer's holder of four rings on all but two cells, the tray full.
void StartBusyLevel() {
    using Main::Scripts::Utilities::MatchColor;
    std::optional<Main::Scripts::Managers::LevelContent> level = Main::Scripts::Managers::LevelContent::Load("Level5");
    if (!level || !level->board) {
        engine::Log::Error("ringboard: content/levels/Level5.json could not be read");
        return;
    }
    const MatchColor colours[] = {MatchColor::Red,    MatchColor::Green, MatchColor::Blue,
                                  MatchColor::Orange, MatchColor::Pink,  MatchColor::Purple};
    level->preplaced.clear();
    std::vector<glm::ivec2> cells;
    for (const auto& t : level->board->FTiles)
        if (t && t->IsActive) cells.push_back({t->XIndex, t->YIndex});
    for (size_t i = 0; i + 2 < cells.size(); ++i) {
        const MatchColor a = colours[i % 6], b = colours[(i + 1) % 6];
        level->preplaced.push_back({cells[i], {a, b, a, b}, Main::Scripts::Utilities::RingHolderTipsType::BothOpen});
    }
    static engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    for (const auto& so : CV::Velk::RemoteManager::GameRemoteInfoSos())
        if (so) so->LoadRemoteValues();
    const Main::Scripts::Managers::LevelContent content = *level;
    engine::SceneManager::Register("BusyLevel",
                                   [content](engine::Scene&) { Main::Scripts::Board::LevelScene::Build(content); });
    Main::Scripts::Board::LevelScene::EnsurePersistentServices();
    engine::SceneManager::LoadScene("BusyLevel");
}

} // namespace

// A hidden page gets no animation frames. The page calls this a few times a second while it is
// hidden, so that the game hears of the focus loss and the SDK closes the session and sends its
// queue, as an application sent to the background does; it runs a frame only when the animation
// frames have stopped.
extern "C" EMSCRIPTEN_KEEPALIVE void rb_background_frame() {
    if (!gPage || !gPage->engine) return;
    if (emscripten_get_now() - gPage->lastFrame < 200.0) return;
    Frame();
}

// The page's read-only QA hook (window.ringboardQA): the scene, and in a level the snapshot the
// scenario runner writes (board, tray, level state, tutorial, stored settings).
extern "C" EMSCRIPTEN_KEEPALIVE const char* rb_qa_snapshot() {
    // The program is loaded before it starts (the page waits for the saved data first): until then
    // there is nothing to read, and reading the settings would open them before their place is set.
    if (!gPage || !gPage->engine) return "null";
    nlohmann::ordered_json out;
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    out["scene"] = active ? active->name() : "";
    out["frames"] = gPage ? gPage->frames : 0;
    engine::Camera* camera = engine::Camera::main();
    auto pagePoint = [camera](const glm::vec3& world) -> nlohmann::ordered_json {
        if (!camera) return nullptr;
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        const glm::vec2 p = gPage->device->ScreenToPage({s.x, s.y});
        return {{"x", p.x}, {"y", p.y}};
    };
    if (gPage && gPage->bench) {
        auto median = [](std::vector<double> ms) {
            std::sort(ms.begin(), ms.end());
            return ms.empty() ? 0.0 : ms[ms.size() / 2];
        };
        std::vector<double> ms = gPage->frameMs;
        std::sort(ms.begin(), ms.end());
        out["bench"] = {{"frames", ms.size()},
                        {"medianMs", median(ms)},
                        {"p90Ms", ms.empty() ? 0.0 : ms[ms.size() * 9 / 10]},
                        {"drawMedianMs", median(gPage->drawMs)},
                        {"gpuWaitMedianMs", median(gPage->waitMs)}};
    }
    if (gPage && gPage->level) {
        out["level"] = Main::Scripts::QA::SnapshotJson("page", *gPage->level);
        out["tutorial"] = Main::Scripts::QA::TutorialJson(*gPage->level);
        // where a finger goes on the page: each tray holder's body and each cell's centre
        const Main::Scripts::QA::BoardView board = Main::Scripts::QA::ReadBoard(*gPage->level);
        nlohmann::ordered_json tray = nlohmann::ordered_json::array();
        for (const auto& holder : board.tray)
            tray.push_back(holder ? pagePoint(holder->pickPoint) : nlohmann::ordered_json());
        nlohmann::ordered_json cells = nlohmann::ordered_json::object();
        for (const auto& cell : board.cells)
            cells[std::to_string(cell.cell.x) + "," + std::to_string(cell.cell.y)] = pagePoint(cell.world);
        out["points"] = {{"tray", tray}, {"cells", cells}};
    } else {
        out["level"] = nullptr;
        out["settings"] = Main::Scripts::QA::PrefsJson();
    }
    static std::string text;
    text = out.dump();
    return text.c_str();
}

// Where a finger presses an interface element named by the QA tools ("SettingsButton",
// "SoundSwitch"): its centre as a page point, or why it cannot be pressed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rb_qa_tap_target(const char* name) {
    static std::string text;
    if (!gPage || !gPage->engine) return "null";
    const Main::Scripts::QA::UiTapTarget target = Main::Scripts::QA::FindTapTarget(name);
    nlohmann::json out;
    if (!target.error.empty()) {
        out = {{"error", target.error}};
    } else {
        const glm::vec2 p = gPage->device->ScreenToPage(target.centre);
        out = {{"x", p.x}, {"y", p.y}, {"path", target.path}};
    }
    text = out.dump();
    return text.c_str();
}

// A point of the world as a point of the page (CSS pixels from the canvas's top-left corner), as a
// finger would touch it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rb_qa_page_point(float x, float y, float z) {
    static std::string text;
    if (!gPage || !gPage->engine) return "null";
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return "null";
    const glm::vec3 s = camera->WorldToScreenPoint({x, y, z});
    const glm::vec2 p = gPage->device->ScreenToPage({s.x, s.y});
    text = nlohmann::json({{"x", p.x}, {"y", p.y}}).dump();
    return text.c_str();
}

// A logical screen point (540 × 960, bottom-left origin) as a page point.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rb_qa_screen_point(float x, float y) {
    static std::string text;
    if (!gPage || !gPage->device) return "null";
    const glm::vec2 p = gPage->device->ScreenToPage({x, y});
    text = nlohmann::json({{"x", p.x}, {"y", p.y}}).dump();
    return text.c_str();
}

int main() {
    engine::DataDir::SetOverride("/data");
    ReadConfig();
    static devices::web::LocalStorageSnapshots snapshots;
    engine::SnapshotStorage::Use(&snapshots);

    static Page page;
    gPage = &page;
    std::string why;
    devices::WebOptions options;
    const std::string query = TakeText(rb_page_query());
    // the benchmark compares the picture with and without the edge filter
    if (query.find("filter=0") != std::string::npos) options.edgeFilter = false;
    page.device = devices::WebDevice::Create(options, &why);
    if (!page.device) {
        std::fprintf(stderr, "ringboard: the game cannot start in this browser: %s\n", why.c_str());
        rb_page_failed(why.c_str());
        return 1;
    }
    page.engine = std::make_unique<engine::Engine>(*page.device);
    engine::Time::SetTargetFrameRate(60);
    if (query.find("bench=busy") != std::string::npos) {
        page.bench = true;
        StartBusyLevel();
        page.engine->SetFocus(true);
        emscripten_set_main_loop(Frame, 0, 0);
        return 0;
    }
    auto onLevelBuilt = [](const Main::Scripts::Board::LevelSceneParts& parts) {
        gPage->level = parts;
        gPage->builtScene = true;
    };
    if (!shell::ShellScenes::Register({}, onLevelBuilt)) {
        engine::Log::Error("ringboard: the game settings give no scene lists; there is no level to play");
        return 1;
    }
    static engine::Subscription loaded = engine::SceneManager::sceneLoaded().Add([](const std::string&) {
        // a scene whose builder made no level (the start scene, the map) leaves no level in play
        if (!gPage->builtScene) gPage->level.reset();
        gPage->builtScene = false;
    });
    using CVVelk::Monetization::AdsSetup;
    AdsSetup::Install(AdsSetup::DefaultMode().value_or(CVVelk::Monetization::AdsMode::None));
    engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
    page.engine->SetFocus(true);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
