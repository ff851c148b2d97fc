/*
 * Checks what is handed to drawing: the generated meshes, the Mesh container, trails, and the list
 * of renderables collected from a scene. Generated shapes go through one parameterised test that
 * compares their signed volume with the ideal solid's, so a hole, a flipped triangle or a wrong
 * size shows up as a wrong number. The trail tests move an object a fixed step per frame and read
 * the recorded points back after running the engine. The collection test builds a small hierarchy
 * and expects just the enabled, visible parts of active objects.
 */
#include <cmath>
#include <functional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/world/Particles.h"
#include "engine/world/Render.h"

using namespace enginetest;
using engine::GameObject;
using engine::Mesh;
using engine::MeshBuilder;

namespace {

constexpr float kPi = 3.14159265358979f;

/// Volume enclosed by a triangle mesh (divergence theorem): positive only when the mesh is closed
/// and every triangle faces outwards.
double SignedVolume(const Mesh& m) {
    double v = 0;
    const auto& p = m.positions();
    const auto& i = m.indices();
    // Each triangle adds the signed volume of the tetrahedron it spans with the origin: (1,0,0),
    // (0,1,0), (0,0,1) adds 1/6. What lies outside the solid cancels out only if the surface is
    // closed. Writing t + 2 < size keeps the unsigned arithmetic from wrapping on an empty mesh.
    for (size_t t = 0; t + 2 < i.size(); t += 3)
        v += glm::dot(glm::dvec3(p[i[t]]), glm::cross(glm::dvec3(p[i[t + 1]]), glm::dvec3(p[i[t + 2]]))) / 6.0;
    return v;
}

/// Distance from a point to a polyline.
float DistanceToPolyline(const glm::vec3& q, const std::vector<glm::vec3>& line) {
    // A line of fewer than two points has no segment and leaves this huge value as the result.
    float best = 1e30f;
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        glm::vec3 a = line[k], ab = line[k + 1] - a;
        // The clamp keeps the nearest point on the segment, so beyond its ends the distance is
        // measured to the end point. Neighbouring points must differ, or the division is by zero.
        float s = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
        best = std::min(best, glm::length(q - (a + ab * s)));
    }
    return best;
}

struct BuilderCase {
    std::string name;
    // A function rather than a mesh, so the shape is built inside the test that checks it and not
    // while the parameter list is put together.
    std::function<std::shared_ptr<const Mesh>()> build;
    double volume;    // of the ideal solid
    double tolerance; // relative; the faceted shape lies a little inside the ideal one
    // GoogleTest finds this by overload and prints the name instead of the raw bytes of the case.
    friend void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }
};

class MeshBuilderShapes : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(MeshBuilderShapes, AreClosedFaceOutwardsAndEncloseTheirVolume) {
    const BuilderCase& c = GetParam();
    auto mesh = c.build();
    ASSERT_TRUE(mesh);
    ASSERT_GT(mesh->triangleCount(), 0u);
    EXPECT_EQ(mesh->positions().size(), mesh->normals().size());
    const auto& p = mesh->positions();
    const auto& n = mesh->normals();
    const auto& idx = mesh->indices();
    for (auto& nn : n)
        EXPECT_NEAR(glm::length(nn), 1.f, 1e-4f);
    // This has to abort on failure, because the loops below use the indices to read positions and
    // normals unchecked.
    for (uint32_t i : idx)
        ASSERT_LT(i, p.size()) << c.name;
    // each triangle winds counter-clockwise seen from the side its vertex normals point to
    int against = 0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        glm::vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        // The cross product's length is twice the triangle's area; when it is almost zero its
        // direction means nothing.
        if (glm::length(face) < 1e-7f) continue; // degenerate sliver at a seam
        glm::vec3 avg = n[idx[t]] + n[idx[t + 1]] + n[idx[t + 2]];
        if (glm::dot(face, avg) <= 0) ++against;
    }
    EXPECT_EQ(against, 0) << c.name;
    // The tolerance is relative, so it is scaled by the volume: 0.01 on a volume of 6.88 allows
    // about 0.07.
    EXPECT_NEAR(SignedVolume(*mesh), c.volume, c.volume * c.tolerance) << c.name;
}

// Segments by how far the polygon may stray from the circle: the error of the count chosen is within
// the bound, one segment fewer would not be.
TEST(MeshBuilderDetail, SegmentsKeepThePolygonWithinTheErrorOfTheCircle) {
    const struct {
        float radius, error;
    } cases[] = {{0.265f, 0.005f}, {0.065f, 0.01f}, {0.05f, 0.01f}, {1.f, 0.002f}};
    for (const auto& c : cases) {
        // For radius 0.065 and error 0.01 the answer is 6: a hexagon strays 0.065 × (1 - cos 30°)
        // = 0.0087 from the circle, a pentagon 0.0124.
        const int n = MeshBuilder::SegmentsFor(c.radius, c.error, 3);
        // The sagitta is the gap between the middle of a polygon side and the circle, the farthest
        // the polygon gets from it.
        auto sagitta = [&](int k) { return c.radius * (1.f - std::cos(kPi / static_cast<float>(k))); };
        EXPECT_LE(sagitta(n), c.error * 1.0001f) << c.radius;
        // At 3 the requested minimum may have decided the count, so one segment fewer proves
        // nothing.
        if (n > 3) EXPECT_GT(sagitta(n - 1), c.error) << c.radius;
    }
    EXPECT_EQ(MeshBuilder::SegmentsFor(0.01f, 0.5f, 6), 6); // error above the radius: the minimum
    EXPECT_EQ(MeshBuilder::SegmentsFor(0.f, 0.01f, 5), 5);
    // The error bound alone would ask for about 70000 segments here.
    EXPECT_EQ(MeshBuilder::SegmentsFor(1000.f, 1e-6f), 64); // capped
}

// A cylinder of length 3 and radius 0.2 plus two half-sphere ends, which together make one sphere:
// 0.377 + 0.034 = 0.411.
const double kTubeVolume = kPi * 0.2 * 0.2 * 3.0 + 4.0 / 3.0 * kPi * 0.2 * 0.2 * 0.2;

// Expected volumes come from the closed formulas. A torus holds 2π²Rr², so 0.0625 is 0.25² with R
// = 1, and 0.5 × 0.01 in BuiltInTorus is R = 0.5 with r = 0.1. Tolerances grow as the segment
// counts fall. The name field becomes part of the test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, MeshBuilderShapes,
    ::testing::Values(
        BuilderCase{"Cube",
                    [] {
                        // Flat faces lose nothing to faceting, so the tolerance covers rounding
                        // alone.
                        return MeshBuilder::Cube({1, 2, 3});
                    },
                    6.0, 1e-6},
        BuilderCase{"RoundedBox",
                    [] {
                        // The volume is summed by parts: an inner cube of side 2 - 2 × 0.5 = 1,
                        // six face slabs 0.5 thick (3), twelve quarter cylinders making three
                        // whole ones (2.356), and eight corners making one sphere (0.524), 6.88 in
                        // all.
                        return MeshBuilder::RoundedBox({2, 2, 2}, 0.5f, 8);
                    },
                    1 + 2 * 0.5 * 3 + kPi * 0.25 * 3 + 4.0 / 3.0 * kPi * 0.125, 0.01},
        BuilderCase{"RoundedBoxSharp",
                    [] {
                        // With radius 0 this must be a plain box of volume 1 × 1 × 2, without
                        // stray rounding geometry.
                        return MeshBuilder::RoundedBox({1, 1, 2}, 0.f);
                    },
                    2.0, 1e-6},
        BuilderCase{"Sphere", [] { return MeshBuilder::Sphere(1.f, 24, 48); }, 4.0 / 3.0 * kPi, 0.02},
        // the coarse detail the board's shapes use
        BuilderCase{"RoundedBoxOneSegment",
                    [] {
                        return MeshBuilder::RoundedBox({2, 2, 2}, 0.5f, 1);
                    },
                    1 + 2 * 0.5 * 3 + kPi * 0.25 * 3 + 4.0 / 3.0 * kPi * 0.125, 0.08},
        BuilderCase{"SphereCoarse", [] { return MeshBuilder::Sphere(1.f, 4, 8); }, 4.0 / 3.0 * kPi, 0.4},
        BuilderCase{"TorusCoarse", [] { return MeshBuilder::Torus(1.f, 0.25f, 17, 6); }, 2 * kPi* kPi * 0.0625, 0.2},
        BuilderCase{"Cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2.f, 64); }, kPi * 0.25 * 2, 0.01},
        BuilderCase{"Torus", [] { return MeshBuilder::Torus(1.f, 0.25f, 64, 32); }, 2 * kPi* kPi * 0.0625, 0.01},
        BuilderCase{"TubeRound",
                    [] {
                        // The two inner points lie on the straight line, so they must not change
                        // the volume of a single tube of length 3.
                        return MeshBuilder::Tube({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0.2f, 48);
                    },
                    kTubeVolume, 0.02},
        BuilderCase{
            "TubeFlat",
            [] {
                // Flat ends add no volume beyond the cylinder, unlike the round ones above.
                return MeshBuilder::Tube({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0.2f, 48, MeshBuilder::TubeEnds::Flat);
            },
            kPi * 0.04 * 2, 0.01},
        BuilderCase{"BuiltInTorus", [] { return MeshBuilder::ForRef(engine::MeshRef::Torus(0.5f, 0.1f)); },
                    2 * kPi* kPi * 0.5 * 0.01, 0.15}),
    [](const auto& info) { return info.param.name; });

TEST(MeshBuilder, TorusLiesAroundLocalZAtItsRadii) {
    auto m = MeshBuilder::Torus(0.6f, 0.15f);
    for (auto& q : m->positions()) {
        float fromAxis = std::sqrt(q.x * q.x + q.y * q.y);
        // In the cross-section through the axis, this is the distance from the centre of the tube,
        // which must equal the tube radius at each vertex.
        EXPECT_NEAR(std::hypot(fromAxis - 0.6f, q.z), 0.15f, 1e-4f);
    }
    EXPECT_NEAR(m->boundsMax().x, 0.75f, 1e-4f);
    // Looser than for x: the polygon around the tube reaches the full 0.15 only if a vertex sits
    // exactly at its top.
    EXPECT_NEAR(m->boundsMax().z, 0.15f, 0.01f);
    EXPECT_NEAR(m->boundsMin().z, -0.15f, 0.01f);
}

TEST(MeshBuilder, TubeFollowsACurveAtItsRadius) {
    // a quarter circle in the board plane, as a holder's curve would be
    std::vector<glm::vec3> arc;
    for (int i = 0; i <= 16; ++i) {
        float a = 0.5f * kPi * i / 16;
        arc.push_back({std::cos(a), 0.f, std::sin(a)});
    }
    auto m = MeshBuilder::Tube(arc, 0.1f, 12, MeshBuilder::TubeEnds::Round);
    ASSERT_GT(m->triangleCount(), 0u);
    // This covers the round ends too: their vertices lie 0.1 from the end point, whereas the
    // centre of a flat end would lie at distance 0.
    for (auto& q : m->positions())
        EXPECT_NEAR(DistanceToPolyline(q, arc), 0.1f, 2e-3f);
    EXPECT_GT(SignedVolume(*m), 0.0);
}

TEST(MeshBuilder, TubeOfFewerThanTwoDistinctPointsIsEmpty) {
    EXPECT_EQ(MeshBuilder::Tube({}, 0.1f)->triangleCount(), 0u);
    // Repeated points count once, so this path has a single distinct point and no direction to
    // sweep along.
    EXPECT_EQ(MeshBuilder::Tube({{1, 2, 3}, {1, 2, 3}}, 0.1f)->triangleCount(), 0u);
}

TEST(MeshBuilder, ForRefGivesTheCustomMeshItselfAndBuiltInsOfTheDocumentedSize) {
    auto custom = MeshBuilder::Sphere(2.f);
    // Comparing the pointers shows that the mesh is passed through and not copied.
    EXPECT_EQ(MeshBuilder::ForRef(engine::MeshRef::Custom(custom)), custom);
    EXPECT_EQ(MeshBuilder::ForRef(engine::MeshRef::Custom(nullptr)), nullptr);
    struct Case {
        engine::MeshRef ref;
        glm::vec3 min, max;
    };
    // Each built-in spans one unit centred on the origin; the quad is flat in z and the plane flat
    // in y.
    for (const Case& c : {Case{engine::MeshRef::Cube(), glm::vec3(-0.5f), glm::vec3(0.5f)},
                          Case{engine::MeshRef::Cylinder(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                          Case{engine::MeshRef::Quad(), {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}},
                          Case{engine::MeshRef::Plane(), {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}},
                          Case{engine::MeshRef::Sphere(), glm::vec3(-0.5f), glm::vec3(0.5f)}}) {
        auto m = MeshBuilder::ForRef(c.ref);
        ASSERT_TRUE(m);
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(m->boundsMin()[a], c.min[a], 1e-5f) << int(c.ref.kind) << " axis " << a;
            EXPECT_NEAR(m->boundsMax()[a], c.max[a], 1e-5f) << int(c.ref.kind) << " axis " << a;
        }
    }
    // the flat shapes face the documented way
    EXPECT_EQ(MeshBuilder::Quad()->normals()[0], glm::vec3(0, 0, -1));
    EXPECT_EQ(MeshBuilder::Plane()->normals()[0], glm::vec3(0, 1, 0));
}

// ---------------------------------------------------------------- Mesh

TEST(Mesh, SetRefusesInconsistentContentAndKeepsWhatItHad) {
    // The refused calls log errors on purpose; the console is silenced for them and the capture
    // counts them instead.
    engine::Log::SetConsole(false);
    LogCapture log;
    Mesh m;
    ASSERT_TRUE(m.Set({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 1, 2}));
    // Read after the accepted Set, so the comparison at the end shows that refused calls leave the
    // version alone.
    uint64_t version = m.version();
    struct Case {
        const char* what;
        std::vector<glm::vec3> p, n;
        std::vector<uint32_t> i;
    };
    // Each case breaks one rule: two points with one normal, two indices where triangles need
    // multiples of three, and index 2 where only 0 and 1 exist.
    for (const Case& c : {Case{"fewer normals", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}}, {}},
                          Case{"partial triangle", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}, {0, 1}},
                          Case{"index past the end", {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 0, 1}}, {0, 1, 2}}}) {
        EXPECT_FALSE(m.Set(c.p, c.n, c.i)) << c.what;
        EXPECT_EQ(m.vertexCount(), 3u) << c.what;
        EXPECT_EQ(m.triangleCount(), 1u) << c.what;
    }
    EXPECT_EQ(m.version(), version);
    EXPECT_EQ(log.Count(engine::LogKind::Error), 3);
    engine::Log::SetConsole(true);
}

TEST(Mesh, EveryChangeBumpsTheVersionAndACopyIsANewMesh) {
    Mesh m;
    uint64_t v0 = m.version();
    m.Append(*MeshBuilder::Quad());
    uint64_t v1 = m.version();
    EXPECT_GT(v1, v0);
    m.RecalculateNormals();
    EXPECT_GT(m.version(), v1);
    Mesh copy(m);
    EXPECT_NE(copy.uid(), m.uid());
    EXPECT_EQ(copy.positions(), m.positions());
    uint64_t uid = m.uid(), v2 = m.version();
    // Assignment replaces the content but keeps the identity, and the version keeps rising, so
    // whoever remembers uid and version can tell that the content changed.
    m = *MeshBuilder::Cube();
    EXPECT_EQ(m.uid(), uid);
    EXPECT_GT(m.version(), v2);
    m.Clear();
    EXPECT_EQ(m.vertexCount(), 0u);
}

TEST(Mesh, AppendMovesPointsAndTurnsNormals) {
    Mesh m;
    // The matrices apply right to left: scale, turn, then move. The plane's corner (-0.5, 0, -0.5)
    // becomes (-1, 0, -1), then (-1, 1, 0), then (4, 1, 0), which gives the bounds checked below.
    glm::mat4 xf = glm::translate(glm::mat4(1.f), {5, 0, 0}) * glm::rotate(glm::mat4(1.f), 0.5f * kPi, {1, 0, 0}) *
                   glm::scale(glm::mat4(1.f), glm::vec3(2.f));
    m.Append(*MeshBuilder::Plane(), xf); // +Y normal turns to +Z
    // Source and target are the same arrays here, so Append must cope with them growing while it
    // reads.
    m.Append(m);                         // appending itself doubles it
    EXPECT_EQ(m.vertexCount(), 8u);
    EXPECT_EQ(m.triangleCount(), 4u);
    // The normals must still have length 1 although the matrix scales by 2.
    for (auto& nn : m.normals()) {
        EXPECT_NEAR(nn.z, 1.f, 1e-5f);
        EXPECT_NEAR(glm::length(nn), 1.f, 1e-5f);
    }
    EXPECT_NEAR(m.boundsMin().x, 4.f, 1e-5f);
    EXPECT_NEAR(m.boundsMax().y, 1.f, 1e-5f);
    for (uint32_t i : m.indices())
        EXPECT_LT(i, m.vertexCount());
}

TEST(Mesh, RecalculatedNormalsOfASpherePointAwayFromItsCentre) {
    auto m = MeshBuilder::Sphere(1.f);
    m->RecalculateNormals();
    // Normals rebuilt from flat triangles only approximate the sphere's; a cosine of 0.98 allows
    // about 11 degrees.
    for (size_t i = 0; i < m->vertexCount(); ++i)
        EXPECT_GT(glm::dot(m->normals()[i], glm::normalize(m->positions()[i])), 0.98f);
}

// ---------------------------------------------------------------- trails

class TrailTest : public EngineTest {
protected:
    /// An object moving +x by `step` each frame, with a trail.
    engine::TrailRenderer& Mover(float step) {
        auto& go = GameObject::Create("ring");
        auto& trail = go.AddComponent<engine::TrailRenderer>();
        trail.time = 0.25f;
        trail.minVertexDistance = 0.01f;
        // The step is per frame and not scaled by delta time, so after n frames x is n × step,
        // which the tests count on.
        struct Move : engine::Component {
            float step = 0;
            void Update() override { transform().Translate({step, 0, 0}); }
        };
        go.AddComponent<Move>().step = step;
        return trail;
    }
};

TEST_F(TrailTest, KeepsThePointsOfTheLastSecondsOfItsLength) {
    auto& trail = Mover(0.1f);
    engine.RunFrames(60); // one second at 60 frames per second
    const auto& pts = trail.points();
    ASSERT_FALSE(pts.empty());
    double now = engine::Time::timeAsDouble();
    for (auto& p : pts)
        EXPECT_LE(now - p.time, 0.25 + 1e-9);
    // about 0.25 s × 60 frames, all of them recorded since the object moves every frame
    EXPECT_NEAR(static_cast<int>(pts.size()), 16, 1);
    // the newest point is where the object stood at the end of the last frame, oldest first
    EXPECT_NEAR(pts.back().position.x, 6.0f, 1e-4f);
    EXPECT_LT(pts.front().position.x, pts.back().position.x);
    // With one point per frame, n points span n - 1 steps; a skipped frame would make the span
    // longer.
    EXPECT_NEAR(pts.back().position.x - pts.front().position.x, 0.1f * (pts.size() - 1), 1e-4f);
}

TEST_F(TrailTest, StoppedEmissionAddsNothingAndTheTailRunsOut) {
    auto& trail = Mover(0.1f);
    engine.RunFrames(10);
    trail.emitting = false;
    size_t before = trail.points().size();
    engine.Frame();
    EXPECT_LE(trail.points().size(), before);
    EXPECT_EQ(trail.DrawPoints().size(), trail.points().size()); // no head while not emitting
    // Twenty frames last 0.33 s, longer than the trail's 0.25 s, so even the newest point expires.
    engine.RunFrames(20);
    EXPECT_TRUE(trail.points().empty());
    trail.emitting = true;
    engine.Frame();
    EXPECT_EQ(trail.points().size(), 1u);
}

TEST_F(TrailTest, AStillObjectRecordsOnePointAndTheHeadIsDrawnAtTheObject) {
    auto& trail = Mover(0.f);
    engine.RunFrames(5);
    EXPECT_EQ(trail.points().size(), 1u);
    // Moved between frames, so no sample has been taken at the new place; DrawPoints has to add it
    // as the head.
    trail.transform().SetPosition({0, 0, 1});
    auto draw = trail.DrawPoints();
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(draw.back().position, glm::vec3(0, 0, 1));
}

TEST_F(TrailTest, ClearForgetsAndACopyOrAReturningObjectStartsEmpty) {
    auto& trail = Mover(0.1f);
    engine.RunFrames(5);
    ASSERT_FALSE(trail.points().empty());
    // The settings are copied, the recorded points are not, as they belong to the path of the
    // original object.
    auto& copy = GameObject::Instantiate(trail.gameObject());
    auto* copied = copy.GetComponent<engine::TrailRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->points().empty());
    EXPECT_FLOAT_EQ(copied->time, 0.25f);
    EXPECT_FLOAT_EQ(copied->minVertexDistance, 0.01f);

    trail.gameObject().SetActive(false);
    engine.Frame();
    trail.gameObject().SetActive(true);
    // Checked before another frame runs: old points kept here would be joined to the place where
    // the object returns.
    EXPECT_TRUE(trail.points().empty());
    engine.RunFrames(3);
    EXPECT_EQ(trail.points().size(), 3u); // sampled again after coming back
    trail.Clear();
    EXPECT_TRUE(trail.points().empty());
}

TEST_F(TrailTest, SamplingFollowsGameTime) {
    auto& trail = Mover(0.1f);
    engine.RunFrames(3);
    engine::Time::SetTimeScale(0.f);
    // At normal speed 100 frames would last 1.67 s and outlive the 0.25 s trail several times
    // over.
    engine.RunFrames(100); // frozen game time: nothing expires
    EXPECT_FALSE(trail.points().empty());
    engine::Time::SetTimeScale(1.f);
}

// ---------------------------------------------------------------- collection

TEST_F(EngineTest, CollectRenderablesTakesEnabledVisibleThingsOfActiveObjectsWithWorldMatrices) {
    auto& board = GameObject::Create("board");
    board.transform().SetPosition({10, 0, 0});
    auto& tile = GameObject::Create("tile", &board.transform());
    tile.transform().SetLocalPosition({1, 0, 0});
    tile.SetLayer(3);
    tile.AddComponent<engine::MeshRenderer>(engine::MeshRef::Cube(), glm::vec4(0.5f));
    auto& hidden = GameObject::Create("hidden", &board.transform());
    hidden.AddComponent<engine::MeshRenderer>(engine::MeshRef::Sphere()).visible = false;
    auto& off = GameObject::Create("off", &board.transform());
    off.AddComponent<engine::MeshRenderer>(engine::MeshRef::Sphere()).SetEnabled(false);
    auto& inactive = GameObject::Create("inactive");
    auto& under = GameObject::Create("under", &inactive.transform());
    under.AddComponent<engine::MeshRenderer>(engine::MeshRef::Sphere());
    under.AddComponent<engine::TrailRenderer>();
    // Only the parent is switched off; the renderer and trail on its child must drop out with it.
    inactive.SetActive(false);
    auto& fx = GameObject::Create("fx");
    fx.AddComponent<engine::TrailRenderer>();
    fx.AddComponent<engine::ParticleSystem>();
    engine.Frame();

    engine::RenderList list;
    engine::CollectRenderables(list);
    // Four mesh renderers exist; the invisible one, the disabled one and the one under the
    // inactive parent are left out.
    ASSERT_EQ(list.meshes.size(), 1u);
    EXPECT_EQ(list.meshes[0].renderer, tile.GetComponent<engine::MeshRenderer>());
    EXPECT_EQ(list.meshes[0].layer, 3);
    glm::vec4 origin = list.meshes[0].model * glm::vec4(0, 0, 0, 1);
    // The board's 10 plus the tile's local 1, so the matrix includes the parent.
    EXPECT_EQ(glm::vec3(origin), glm::vec3(11, 0, 0));
    ASSERT_EQ(list.trails.size(), 1u);
    EXPECT_EQ(list.trails[0], fx.GetComponent<engine::TrailRenderer>());
    ASSERT_EQ(list.particles.size(), 1u);
}

} // namespace
