#pragma once
// Shared pieces of the board tests: an engine on the headless device, a log collector, and a
// minimal occupant that takes cells through the placement interface.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "devices/headless/HeadlessDevice.h"
#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "game/board/FGrid.h"
#include "game/board/IPlaceableObject.h"
#include "game/sdk/SdkState.h"
#include "support/LogLines.h"

namespace boardtest {

/// Collects warning and error lines while alive.
struct LogLines : testsupport::LogLines {
    LogLines() : testsupport::LogLines(testsupport::LogFrom::Warnings) {}
};

/// An occupant that records its cells in the cells and raises the grid's events, as holders do.
class TestOccupant : public engine::Component, public Main::Scripts::Grid::IPlaceableObject {
public:
    // The cell is filled before the event goes out, so listeners already find it occupied. The
    // event is raised once per cell, and a cell without a grid is filled silently.
    void Place(Main::Scripts::Grid::PlaceableTiles tiles) override {
        for (auto* t : tiles) {
            t->SetPlacedObject(*this);
            if (auto* grid = t->GetFGrid()) grid->OnObjectPlacedOnTileInGrid.Invoke(*this, *t);
        }
    }
    void Remove(Main::Scripts::Grid::PlaceableTiles tiles) override {
        for (auto* t : tiles) {
            t->SetPlacedObjectNull(this);
            if (auto* grid = t->GetFGrid()) grid->OnObjectRemovedOnTileInGrid.Invoke(*this, *t);
        }
    }
    // The occupant keeps no list of its cells, so Remove relies on the caller passing the right
    // ones.
    void SetPlacedTile(Main::Scripts::Grid::PlaceableTiles) override {}
    void SetPlacedTileNull(Main::Scripts::Grid::PlaceableTiles) override {}
    engine::Transform& GetTransform() override { return transform(); }
};

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : device(1.0 / 60.0), eng(device) {
        engine::Log::SetConsole(false);
        OrvoSDK::ResetSdkProcessState();
    }
    ~EngineFixture() override {
        OrvoSDK::ResetSdkProcessState();
        engine::Log::SetConsole(true);
    }

    /// A started grid on its own object at `position`.
    Main::Scripts::Grid::FGrid& MakeGrid(std::shared_ptr<Main::Scripts::Grid::FGridSo> so,
                                         glm::vec3 position = glm::vec3(0.0f), const std::string& name = "Board") {
        auto& go = engine::GameObject::Create(name);
        go.transform().SetPosition(position);
        auto& grid = go.AddComponent<Main::Scripts::Grid::FGrid>(std::move(so));
        eng.Frame();
        return grid;
    }
    TestOccupant& MakeOccupant(const std::string& name = "Occupant") {
        return engine::GameObject::Create(name).AddComponent<TestOccupant>();
    }

    devices::HeadlessDevice device;
    engine::Engine eng;
};

} // namespace boardtest
