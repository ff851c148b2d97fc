/*
 * Searches a scenario's result document from front to back. EventsOf picks events by type, and
 * Analytics and Actions narrow its list by a second field. Those lists are copies, but Snapshot
 * and UiAt point into the document, so the result must outlive what they return.
 */
#include "e2e/support/ScenarioReading.h"

#include <gtest/gtest.h>

namespace scenariotest {

std::vector<json> EventsOf(const ScenarioResult& r, const std::string& type) {
    std::vector<json> out;
    for (const auto& e : r.document["events"])
        if (e["type"] == type) out.push_back(e);
    return out;
}

std::vector<json> Analytics(const ScenarioResult& r, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : EventsOf(r, "analytics"))
        if (e["name"] == name) out.push_back(e);
    return out;
}

std::vector<std::string> Actions(const ScenarioResult& r, const std::string& powerUp) {
    std::vector<std::string> out;
    for (const auto& e : EventsOf(r, "powerUp"))
        if (e["powerUp"] == powerUp) out.push_back(e["action"].get<std::string>());
    return out;
}

const json& Snapshot(const ScenarioResult& r, const std::string& label) {
    for (const auto& s : r.document["snapshots"])
        if (s["label"] == label) return s;
    // Static because a reference to it is returned. The failure does not stop the test, and UiAt
    // copes with the null record by finding no "ui" in it.
    static const json none;
    ADD_FAILURE() << "no snapshot labelled " << label;
    return none;
}

std::vector<std::string> RingsAt(const json& snapshot, int x, int y) {
    for (const auto& c : snapshot["board"]["cells"])
        if (c["x"] == x && c["y"] == y) {
            if (c["occupant"].is_null()) return {"free"};
            return c["rings"].get<std::vector<std::string>>();
        }
    return {"off the board"};
}

const json* UiAt(const json& snapshot, const std::string& pathEnd) {
    if (!snapshot.contains("ui")) return nullptr;
    for (const auto& e : snapshot["ui"]) {
        const std::string path = e["path"].get<std::string>();
        // The size check keeps the subtraction from wrapping. "Shop/Title" is compared with
        // "Canvas/Shop/Title" from position 7; the first match wins.
        if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            return &e;
    }
    return nullptr;
}

std::string TextOf(const json& snapshot, const std::string& pathEnd) {
    const json* e = UiAt(snapshot, pathEnd);
    // An element whose text is empty reads the same as one not shown; UiAt tells them apart.
    return e ? e->value("text", std::string("(no text)")) : std::string();
}

void ExpectNoErrors(const ScenarioResult& r) {
    for (const auto& e : r.document["events"])
        EXPECT_TRUE(e["type"] != "error" && e["type"] != "log") << e.dump();
}

} // namespace scenariotest
