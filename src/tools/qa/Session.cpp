#include "tools/qa/Session.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/DataDir.h"
#include "engine/io/JsonRecord.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/BoardEvents.h"
#include "game/board/DragSlot.h"
#include "game/board/FGrid.h"
#include "game/board/Level.h"
#include "game/board/LevelResume.h"
#include "game/board/LevelRingHolder.h"
#include "game/board/MatchManager.h"
#include "game/board/RingHolder.h"
#include "game/feedback/HapticManager.h"
#include "game/level/ShellScenes.h"
#include "game/sdk/Orvo.h"
#include "game/sdk/OrvoSettings.h"
#include "game/sdk/RequestQueueSystem.h"
#include "tools/qa/UiView.h"

namespace Main::Scripts::QA {

namespace {

// A directory of the run's own under the system's temporary folder.
std::filesystem::path MakeTempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp overwrites the six X characters in place, so pattern holds the real directory name
    // afterwards.
    std::string pattern = (base / "ringboard-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        engine::Log::Error("Session: cannot make a temporary data directory under " + base.string());
        // An empty path tells the constructor that there is no directory to own, and so none to
        // delete later.
        return {};
    }
    return pattern;
}

} // namespace

Session::Session(const SessionOptions& options) : step_(options.step) {
    // The run's engine comes first: the log switch, the data directory, the settings, the scene list
    // and the random source set below are its own, and go with it.
    device_ = std::make_unique<devices::HeadlessDevice>(step_);
    engine_ = std::make_unique<engine::Engine>(*device_);
    engine::Log::SetConsole(options.console);

    if (options.dataDir.empty()) {
        dataDir_ = MakeTempDir();
        ownsDataDir_ = !dataDir_.empty();
    } else {
        dataDir_ = options.dataDir;
    }
    engine::DataDir::SetOverride(dataDir_);
    if (options.dataDir.empty() && options.inMemorySettings) {
        memoryStore_.emplace(engine::KeyValueStore::InMemory());
        engine::Prefs::Use(&*memoryStore_);
    } else {
        engine::Prefs::Use(nullptr); // reopens settings.sqlite3 in the run's directory
    }

    pointer_ = std::make_unique<devices::PointerDriver>(*device_, *engine_);
    if (options.seed) engine::Random::InitState(*options.seed);
    // The scene list of the build: the start scene, the level scenes, the map.
    shell::ShellScenes::Register({}, [this](const Board::LevelSceneParts& parts) { OnLevelBuilt(parts); });
    sceneLoadedListener_ = engine::SceneManager::sceneLoaded().Add([this](const std::string&) { OnSceneLoaded(); });

    // RINGBOARD_SDK_TRACE=FILE: one line per record the run made, appended once the record is in
    // the SDK's request file (from then on no kill loses it), for tools that check what arrived.
    if (const char* trace = std::getenv("RINGBOARD_SDK_TRACE"); trace && *trace) {
        const std::string file = trace;
        journalTrace_ = OrvoSDK::RequestQueueSystem::Journaled().Add([file](const OrvoSDK::DataModels::OrvoRequest& r) {
            const std::optional<nlohmann::json> body = engine::json::ParseObject(r.data);
            nlohmann::json line = {{"kind", OrvoSDK::DataModels::OrvoRequest::NameOf(r.requestType)}};
            for (const char* field : {"order", "creation_date", "session_num", "idfv"})
                if (body && body->contains(field)) line[field] = (*body)[field];
            const std::string text = line.dump() + "\n";
            // one write per line on a file opened for appending: whole lines, whatever ends the run
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd < 0) return;
            [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
            ::close(fd);
        });
    }

    // With a backend named (--backend, RINGBOARD_SDK_BASE_URL) the run has the SDK as the start
    // scene has it, in the start scene's order: the application starts with focus (which opens
    // the first session), then the SDK's start-up begins with that session.
    if (!OrvoSDK::OrvoSettings::BaseUrl().empty()) {
        CV::Velk::Analytics::AnalyticsManager::CreateSdkObjects();
        engine_->SetFocus(true);
        if (OrvoSDK::Orvo* orvo = OrvoSDK::Orvo::Instance()) orvo->Init();
    }

    using Board::BoardEvents;
    placedListener_ =
        BoardEvents::Placed->Add([this](glm::ivec2 cell, const std::string& by) { OnPlaced(cell, by); });
    matchEndListener_ = BoardEvents::MatchEnd->Add([this] { awaitingMatchEnd_ = false; });
    levelEndListener_ = BoardEvents::LevelEnd->Add([this](const std::string& result) {
        if (levelEnd_.empty()) levelEnd_ = result;
    });
}

Session::~Session() {
    journalTrace_.Reset();
    placedListener_.Reset();
    matchEndListener_.Reset();
    levelEndListener_.Reset();
    sceneLoadedListener_.Reset();

    pointer_.reset();
    engine_.reset();
    device_.reset();
    memoryStore_.reset();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void Session::End() {
    if (ended_) return;
    ended_ = true;
    engine_->Quit();
}

void Session::OnPlaced(glm::ivec2 cell, const std::string& by) {
    // A designer's holder placed while the level sets up starts no resolution of its own.
    if (by != "level") awaitingMatchEnd_ = true;
    // The flag is set before the event is passed on, so a listener that asks Busy() already sees
    // the resolution as pending.
    Placed.Invoke(cell, by);
}

void Session::OnLevelBuilt(const Board::LevelSceneParts& parts) {
    parts_ = parts;
    // Tells the sceneLoaded callback that follows that these parts belong to the scene just
    // loaded, so OnSceneLoaded keeps them.
    builtScene_ = true;
    ++levelBuilds_;
    levelEnd_.clear();
    awaitingMatchEnd_ = false;
}

void Session::OnSceneLoaded() {
    // A scene whose builder made no level (the start scene, the map) leaves no level in play.
    if (!builtScene_) parts_ = {};
    builtScene_ = false;
}

bool Session::Boot() {
    parts_ = {};
    if (!engine::SceneManager::Exists(shell::ShellScenes::kStartScene)) return false;
    engine::SceneManager::LoadScene(shell::ShellScenes::kStartScene);
    return ActiveScene() == shell::ShellScenes::kStartScene;
}

std::string Session::ActiveScene() const {
    const engine::Scene* scene = engine::SceneManager::GetActiveScene();
    return scene ? scene->name() : std::string();
}

bool Session::WaitForScene(const std::string& name, double maxSeconds) {
    const int maxFrames = std::max(1, FramesFor(maxSeconds));
    for (int i = 0; i < maxFrames && ActiveScene() != name; ++i)
        engine_->Frame();
    return ActiveScene() == name;
}

bool Session::WaitForLevelScene(double maxSeconds) {
    const int maxFrames = std::max(1, FramesFor(maxSeconds));
    for (int i = 0; i < maxFrames && !HasLevel(); ++i)
        engine_->Frame();
    return HasLevel();
}

std::string Session::TapUI(const std::string& name) {
    const UiTapTarget target = FindTapTarget(name);
    if (!target.error.empty()) return target.error;
    pointer_->Tap(target.centre);
    return {};
}

bool Session::LoadLevel(const std::string& sceneName, ContentSource content) {
    parts_ = {};
    levelEnd_.clear();
    awaitingMatchEnd_ = false;
    // The builder looks its content up here by scene name, so loading the same name again replaces
    // the content without a second registration. It must be stored before LoadScene runs the
    // builder.
    sources_[sceneName] = std::move(content);
    if (!engine::SceneManager::Exists(sceneName)) {
        engine::SceneManager::Register(sceneName, [this, sceneName](engine::Scene&) {
            auto it = sources_.find(sceneName);
            if (it == sources_.end() || !it->second) return;
            std::optional<Managers::LevelContent> level = it->second();
            if (!level) return;
            OnLevelBuilt(Board::LevelScene::Build(*level));
        });
    }
    if (!stoodInForStartUp_) {
        stoodInForStartUp_ = true;
        shell::ShellScenes::StandInForStartUp();
    }
    Board::LevelScene::EnsurePersistentServices();
    engine::SceneManager::LoadScene(sceneName);
    return HasLevel();
}

bool Session::SetUp() const {
    if (!HasLevel()) return false;
    // A level resumed from its saved state is set up once its board stands again; its tray may
    // be part-used.
    if (const Board::LevelResume* resume = parts_.resume.get(); resume && resume->Resumed())
        return resume->Restored();
    for (const auto& slot : parts_.slots)
        if (const RingHolders::DragSlot* s = slot.get(); s && s->IsEmpty) return false;
    // A designer's holder takes its cell a moment after the scene starts; its set-up component
    // leaves the object when it is done (placed, or refused with a logged reason).
    for (const auto& go : parts_.preplaced)
        if (const engine::GameObject* g = go.get(); g && g->GetComponent<RingHolders::LevelRingHolder>())
            return false;
    return true;
}

bool Session::WaitForSetUp(double maxSeconds) {
    const int maxFrames = std::max(1, FramesFor(maxSeconds));
    for (int i = 0; i < maxFrames && !SetUp(); ++i)
        engine_->Frame();
    return SetUp();
}

bool Session::Busy() const { return !BusyReason().empty(); }

std::string Session::BusyReason() const {
    std::string why;
    auto add = [&why](const std::string& s) { why += (why.empty() ? "" : ", ") + s; };
    if (const MatchManager* mm = parts_.matchManager.get(); mm && mm->IsMerging()) add("a chain is playing");
    if (awaitingMatchEnd_ && levelEnd_.empty()) add("resolution has not ended");
    if (const Grid::FGrid* grid = parts_.grid.get(); grid && grid->DestructionsUnderWay() > 0)
        add("a hammered holder is on its way out");
    if (const int tweens = engine::Tweens::TotalPlaying(); tweens > 0)
        add(std::to_string(tweens) + " tweens playing");
    return why;
}

int Session::FramesFor(double seconds) const {
    if (!(seconds > 0) || !(step_ > 0)) return 0;
    // Beyond what an int counts, the wait is capped there (nobody waits that long; the runner's
    // steps refuse such waits before they get here).
    const double frames = std::round(seconds / step_);
    // The negated test also catches infinity, whose cast to int would be undefined. At a step of
    // 1/60 s, 2 s gives 120 frames, 0.01 s gives 1 (0.6 rounded up) and 0.005 s gives 0 (0.3
    // rounded down).
    if (!(frames < static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
    return static_cast<int>(frames);
}

bool Session::Settle(double maxSeconds) {
    const int maxFrames = std::max(1, FramesFor(maxSeconds));
    // Rest is checked before each frame, and one quiet check is not enough, since new work may
    // begin in the next frame. A board already at rest costs one frame: quiet is 1, a frame runs,
    // quiet is 2.
    int quiet = 0;
    for (int i = 0; i < maxFrames; ++i) {
        if (!Busy()) {
            if (++quiet >= 2) return true;
        } else {
            quiet = 0;
        }
        engine_->Frame();
    }
    return !Busy();
}

void Session::DragWorld(const glm::vec3& from, const glm::vec3& to, int moveFrames) {
    pointer_->Press(devices::PointerDriver::ScreenPointOf(from));
    pointer_->MoveTo(devices::PointerDriver::ScreenPointOf(to), moveFrames);
    pointer_->Release();
}

void Session::TapWorld(const glm::vec3& at) { pointer_->Tap(devices::PointerDriver::ScreenPointOf(at)); }

} // namespace Main::Scripts::QA
