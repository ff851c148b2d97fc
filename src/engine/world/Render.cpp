/*
 * Builds and edits triangle meshes, records the points of moving trails, and walks the loaded
 * scenes into lists for a device to draw. The shape functions feed vertices and triangles into a
 * local builder, which hands them to Mesh::Set, so generated geometry passes the same checks as
 * content supplied by hand. Trails enlist themselves with a module of the running engine when
 * enabled; at the end of the frame it samples the live ones and drops the rest. Collection
 * composes world matrices from the roots down and stores raw component pointers, so it has to be
 * repeated for each frame.
 */
#include "engine/world/Render.h"

// Drawable objects: meshes, the built-in shapes' builders, trails, and what a frame draws.
//
// Index:
//   mesh building helpers ................. NextMeshUid, Perpendicular, Builder
//   Mesh .................................. Mesh::Set, Append, Clear, RecalculateNormals, boundsMin
//   builders .............................. Torus, Tube, RoundedBox, Sphere, Cube, Cylinder, Quad, Plane
//   trails ................................ TrailSystem, TrailRenderer, Sample, DrawPoints
//   collection ............................ CollectFrom, CollectRenderables

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/Engine.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/world/Particles.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Counting starts at 1, so 0 is never the id of a new mesh. The atomic keeps ids distinct even
// when meshes are made on several threads.
uint64_t NextMeshUid() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

/// Any unit vector perpendicular to a unit vector.
glm::vec3 Perpendicular(const glm::vec3& v) {
    // A cross product with a nearly parallel axis would be almost zero and could not be
    // normalised. X serves unless v leans on it; with |x| at 0.9 or more a unit vector has |y|
    // below 0.44, so Y is then far enough away. For (1,0,0) the result is (0,0,1).
    glm::vec3 axis = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, axis));
}

/// Builds meshes vertex by vertex; each triangle's cross(b − a, c − a) points outwards.
struct Builder {
    // Positions and normals grow together through Vertex, which keeps them the same length, as
    // Mesh::Set demands.
    std::vector<glm::vec3> p, n;
    std::vector<uint32_t> idx;

    uint32_t Vertex(const glm::vec3& pos, const glm::vec3& normal) {
        p.push_back(pos);
        n.push_back(normal);
        return static_cast<uint32_t>(p.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
    /// Quad a-b-c-d, ordered so that cross(b − a, c − a) points outwards.
    void QuadIdx(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        // Both triangles share the diagonal a-c and run the same way round, so they face the same
        // side.
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Moves the arrays out, so a builder yields its content once. With nothing added the result is
    // a valid empty mesh.
    std::shared_ptr<Mesh> Done() {
        auto m = std::make_shared<Mesh>();
        m->Set(std::move(p), std::move(n), std::move(idx));
        return m;
    }
};

} // namespace

// ---------------------------------------------------------------- Mesh

Mesh::Mesh() : uid_(NextMeshUid()) {}

// The fresh uid keeps a device that caches buffers by uid from mixing up the copy and the source
// once one of them changes.
Mesh::Mesh(const Mesh& other)
    : positions_(other.positions_), normals_(other.normals_), indices_(other.indices_), uid_(NextMeshUid()) {}

// The version counts on from this mesh's own value instead of taking the other's: if both stood at
// 3, copying the number would hide the change from a cache that knows this uid. Self-assignment
// changes nothing and so leaves the version alone.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        positions_ = other.positions_;
        normals_ = other.normals_;
        indices_ = other.indices_;
        ++version_;
    }
    return *this;
}

// Every check comes before the first member is touched, so a refusal leaves both content and
// version as they were. Three empty arrays are accepted and still count as a change.
bool Mesh::Set(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<uint32_t> indices) {
    if (positions.size() != normals.size()) {
        Log::Error(fmt::format("Mesh.Set: {} positions but {} normals; the mesh keeps its content",
                               positions.size(), normals.size()));
        return false;
    }
    if (indices.size() % 3 != 0) {
        Log::Error(fmt::format("Mesh.Set: {} indices is not a whole number of triangles; the mesh keeps its content",
                               indices.size()));
        return false;
    }
    for (uint32_t i : indices) {
        // With 4 vertices, indices 0 to 3 pass and 4 is refused. RecalculateNormals indexes the
        // positions without a check and relies on this.
        if (i >= positions.size()) {
            Log::Error(fmt::format("Mesh.Set: index {} names no vertex (there are {}); the mesh keeps its content",
                                   i, positions.size()));
            return false;
        }
    }
    positions_ = std::move(positions);
    normals_ = std::move(normals);
    indices_ = std::move(indices);
    ++version_;
    return true;
}

void Mesh::Append(const Mesh& other, const glm::mat4& transform) {
    // The inverse transpose keeps normals perpendicular to the surface under uneven scale, where
    // the plain matrix would tilt them. Scaling x by 2 turns the direction (1,1,0) into (0.5,1,0)
    // before it is normalised. The cut to 3 × 3 drops the translation, which must not affect
    // directions.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // Taken before any vertex is added: if 8 vertices are already here, the other mesh's index 2
    // becomes 10.
    auto base = static_cast<uint32_t>(positions_.size());
    // copy first: other may be this mesh
    std::vector<glm::vec3> op = other.positions_, on = other.normals_;
    std::vector<uint32_t> oi = other.indices_;
    for (size_t i = 0; i < op.size(); ++i) {
        positions_.push_back(glm::vec3(transform * glm::vec4(op[i], 1.f)));
        glm::vec3 nn = normalMatrix * on[i];
        float len = glm::length(nn);
        // A normal of almost no length is kept as it is, since dividing by its length would blow
        // it up.
        normals_.push_back(len > 1e-12f ? nn / len : nn);
    }
    for (uint32_t i : oi)
        indices_.push_back(base + i);
    ++version_;
}

// The uid stays, so the version bump is what tells a device that its buffers are out of date.
void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    indices_.clear();
    ++version_;
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> acc(positions_.size(), glm::vec3(0.f));
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        // Left unnormalised on purpose: the length is what weights each triangle by its area. Only
        // triangles sharing a vertex index are averaged, so edges whose vertices are duplicated
        // stay sharp.
        glm::vec3 face = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]); // length = 2 × area
        acc[a] += face;
        acc[b] += face;
        acc[c] += face;
    }
    for (auto& v : acc) {
        float len = glm::length(v);
        // A vertex in no triangle, or one whose faces cancel out, has no direction of its own and
        // gets straight up.
        v = len > 1e-12f ? v / len : glm::vec3(0, 1, 0);
    }
    normals_ = std::move(acc);
    ++version_;
}

glm::vec3 Mesh::boundsMin() const {
    if (positions_.empty()) return glm::vec3(0.f);
    // Starting from a real vertex, not from zero, keeps the origin out of the box when the mesh
    // lies away from it.
    glm::vec3 m = positions_[0];
    for (auto& v : positions_)
        m = glm::min(m, v);
    return m;
}

glm::vec3 Mesh::boundsMax() const {
    if (positions_.empty()) return glm::vec3(0.f);
    glm::vec3 m = positions_[0];
    for (auto& v : positions_)
        m = glm::max(m, v);
    return m;
}

// ---------------------------------------------------------------- builders

int MeshBuilder::SegmentsFor(float radius, float maxError, int minimum) {
    constexpr int kMaximum = 64;
    minimum = std::clamp(minimum, 3, kMaximum);
    // Written as negated comparisons so that NaN ends up here too. An error as large as the radius
    // allows any polygon, so the minimum is enough.
    if (!(radius > 0.f) || !(maxError > 0.f) || maxError >= radius) return minimum;
    // A chord of n segments lies radius * (1 - cos(pi / n)) inside the circle at its middle. In
    // double: for a tiny error over a large radius the cosine's argument rounds to 1 in float.
    const double half = std::acos(1.0 - static_cast<double>(maxError) / static_cast<double>(radius));
    // A ratio too small even for double gives a zero angle, which must not become a divisor.
    if (!(half > 0.0)) return kMaximum;
    const double n = std::ceil(std::numbers::pi / half);
    // The cap is tested in double, before the cast, so a huge count never reaches int. For radius
    // 0.65 and error 0.005 the half angle is about 0.124, pi / 0.124 is about 25.3, and 26
    // segments result.
    return n >= kMaximum ? kMaximum : std::max(minimum, static_cast<int>(n));
}

std::shared_ptr<Mesh> MeshBuilder::Torus(float majorRadius, float minorRadius, int segments, int sides) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    Builder b;
    for (int i = 0; i < segments; ++i) {
        float u = 2 * kPi * i / segments;
        glm::vec3 radial(std::cos(u), std::sin(u), 0.f);
        for (int j = 0; j < sides; ++j) {
            float v = 2 * kPi * j / sides;
            // The radial direction and Z are perpendicular unit vectors, so this sum already has
            // length 1 and can serve both as the normal and as the offset from the tube's centre
            // line.
            glm::vec3 normal = radial * std::cos(v) + glm::vec3(0, 0, std::sin(v));
            b.Vertex(radial * majorRadius + normal * minorRadius, normal);
        }
    }
    // The modulo joins the last ring and side to the first without duplicate vertices: with 32
    // segments of 12 sides, at(32, 3) is vertex 3 again.
    auto at = [&](int i, int j) { return static_cast<uint32_t>((i % segments) * sides + (j % sides)); };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j)
            b.QuadIdx(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Tube(const std::vector<glm::vec3>& points, float radius, int sides, TubeEnds ends) {
    sides = std::max(sides, 3);
    std::vector<glm::vec3> pts;
    // Consecutive points that coincide would give a zero-length direction, and normalising it
    // would spread NaN through the tube. Only neighbours are compared, so a path may return to an
    // earlier point.
    for (auto& q : points)
        if (pts.empty() || glm::length(q - pts.back()) > 1e-6f) pts.push_back(q);
    Builder b;
    if (pts.size() < 2) return b.Done();

    size_t count = pts.size();
    std::vector<glm::vec3> tangents(count);
    for (size_t i = 0; i < count; ++i) {
        glm::vec3 in = i > 0 ? glm::normalize(pts[i] - pts[i - 1]) : glm::vec3(0.f);
        glm::vec3 out = i + 1 < count ? glm::normalize(pts[i + 1] - pts[i]) : glm::vec3(0.f);
        glm::vec3 t = in + out;
        // Inner points take the average of the directions in and out, end points the one they
        // have. Where the path turns straight back the two cancel, and the outgoing direction
        // stands in.
        tangents[i] = glm::length(t) > 1e-6f ? glm::normalize(t) : (glm::length(out) > 0 ? out : in);
    }
    // carry the frame along the curve (projected onto each new normal plane) so the tube does not twist
    std::vector<glm::vec3> normals(count), binormals(count);
    glm::vec3 nrm = Perpendicular(tangents[0]);
    for (size_t i = 0; i < count; ++i) {
        glm::vec3 t = tangents[i];
        // Removes the part of the previous normal that lies along the new tangent, so the frame
        // turns only as far as the curve does. If almost nothing remains, the old normal was
        // parallel to the tangent and a new one is picked.
        nrm -= t * glm::dot(nrm, t);
        nrm = glm::length(nrm) > 1e-4f ? glm::normalize(nrm) : Perpendicular(t);
        normals[i] = nrm;
        // In this order normal × binormal gives the tangent, so ring vertices run in the sense
        // that makes the quads of join face outwards. Swapping the operands would turn the wall
        // inside out.
        binormals[i] = glm::cross(t, nrm);
    }
    auto ringDir = [&](size_t i, int j) {
        float a = 2 * kPi * j / sides;
        return normals[i] * std::cos(a) + binormals[i] * std::sin(a);
    };
    // Adds one ring of `sides` consecutive vertices and returns the index of its first; join
    // counts on that layout.
    auto ringAt = [&](size_t i) {
        uint32_t first = static_cast<uint32_t>(b.p.size());
        for (int j = 0; j < sides; ++j)
            b.Vertex(pts[i] + ringDir(i, j) * radius, ringDir(i, j));
        return first;
    };
    // joins two rings of vertices; rb lies further along the tube than ra
    auto join = [&](uint32_t ra, uint32_t rb) {
        for (int j = 0; j < sides; ++j) {
            uint32_t j1 = static_cast<uint32_t>((j + 1) % sides);
            b.QuadIdx(ra + j, ra + j1, rb + j1, rb + j);
        }
    };

    std::vector<uint32_t> rings;
    for (size_t i = 0; i < count; ++i)
        rings.push_back(ringAt(i));
    for (size_t i = 0; i + 1 < count; ++i)
        join(rings[i], rings[i + 1]);

    auto cap = [&](bool atStart) {
        size_t i = atStart ? 0 : count - 1;
        glm::vec3 outward = atStart ? -tangents[i] : tangents[i];
        // A flat cap needs its own rim vertices, because its normals point along the tube while
        // those of the wall point away from it.
        if (ends == TubeEnds::Flat) {
            uint32_t first = static_cast<uint32_t>(b.p.size());
            for (int j = 0; j < sides; ++j)
                b.Vertex(pts[i] + ringDir(i, j) * radius, outward);
            uint32_t centre = b.Vertex(pts[i], outward);
            for (int j = 0; j < sides; ++j) {
                uint32_t j1 = static_cast<uint32_t>((j + 1) % sides);
                // Seen from outside, the start cap's ring runs the other way round from the end
                // cap's, so the winding is mirrored.
                if (atStart)
                    b.Tri(centre, first + j1, first + j);
                else
                    b.Tri(centre, first + j, first + j1);
            }
            return;
        }
        // a half sphere: rings shrinking towards a pole
        const int steps = std::max(2, sides / 4);
        // The wall's end ring doubles as the base of the dome, as its normals already fit a half
        // sphere there. With 12 sides there are 3 steps: rings at 30 and 60 degrees, then the
        // pole.
        uint32_t prev = rings[i];
        for (int k = 1; k < steps; ++k) {
            float phi = 0.5f * kPi * k / steps;
            uint32_t first = static_cast<uint32_t>(b.p.size());
            for (int j = 0; j < sides; ++j) {
                glm::vec3 d = ringDir(i, j);
                glm::vec3 normal = d * std::cos(phi) + outward * std::sin(phi);
                b.Vertex(pts[i] + normal * radius, normal);
            }
            // The dome at the start grows backwards, so the new ring is the earlier one along the
            // tube and goes first.
            if (atStart)
                join(first, prev);
            else
                join(prev, first);
            prev = first;
        }
        uint32_t pole = b.Vertex(pts[i] + outward * radius, outward);
        for (int j = 0; j < sides; ++j) {
            uint32_t j1 = static_cast<uint32_t>((j + 1) % sides);
            if (atStart)
                b.Tri(pole, prev + j1, prev + j);
            else
                b.Tri(pole, prev + j, prev + j1);
        }
    };
    if (ends != TubeEnds::Open) {
        // Round caps attach to the wall's rings, so they can be built only after those exist.
        cap(true);
        cap(false);
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::RoundedBox(const glm::vec3& size, float radius, int segments) {
    glm::vec3 half = glm::abs(size) * 0.5f;
    // The limit of half the smallest side keeps the inner box from getting a negative extent on
    // any axis.
    float r = std::clamp(radius, 0.f, std::min({half.x, half.y, half.z}));
    // The finished surface lies at distance r from this inner box, which is what rounds edges and
    // corners alike.
    glm::vec3 inner = half - glm::vec3(r);
    segments = std::max(segments, 1);
    // coordinates along one axis: the rounded band at each side, spaced by angle, and the flat middle
    auto axisCoords = [&](float h, float in) {
        // Gives 2 × (segments + 1) ascending values. For h = 0.5, in = 0.4 and 3 segments they are
        // about -0.5, -0.487, -0.45, -0.4, 0.4, 0.45, 0.487 and 0.5.
        std::vector<float> c;
        for (int k = 0; k <= segments; ++k)
            c.push_back(-(in + (h - in) * std::sin(0.5f * kPi * (segments - k) / segments)));
        for (int k = 0; k <= segments; ++k)
            c.push_back(in + (h - in) * std::sin(0.5f * kPi * k / segments));
        return c;
    };
    Builder b;
    // each face: axis a is the face normal's axis, u and v span the face (u × v = +a)
    for (int axis = 0; axis < 3; ++axis) {
        // The cyclic choice keeps u × v = +a for each axis: for Y, u is Z and v is X, and Z × X =
        // Y.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int sign = -1; sign <= 1; sign += 2) {
            std::vector<float> cu = axisCoords(half[u], inner[u]), cv = axisCoords(half[v], inner[v]);
            auto first = static_cast<uint32_t>(b.p.size());
            for (float fv : cv)
                for (float fu : cu) {
                    glm::vec3 p(0.f);
                    p[axis] = sign * half[axis];
                    p[u] = fu;
                    p[v] = fv;
                    // The nearest point of the inner box. For a unit cube with r = 0.1, the face
                    // point (0.5, 0.5, 0) gives q = (0.4, 0.4, 0), and pushing out by r along the
                    // diagonal puts the vertex at about (0.471, 0.471, 0). The neighbouring face
                    // arrives at the same position and normal, so the seam is smooth though its
                    // vertices are not shared.
                    glm::vec3 q = glm::clamp(p, -inner, inner);
                    glm::vec3 d = p - q;
                    glm::vec3 faceNormal(0.f);
                    faceNormal[axis] = static_cast<float>(sign);
                    if (r > 1e-6f && glm::length(d) > 1e-6f) {
                        glm::vec3 nn = glm::normalize(d);
                        b.Vertex(q + nn * r, nn);
                    } else {
                        // Without a radius the vertex stays on the flat face with that face's
                        // normal, which gives hard edges.
                        b.Vertex(p, faceNormal);
                    }
                }
            auto nu = static_cast<uint32_t>(cu.size());
            for (uint32_t j = 0; j + 1 < cv.size(); ++j)
                for (uint32_t i = 0; i + 1 < nu; ++i) {
                    // Vertices lie row by row, nu to a row along u, so adding nu moves one step
                    // along v.
                    uint32_t a = first + j * nu + i, bb = a + 1, c = a + nu + 1, d = a + nu;
                    // Counter to the positive side, the negative face needs the reverse order to
                    // point outwards.
                    if (sign > 0)
                        b.QuadIdx(a, bb, c, d);
                    else
                        b.QuadIdx(a, d, c, bb);
                }
        }
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    Builder b;
    // Each pole is a single vertex. The top one has index 0, which is why ring 1 starts at index 1
    // in the lookup below.
    uint32_t top = b.Vertex({0, radius, 0}, {0, 1, 0});
    for (int i = 1; i < rings; ++i) {
        float theta = kPi * i / rings;
        for (int j = 0; j < segments; ++j) {
            float phi = 2 * kPi * j / segments;
            // The minus on z sets the direction in which j runs round the Y axis; the triangle
            // orders below depend on it to face outwards.
            glm::vec3 nn(std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi));
            b.Vertex(nn * radius, nn);
        }
    }
    uint32_t bottom = b.Vertex({0, -radius, 0}, {0, -1, 0});
    // Valid for rings 1 to rings - 1. The modulo closes each ring: with 16 segments, at(2, 16) and
    // at(2, 0) are both 17.
    auto at = [&](int ring, int j) { return static_cast<uint32_t>(1 + (ring - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j)
        b.Tri(top, at(1, j), at(1, j + 1));
    // With only 2 rings this adds nothing, and the two fans meet directly at the equator.
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j)
            b.QuadIdx(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    for (int j = 0; j < segments; ++j)
        b.Tri(bottom, at(rings - 1, j + 1), at(rings - 1, j));
    return b.Done();
}

// With a zero radius the rounded bands have no width: each face still has 4 × 4 vertices, but only
// its middle quad has any area.
std::shared_ptr<Mesh> MeshBuilder::Cube(const glm::vec3& size) { return RoundedBox(size, 0.f, 1); }

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    float h = height * 0.5f;
    auto dir = [&](int j) {
        float a = 2 * kPi * j / segments;
        return glm::vec3(std::cos(a), 0.f, -std::sin(a));
    };
    auto side = static_cast<uint32_t>(b.p.size());
    // Vertices come in pairs, bottom at the even offset and top at the odd one, which the index
    // arithmetic of the wall relies on.
    for (int j = 0; j < segments; ++j) {
        b.Vertex(dir(j) * radius + glm::vec3(0, -h, 0), dir(j));
        b.Vertex(dir(j) * radius + glm::vec3(0, h, 0), dir(j));
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t j1 = static_cast<uint32_t>((j + 1) % segments);
        b.QuadIdx(side + 2 * j, side + 2 * j1, side + 2 * j1 + 1, side + 2 * j + 1);
    }
    for (int sign = -1; sign <= 1; sign += 2) {
        glm::vec3 nn(0, static_cast<float>(sign), 0);
        // The caps get rim vertices of their own with vertical normals; sharing those of the wall
        // would shade the rim as if it were rounded.
        auto first = static_cast<uint32_t>(b.p.size());
        for (int j = 0; j < segments; ++j)
            b.Vertex(dir(j) * radius + nn * h, nn);
        uint32_t centre = b.Vertex(nn * h, nn);
        for (int j = 0; j < segments; ++j) {
            uint32_t j1 = static_cast<uint32_t>((j + 1) % segments);
            if (sign > 0)
                b.Tri(centre, first + j, first + j1);
            else
                b.Tri(centre, first + j1, first + j);
        }
    }
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Quad() {
    Builder b;
    glm::vec3 nn(0, 0, -1);
    uint32_t a = b.Vertex({-0.5f, -0.5f, 0}, nn), c = b.Vertex({0.5f, -0.5f, 0}, nn);
    uint32_t d = b.Vertex({0.5f, 0.5f, 0}, nn), e = b.Vertex({-0.5f, 0.5f, 0}, nn);
    // From a, the edges to e and d are (0,1,0) and (1,1,0), whose cross product is (0,0,-1), in
    // line with nn.
    b.QuadIdx(a, e, d, c); // facing -Z
    return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Plane() {
    Builder b;
    glm::vec3 nn(0, 1, 0);
    uint32_t a = b.Vertex({-0.5f, 0, -0.5f}, nn), c = b.Vertex({0.5f, 0, -0.5f}, nn);
    uint32_t d = b.Vertex({0.5f, 0, 0.5f}, nn), e = b.Vertex({-0.5f, 0, 0.5f}, nn);
    // From a, the edges to e and d are (0,0,1) and (1,0,1), whose cross product is (0,1,0), in
    // line with nn.
    b.QuadIdx(a, e, d, c); // facing +Y
    return b.Done();
}

// A built-in kind is generated again on each call, with a new uid, so a caller that caches by uid
// must hold on to the result. A custom reference returns its shared mesh, which is null if none
// was given.
std::shared_ptr<const Mesh> MeshBuilder::ForRef(const MeshRef& ref) {
    switch (ref.kind) {
    case MeshKind::Cube: return Cube();
    case MeshKind::Sphere: return Sphere(0.5f, 10, 16);
    case MeshKind::Cylinder: return Cylinder(0.5f, 1.f);
    case MeshKind::Torus:
        // Around the ring by its outer edge, whose outline against the background is what the eye
        // follows (held to half the error); around the tube by the tube.
        return Torus(ref.majorRadius, ref.minorRadius,
                     SegmentsFor(ref.majorRadius + ref.minorRadius, kSilhouetteError / 2, 8),
                     SegmentsFor(ref.minorRadius, kSilhouetteError, 6));
    case MeshKind::Quad: return Quad();
    case MeshKind::Plane: return Plane();
    case MeshKind::Custom: return ref.custom;
    }
    return nullptr;
}

// ---------------------------------------------------------------- trails

/// Samples every enabled trail at the end of the frame, after all movement of the frame.
struct TrailSystem : EngineModule {
    // Handles instead of pointers, so that a trail destroyed since the last pass is noticed and
    // dropped.
    std::vector<Handle<TrailRenderer>> trails;

    void OnPhase(FramePhase phase) override {
        if (phase != FramePhase::EndOfFrame) return;
        double now = Time::timeAsDouble();
        // One pass both samples the live trails and removes the others; the predicate's side
        // effects are the actual work.
        std::erase_if(trails, [now](const Handle<TrailRenderer>& h) {
            TrailRenderer* t = h.get();
            if (!t) return true;
            if (!t->isActiveAndEnabled()) {
                // Clearing the flag lets the next OnEnable enlist the trail again; left set, the
                // trail would never be sampled after coming back.
                t->registered_ = false;
                return true;
            }
            t->Sample(now);
            return false;
        });
    }
};

// The registration flag is left at false as well, so the copy enlists itself when it is enabled.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Component(other), emitting(other.emitting), time(other.time), width(other.width), color(other.color),
      minVertexDistance(other.minVertexDistance) {}

void TrailRenderer::OnEnable() {
    // a pooled object that comes back starts a fresh streak instead of one from where it was last
    points_.clear();
    // A trail switched off and on within one frame still has its entry, because entries are
    // removed only at the end of the frame. The flag prevents a second entry.
    if (!registered_) {
        registered_ = true;
        Engine::Current().Module<TrailSystem>().trails.emplace_back(this);
    }
}

void TrailRenderer::Sample(double now) {
    // Points are stored in order of time, so dropping can stop at the first one still young
    // enough. This comes before the emitting check so that a stopped trail goes on fading. A
    // negative lifetime counts as zero.
    while (!points_.empty() && now - points_.front().time > static_cast<double>(std::max(time, 0.f)))
        points_.pop_front();
    if (!emitting) return;
    glm::vec3 head = transform().position();
    // Distance is measured from the last recorded point, not from the last frame: at 0.02 units a
    // frame and a spacing of 0.05, every third frame adds a point. An empty trail records at once,
    // wherever the object is.
    if (points_.empty() || glm::length(head - points_.back().position) >= minVertexDistance)
        points_.push_back({head, now});
}

std::vector<TrailRenderer::Point> TrailRenderer::DrawPoints() const {
    std::vector<Point> out(points_.begin(), points_.end());
    if (emitting) {
        glm::vec3 head = transform().position();
        // The live head closes the gap that the minimum spacing leaves behind the object. It is
        // skipped when it coincides with the last point, which would add a segment of no length.
        if (out.empty() || glm::length(head - out.back().position) > 1e-6f)
            out.push_back({head, Engine::HasCurrent() ? Time::timeAsDouble() : 0.0});
    }
    return out;
}

// ---------------------------------------------------------------- collection

namespace {
void CollectFrom(GameObject& go, const glm::mat4& parent, RenderList& out) {
    // Returning here leaves out the whole subtree, so children of an inactive object are not drawn
    // even if they are active themselves.
    if (!go.activeSelf()) return;
    Transform& t = go.transform();
    // Applied right to left: scale, then rotation, then position, and last the parent's matrix.
    // The product is passed on as the parent of the children.
    glm::mat4 model = parent * glm::translate(glm::mat4(1.f), t.localPosition()) *
                      glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1.f), t.localScale());
    for (auto& c : go.components()) {
        if (!c->enabled()) continue;
        Component* comp = c.get();
        // The first matching type decides, so a component enters at most one list. A hidden mesh
        // renderer is left out, but its object's children are still visited.
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
            if (mr->visible) out.meshes.push_back({mr, model, go.layer()});
        } else if (auto* tr = dynamic_cast<TrailRenderer*>(comp)) {
            out.trails.push_back(tr);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
            out.particles.push_back(ps);
        }
    }
    for (int i = 0; i < t.childCount(); ++i)
        CollectFrom(t.GetChild(i)->gameObject(), model, out);
}
} // namespace

void CollectRenderables(RenderList& out) {
    // Cleared before the engine check, so a reused list holds no stale pointers even when no
    // engine is running.
    out.meshes.clear();
    out.trails.clear();
    out.particles.clear();
    if (!Engine::HasCurrent()) return;
    for (Scene* scene : SceneManager::LoadedScenes())
        for (auto& root : scene->rootObjects())
            CollectFrom(*root, glm::mat4(1.f), out);
}

} // namespace engine
