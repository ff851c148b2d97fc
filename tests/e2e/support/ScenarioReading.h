#pragma once
// Reading a scenario's result in the end-to-end tests: its events by type, its snapshots by label,
// and what a snapshot shows on the board and in the interface.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/qa/ScenarioRunner.h"

namespace scenariotest {

using json = nlohmann::ordered_json;
using Main::Scripts::QA::ScenarioResult;

/// The events of one type, in the order they happened.
std::vector<json> EventsOf(const ScenarioResult& r, const std::string& type);
/// The "analytics" events of one name, in order.
std::vector<json> Analytics(const ScenarioResult& r, const std::string& name);
/// The actions of one power-up ("refused", "activated", ...), in order.
std::vector<std::string> Actions(const ScenarioResult& r, const std::string& powerUp);
/// The snapshot of a label; a failure of the test (and a null record) when none has it.
const json& Snapshot(const ScenarioResult& r, const std::string& label);
/// The rings of a board cell in a snapshot, {"free"} for an empty cell, {"off the board"}.
std::vector<std::string> RingsAt(const json& snapshot, int x, int y);
/// The shown interface element whose path ends in `pathEnd`; null when none is shown.
const json* UiAt(const json& snapshot, const std::string& pathEnd);
/// The text of the shown element whose path ends in `pathEnd`: empty when none is shown,
/// "(no text)" when it is shown without text.
std::string TextOf(const json& snapshot, const std::string& pathEnd);
/// Fails the test on every "error" event and every logged error.
void ExpectNoErrors(const ScenarioResult& r);

} // namespace scenariotest
