// The board's real templates drawn by the desktop renderer offscreen: holders standing on tiles with
// their rings, caps on closed ends, and every ring colour telling itself apart on screen.
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/io/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/world/Camera.h"
#include "engine/world/Physics.h"
#include "game/board/BoardTemplates.h"
#include "game/board/FGrid.h"
#include "game/board/FGridSo.h"
#include "game/board/FTileVisualManager.h"
#include "game/board/RingHolder.h"

#ifdef RINGBOARD_HAS_DESKTOP
#include "devices/desktop/DesktopDevice.h"
#endif

namespace {

#ifdef RINGBOARD_HAS_DESKTOP

using Main::Scripts::Board::BoardTemplates;
using Main::Scripts::Board::ColorOf;
using Main::Scripts::Utilities::MatchColor;
using Main::Scripts::Utilities::RingHolderTipsType;

/// Hue in degrees of an RGB colour (0..1 channels), or a negative value for greys and darks.
float HueOf(float r, float g, float b) {
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    // Weakly coloured pixels have no dependable hue: (0.8, 0.7, 0.65) spreads 0.15, under a
    // quarter of 0.8, and gives -1. This also catches hi == lo, which would divide by zero below.
    if (hi < 0.2f || hi - lo < 0.25f * hi) return -1.f;
    float h;
    if (hi == r)
        h = 60.f * std::fmod((g - b) / (hi - lo), 6.f);
    else if (hi == g)
        h = 60.f * ((b - r) / (hi - lo) + 2.f);
    else
        h = 60.f * ((r - g) / (hi - lo) + 4.f);
    // fmod keeps the sign, so reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which
    // wraps to 330.
    return h < 0.f ? h + 360.f : h;
}

// The shorter way round the colour circle, for hues within 0..360: 350 and 10 are 20 apart, not
// 340.
float HueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.f - d);
}

TEST(PlacementRenderTest, HoldersRingsAndTilesAreDrawnInSixDistinctColours) {
    std::string why;
    auto device = devices::DesktopDevice::Create(devices::DesktopOptions::Offscreen(), &why);
    // Skipping returns from the test here, before any global state has been changed, so there is
    // nothing to restore.
    if (!device) GTEST_SKIP() << "no offscreen GL here: " << why;
    engine::Log::SetConsole(false);
    engine::KeyValueStore store = engine::KeyValueStore::InMemory();
    engine::Prefs::Use(&store);
    {
        // The inner scope destroys the engine before the prefs are unhooked below, while the
        // device and the store, declared outside, outlive it.
        engine::Engine eng(*device);
        Main::Scripts::Board::BoardLayers::RegisterLayers();
        const auto set = BoardTemplates::CreateAll();

        auto& camGo = engine::GameObject::Create("Main Camera");
        camGo.SetTag("MainCamera");
        camGo.AddComponent<engine::Camera>();
        // Looks down at the origin at about 58 degrees (6.5 up, 4 back), so that both the tiles
        // and the rings standing on them are in view.
        camGo.transform().SetPosition({0.f, 6.5f, -4.f});
        camGo.transform().LookAt({0.f, 0.f, 0.f});
        BoardTemplates::CreateBezierManager();
        auto& pooler = BoardTemplates::CreateRingPooler(set, 6);

        auto& gridGo = engine::GameObject::Create("Board");
        // Three columns by two rows make six cells, exactly one for each colour.
        auto& grid = gridGo.AddComponent<Main::Scripts::Grid::FGrid>(Main::Scripts::Grid::FGridSo::Rectangle(3, 2));
        BoardTemplates::CreateSurfaces(grid);
        auto& tiles = engine::GameObject::Create("Tiles").AddComponent<Main::Scripts::Grid::FTileVisualManager>();
        BoardTemplates::CreateTileVisuals(grid, tiles, *set.tileVisual);
        eng.Frame();

        // six holders, one per colour, each with three rings; the closed ends show caps
        const std::array<RingHolderTipsType, 3> tips = {RingHolderTipsType::BothOpen, RingHolderTipsType::StartClosed,
                                                        RingHolderTipsType::BothClosed};
        for (MatchColor c : Main::Scripts::Utilities::kAllMatchColors) {
            const int i = static_cast<int>(c);
            // The colour's number picks the cell: 4 lands in column 1, row 1. This relies on the
            // values running from 0 to 5, which also index the arrays of six below.
            auto* cell = grid.GetFTile(i % 3, i / 3);
            auto& go = engine::GameObject::Instantiate(set.holder->gameObject());
            go.transform().SetPosition(cell->WorldPos());
            auto* holder = go.GetComponent<Main::Scripts::RingHolders::RingHolder>();
            // The pooler is handed over before Init, so the copy already has it when its rings are
            // set up.
            holder->_ringPooler = engine::Handle<RingPooler>(&pooler);
            // The tips follow the column, so each kind is drawn twice, once in each row, with
            // different colours.
            holder->Init({c, c, c}, tips[static_cast<size_t>(i % 3)]);
            Main::Scripts::Grid::IPlaceableTile* cells[] = {cell};
            holder->Place(cells);
            holder->AdjustRings();
        }
        // The picture is read only after these frames, once the placed holders have been updated
        // and drawn.
        eng.RunFrames(45);

        devices::Picture picture;
        ASSERT_TRUE(device->ReadPicture(picture));
        if (const char* out = std::getenv("RINGBOARD_PLACEMENT_PNG")) device->Screenshot(out);

        // every ring colour covers a patch of the screen, and no two colours are mistaken
        std::array<int, 6> pixels{};
        // Reference hues, indexed like pixels by the colour's number.
        std::array<float, 6> hues{};
        for (MatchColor c : Main::Scripts::Utilities::kAllMatchColors) {
            const glm::vec4 col = ColorOf(c);
            hues[static_cast<size_t>(c)] = HueOf(col.x, col.y, col.z);
        }
        for (size_t a = 0; a < hues.size(); ++a)
            for (size_t b = a + 1; b < hues.size(); ++b)
                EXPECT_GT(HueDistance(hues[a], hues[b]), 25.f);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint8_t* p = picture.At(x, y);
                const float h = HueOf(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
                // Greys and darks carry no hue and belong to no ring colour.
                if (h < 0.f) continue;
                size_t best = 0;
                // Finds the nearest reference hue; on a tie the lower index stays.
                for (size_t k = 1; k < hues.size(); ++k)
                    if (HueDistance(h, hues[k]) < HueDistance(h, hues[best])) best = k;
                // The nearest colour still has to be close: a pixel of hue 100 whose best match is
                // 120 is left out, so tiles and background of other hues are not credited to a
                // ring.
                if (HueDistance(h, hues[best]) < 10.f) ++pixels[best];
            }
        // The limit scales with the picture: 1000 by 800 pixels asks for more than 400 of each
        // colour.
        const int area = picture.width * picture.height;
        for (MatchColor c : Main::Scripts::Utilities::kAllMatchColors)
            EXPECT_GT(pixels[static_cast<size_t>(c)], area / 2000)
                << Main::Scripts::Utilities::ToString(c) << " rings should be visible";
    }
    // The store is local to this test, so the static pointer to it is cleared before it goes out
    // of scope.
    engine::Prefs::Use(nullptr);
    engine::LayerMask::ResetLayerNames();
    engine::Log::SetConsole(true);
}

#endif

} // namespace
