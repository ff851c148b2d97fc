#pragma once
// What makes an object drawable: a mesh renderer (a built-in shape or a mesh made in code, with a
// colour), a trail that streaks behind a moving object, and the mesh builders the game uses for
// its shapes. The engine only models them; a device draws them (the headless device draws nothing).
//
// Conventions of the built-in shapes (all centred on the object's origin, scaled by its transform):
//   Cube      1 × 1 × 1
//   Sphere    diameter 1
//   Cylinder  radius 0.5, height 1 along local Y
//   Torus     ring in the local XY plane around local Z (a rotation that looks along a rod
//             threads the ring on it); sizes in the shape itself: major and minor radius
//   Quad      1 × 1 in the local XY plane, facing -Z
//   Plane     1 × 1 in the local XZ plane, facing +Y
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Pool.h"
#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem;

/// Triangles with per-vertex normals. A triangle (a, b, c) faces the way cross(b − a, c − a) points,
/// which is where its normals should point too (seen from that side in the left-handed world it
/// winds clockwise); the builders keep to this. Every change of content bumps `version()`, so a
/// device can keep the mesh's GPU buffers until the version moves; `uid()` is never reused.
class Mesh {
public:
    Mesh();
    /// A copy is a new mesh (new uid) with the same content.
    Mesh(const Mesh& other);
    /// Takes the other's content; keeps this mesh's uid and bumps its version.
    Mesh& operator=(const Mesh& other);

    /// Replaces the content. Positions and normals must be the same length and every index must
    /// name a vertex, three to a triangle; otherwise the error is logged, the old content stays and
    /// the answer is false.
    bool Set(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<uint32_t> indices);
    /// Appends another mesh's triangles, moved by a matrix (normals follow its rotation).
    void Append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.f));
    void Clear();
    /// Smooth normals from the triangles (area-weighted average at each vertex).
    void RecalculateNormals();

    const std::vector<glm::vec3>& positions() const { return positions_; }
    const std::vector<glm::vec3>& normals() const { return normals_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    size_t vertexCount() const { return positions_.size(); }
    size_t triangleCount() const { return indices_.size() / 3; }
    /// Corners of the axis-aligned box around the vertices ((0,0,0) twice when empty).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    uint64_t uid() const { return uid_; }
    uint64_t version() const { return version_; }

private:
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    std::vector<uint32_t> indices_;
    uint64_t uid_;
    uint64_t version_ = 1;
};

enum class MeshKind { Cube, Sphere, Cylinder, Torus, Quad, Plane, Custom };

/// Which mesh a renderer draws: a built-in kind (the torus with its two radii) or a custom mesh.
struct MeshRef {
    MeshKind kind = MeshKind::Cube;
    float majorRadius = 0.5f;           // torus only
    float minorRadius = 0.15f;          // torus only
    std::shared_ptr<const Mesh> custom; // Custom only; shared between copies of a template

    static MeshRef Cube() { return Of(MeshKind::Cube); }
    static MeshRef Sphere() { return Of(MeshKind::Sphere); }
    static MeshRef Cylinder() { return Of(MeshKind::Cylinder); }
    static MeshRef Torus(float majorRadius, float minorRadius) {
        MeshRef r = Of(MeshKind::Torus);
        r.majorRadius = majorRadius;
        r.minorRadius = minorRadius;
        return r;
    }
    static MeshRef Quad() { return Of(MeshKind::Quad); }
    static MeshRef Plane() { return Of(MeshKind::Plane); }
    static MeshRef Custom(std::shared_ptr<const Mesh> mesh) {
        MeshRef r = Of(MeshKind::Custom);
        r.custom = std::move(mesh);
        return r;
    }

private:
    static MeshRef Of(MeshKind kind) {
        MeshRef r;
        r.kind = kind;
        return r;
    }
};

/// Draws a mesh at its object's transform in a flat colour, lit by the scene's light. An alpha
/// below 1 draws it blended, after the opaque meshes, farthest first.
class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshRef mesh, const glm::vec4& color = glm::vec4(1.f))
        : mesh(std::move(mesh)), color(color) {}

    MeshRef mesh;
    glm::vec4 color{1.f};
    bool visible = true;
    /// Off: the colour is drawn as is, without light (highlights, flat markers).
    bool lit = true;
};

/// A streak behind a moving object: while emitting, the object's world position is recorded at the
/// end of every frame (a new point once it has moved `minVertexDistance`); a point lives `time`
/// seconds of game time, then drops off the tail. Points recorded before emission stopped fade out
/// on their own time. The streak is `width` wide at the head and narrows to nothing at the tail.
class TrailRenderer : public Component {
public:
    struct Point {
        glm::vec3 position{0.f};
        double time = 0; // game time when recorded
    };

    TrailRenderer() = default;
    /// A copy takes the settings, not the recorded points.
    TrailRenderer(const TrailRenderer& other);

    bool emitting = true;
    float time = 0.3f;  // seconds a point lives
    float width = 0.2f; // world units at the head
    glm::vec4 color{1.f};
    float minVertexDistance = 0.05f;

    /// Forgets every recorded point.
    void Clear() { points_.clear(); }
    /// Recorded points, oldest first.
    /// Its blocks come from the pool: a moving trail adds and drops points every frame.
    using PointList = std::deque<Point, PoolAllocator<Point>>;
    const PointList& points() const { return points_; }
    /// What to draw, oldest first: the recorded points and, while emitting, the object's current
    /// position as the head.
    std::vector<Point> DrawPoints() const;

    /// Records the current position and drops expired points (the engine calls it at the end of
    /// each frame; tests and tools may call it directly).
    void Sample(double now);

protected:
    void OnEnable() override;

private:
    friend struct TrailSystem;
    PointList points_;
    bool registered_ = false;
};

/// Shapes made in code.
class MeshBuilder {
public:
    /// How far (world units) a mesh's silhouette may stray from the true curved surface: about
    /// 1.4 px for the nearest objects of the portrait level view (≈ 140 px per unit at 540 × 960),
    /// below what shading lets the eye see on a lit curved edge.
    static constexpr float kSilhouetteError = 0.01f;
    /// The fewest segments (at least `minimum`, at most 64) whose polygon stays within maxError of a
    /// full circle of the radius.
    static int SegmentsFor(float radius, float maxError = kSilhouetteError, int minimum = 3);
    /// Ring around local Z in the XY plane.
    static std::shared_ptr<Mesh> Torus(float majorRadius, float minorRadius, int segments = 32, int sides = 12);
    enum class TubeEnds { Open, Flat, Round };
    /// A round tube of a radius swept along a polyline (frames carried along the curve so the tube
    /// does not twist). Fewer than two distinct points give an empty mesh.
    static std::shared_ptr<Mesh> Tube(const std::vector<glm::vec3>& points, float radius, int sides = 12,
                                      TubeEnds ends = TubeEnds::Round);
    /// A box of a size with its edges rounded by a radius (clamped to half the smallest side).
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius, int segments = 3);
    static std::shared_ptr<Mesh> Sphere(float radius, int rings = 12, int segments = 24);
    static std::shared_ptr<Mesh> Cube(const glm::vec3& size = glm::vec3(1.f));
    /// Radius and height, along local Y, with flat caps.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
    static std::shared_ptr<Mesh> Quad();
    static std::shared_ptr<Mesh> Plane();
    /// The mesh of a reference: the custom mesh itself, or a fresh mesh of the built-in kind.
    static std::shared_ptr<const Mesh> ForRef(const MeshRef& ref);
};

/// One mesh to draw this frame.
struct MeshDraw {
    const MeshRenderer* renderer = nullptr;
    glm::mat4 model{1.f};
    int layer = 0;
};

/// Everything drawable in the loaded scenes this frame (active objects, enabled components), in
/// hierarchy order. Pointers are valid until the next frame starts.
struct RenderList {
    std::vector<MeshDraw> meshes;
    std::vector<const TrailRenderer*> trails;
    std::vector<const ParticleSystem*> particles;
};

/// Gathers the drawable components of the loaded scenes.
void CollectRenderables(RenderList& out);

} // namespace engine
