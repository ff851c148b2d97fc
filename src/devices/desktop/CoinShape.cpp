// The coin of the money interface, drawn from triangles: a dark rim, the gold face with a groove, a
// raised star (so a spinning coin is seen to spin) and a shine on its upper left.
#include <cmath>
#include <vector>

#include "devices/desktop/GlRenderer.h"

namespace devices {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 40;

const glm::vec4 kRim{0.74f, 0.47f, 0.07f, 1.f};
const glm::vec4 kFace{1.f, 0.78f, 0.22f, 1.f};
const glm::vec4 kGroove{0.86f, 0.57f, 0.11f, 1.f};
const glm::vec4 kStar{1.f, 0.93f, 0.58f, 1.f};
const glm::vec4 kShine{1.f, 0.98f, 0.86f, 0.85f};

struct CoinVertex {
    glm::vec2 at; // in the unit disc
    glm::vec4 color;
};

// Builds the band between two radii as one quad of two triangles per step, with the step count
// scaled to the arc: the shine spans 0.34 pi, so 40 * 0.17 = 6.8 is rounded up to 7. The floor of
// 2 keeps even a tiny arc bent.
void Ring(std::vector<CoinVertex>& out, float inner, float outer, float from, float to, glm::vec4 color) {
    const int n = std::max(2, static_cast<int>(std::ceil(kSegments * (to - from) / (2 * kPi))));
    for (int i = 0; i < n; ++i) {
        const float a0 = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        const float a1 = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
        const glm::vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        out.push_back({d0 * outer, color});
        out.push_back({d1 * outer, color});
        out.push_back({d1 * inner, color});
        out.push_back({d0 * outer, color});
        out.push_back({d1 * inner, color});
        out.push_back({d0 * inner, color});
    }
}

void Disc(std::vector<CoinVertex>& out, float radius, glm::vec4 color) {
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / kSegments,
                    a1 = 2 * kPi * static_cast<float>(i + 1) / kSegments;
        out.push_back({glm::vec2(0.f), color});
        out.push_back({glm::vec2(std::cos(a0), std::sin(a0)) * radius, color});
        out.push_back({glm::vec2(std::cos(a1), std::sin(a1)) * radius, color});
    }
}

// Fans ten triangles out of the centre in 36-degree steps, starting at 90 degrees so a tip points
// up. Even steps run from a tip to a notch and odd ones back, so i = 0 goes from radius 0.48 to
// radius 0.2.
void Star(std::vector<CoinVertex>& out, float outer, float inner, glm::vec4 color) {
    for (int i = 0; i < 10; ++i) {
        const float a0 = 0.5f * kPi + kPi * static_cast<float>(i) / 5.f;
        const float a1 = 0.5f * kPi + kPi * static_cast<float>(i + 1) / 5.f;
        const float r0 = i % 2 == 0 ? outer : inner, r1 = i % 2 == 0 ? inner : outer;
        out.push_back({glm::vec2(0.f), color});
        out.push_back({glm::vec2(std::cos(a0), std::sin(a0)) * r0, color});
        out.push_back({glm::vec2(std::cos(a1), std::sin(a1)) * r1, color});
    }
}

// Built on the first call and reused after it. The layers lie in one plane, so they are appended
// from back to front; moving the rim's disc to a later place would put it over the face.
const std::vector<CoinVertex>& CoinTriangles() {
    static const std::vector<CoinVertex> triangles = [] {
        std::vector<CoinVertex> out;
        Disc(out, 1.f, kRim);
        Disc(out, 0.84f, kFace);
        Ring(out, 0.64f, 0.70f, 0.f, 2 * kPi, kGroove);
        Star(out, 0.48f, 0.2f, kStar);
        Ring(out, 0.73f, 0.79f, 0.58f * kPi, 0.92f * kPi, kShine);
        return out;
    }();
    return triangles;
}

} // namespace

void GlRenderer::AddCoin(const std::array<glm::vec3, 4>& corners, glm::vec4 tint) {
    if (tint.w <= 0.f) return;
    // corners: bottom-left, top-left, top-right, bottom-right
    const glm::vec3 centre = 0.25f * (corners[0] + corners[1] + corners[2] + corners[3]);
    // Half edges carry the unit disc onto the quad: on an upright 100 by 60 quad, ex is (50, 0, 0)
    // and ey is (0, 30, 0), so the point (1, 0) lands in the middle of the right side. A turned
    // quad squashes the coin with it.
    const glm::vec3 ex = 0.5f * (corners[3] - corners[0]), ey = 0.5f * (corners[1] - corners[0]);
    for (const CoinVertex& v : CoinTriangles())
        batch_.push_back({centre + ex * v.at.x + ey * v.at.y, {0, 0}, v.color * tint});
}

} // namespace devices
