/*
 * Turns a scenario's JSON into a list of events and a list of snapshots by driving one session.
 * The set-up order matters: seed and step are settled before the session is made, stored keys and
 * remote settings go in before anything loads, and the listeners are attached before the level or
 * start scene comes up. Then the steps run in order, the session is ended and a last snapshot is
 * taken. The listeners and Error() append to the same events_ list, so it reads in the order
 * things happened.
 */
#pragma once
// One play of a scenario (tools/qa/ScenarioRunner.h): the session it drives, the events it hears and
// the snapshots it takes. Its members are defined beside the runner: the set-up in ScenarioRunner.cpp,
// the steps in ScenarioSteps.cpp, the listeners in ScenarioListeners.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Event.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/board/MatchColor.h"
#include "game/board/RingHolderTipsType.h"
#include "tools/qa/ScenarioRunner.h"
#include "tools/qa/Session.h"

namespace Main::Scripts::Board {
struct LevelSceneParts;
}

namespace Main::Scripts::QA::detail {

using json = nlohmann::ordered_json;
using Utilities::MatchColor;
using Utilities::RingHolderTipsType;

// Short names for the runner's public limits, so each value is set in one place.
constexpr int32_t kDefaultSeed = ScenarioRunner::kDefaultSeed;
constexpr double kDefaultStep = ScenarioRunner::kDefaultStep;
constexpr double kSettleLimitSeconds = ScenarioRunner::kSettleLimitSeconds;
constexpr int kDragMoveFrames = ScenarioRunner::kDragMoveFrames;
constexpr int64_t kMaxStepFrames = ScenarioRunner::kMaxStepFrames;
constexpr double kMaxWaitSeconds = ScenarioRunner::kMaxWaitSeconds;
constexpr double kNetworkWaitSeconds = ScenarioRunner::kNetworkWaitSeconds;
constexpr double kWaitSceneSeconds = ScenarioRunner::kWaitSceneSeconds;

// Good for one run: Play() and Refuse() both move the collected events out into the result.
class ScenarioRun {
public:
    explicit ScenarioRun(const ScenarioOptions& options);
    ~ScenarioRun();
    ScenarioResult Play(const nlohmann::json& scenario);
    ScenarioResult Refuse(const std::string& why);

private:
    // The frame is 0 while no engine is current, as for errors found before the session is made.
    json Event(const char* type) const;
    void Error(const std::string& text);
    // False if the scenario is no object, "boot" is no boolean, or the level or start scene does
    // not load. Other errors are recorded and the run goes on.
    bool PlayInner(const nlohmann::json& scenario);
    std::optional<bool> BootOf(const nlohmann::json& scenario);
    std::optional<int32_t> SeedOf(const nlohmann::json& scenario);
    double StepOf(const nlohmann::json& scenario);
    void ApplyPrefs(const nlohmann::json& scenario);
    void ApplyRemote(const nlohmann::json& scenario);
    bool LoadLevel(const nlohmann::json& scenario);
    void InstallAds(const nlohmann::json& scenario);

    void ListenToLog();
    void ListenToBoard();
    void ListenToFeedback();
    void ListenToAds();
    void ListenToShell();
    void ListenToPowerUps();
    static json AnalyticsValueJson(const CV::Velk::Analytics::EventValue& value);
    void ListenToSdk();

    void DoStep(const nlohmann::json& step);
    std::optional<glm::vec3> CellCentre(const nlohmann::json& cell, const char* step);
    void Drag(const nlohmann::json& arg);
    void Tap(const nlohmann::json& arg);
    void Tray(const nlohmann::json& arg);
    bool ParseHolder(const nlohmann::json& entry, size_t slot, std::vector<MatchColor>& colors, RingHolderTipsType& tips);
    static std::string ReplaceTrayHolder(const Board::LevelSceneParts& parts, size_t slotIndex,
                                         const std::vector<MatchColor>& colors, RingHolderTipsType tips);
    void Wait(const nlohmann::json& arg);
    void Ad(const nlohmann::json& arg);
    void Shop(const std::string& what);
    void Frames(const nlohmann::json& arg);
    void Settle(const nlohmann::json& arg);
    void Focus(const nlohmann::json& arg);
    void Network(const nlohmann::json& arg);
    void WaitNetwork(const nlohmann::json& arg);
    void Snapshot(const nlohmann::json& arg);
    json Snap(const std::string& label);
    void TapUI(const nlohmann::json& arg);
    void WaitScene(const nlohmann::json& arg);
    double BoundedSeconds(double seconds) const;

    ScenarioOptions options_;
    // Empty until PlayInner() has settled the seed and step; a refused scenario never gets one.
    std::optional<Session> session_;
    json snapshots_ = json::array();
    json events_ = json::array();
    // Index of the step being run, -1 outside the steps; Error() adds it to its record only from 0
    // up.
    int step_ = -1;
    int logListener_ = 0;
    std::vector<engine::Subscription> boardListeners_;
    std::vector<engine::Subscription> sdkListeners_;
};

} // namespace Main::Scripts::QA::detail
