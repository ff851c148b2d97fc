#include "devices/desktop/SpritePictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace devices {
namespace {

// Signed distances in picture units (0..1 across the width), negative inside.
float Capsule(glm::vec2 p, glm::vec2 a, glm::vec2 b, float r) {
    glm::vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}

float RoundBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float r) {
    glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - r;
}

float Triangle(glm::vec2 p, glm::vec2 p0, glm::vec2 p1, glm::vec2 p2) {
    glm::vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    glm::vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    glm::vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.f, 1.f);
    glm::vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.f, 1.f);
    glm::vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.f, 1.f);
    float s = e0.x * e2.y - e0.y * e2.x > 0.f ? 1.f : -1.f;
    glm::vec2 d = glm::min(glm::min(glm::vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                                    glm::vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                           glm::vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0.f ? 1.f : -1.f);
}

// Coverage of the inside of a distance field at a pixel of width px (a one-pixel soft edge).
float Cover(float d, float px) { return std::clamp(0.5f - d / px, 0.f, 1.f); }

struct Layered {
    glm::vec3 rgb{0.f};
    float alpha = 0.f;
};

SpritePixels Paint(int width, int height, const std::function<Layered(glm::vec2, float)>& shade) {
    SpritePixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    const float px = 1.f / static_cast<float>(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // picture units: x across 0..1, y down from the top in the same unit
            glm::vec2 p{(static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px};
            Layered c = shade(p, px);
            uint8_t* o = out.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<uint8_t>(std::lround(std::clamp(c.rgb[k], 0.f, 1.f) * 255.f));
            o[3] = static_cast<uint8_t>(std::lround(std::clamp(c.alpha, 0.f, 1.f) * 255.f));
        }
    return out;
}

constexpr glm::vec3 kInk{0.16f, 0.15f, 0.22f};
constexpr float kLine = 0.026f; // outline width

// A cartoon hand seen from its back, the index finger pointing up with its tip at (0.3, 0.1) of
// the picture (its width 1, its height 1.25): the image's pivot. Pressing, the finger bends
// toward the screen and looks shorter, and the hand is shaded a little darker.
SpritePixels Hand(bool pressed) {
    const float h = 1.25f;
    return Paint(192, 240, [pressed, h](glm::vec2 p, float px) {
        const float tipY = 0.1f * h + (pressed ? 0.04f : 0.f);
        const float r = 0.085f;
        float index = Capsule(p, {0.3f, tipY + r}, {0.31f, 0.58f * h}, r);
        float middle = Capsule(p, {0.46f, 0.52f * h}, {0.47f, 0.62f * h}, 0.08f);
        float ring = Capsule(p, {0.6f, 0.55f * h}, {0.61f, 0.64f * h}, 0.075f);
        float little = Capsule(p, {0.73f, 0.59f * h}, {0.73f, 0.66f * h}, 0.065f);
        float thumb = Capsule(p, {0.34f, 0.77f * h}, {0.17f, 0.62f * h}, 0.072f);
        float palm = RoundBox(p, {0.51f, 0.74f * h}, {0.24f, 0.14f * h}, 0.11f);
        float cuff = RoundBox(p, {0.53f, 0.92f * h}, {0.2f, 0.07f * h}, 0.04f);
        float hand = std::min({index, middle, ring, little, thumb, palm});
        float all = std::min(hand, cuff);

        Layered c;
        c.alpha = Cover(all - kLine, px);
        const float inside = Cover(all, px);
        // skin from white at the fingertip to a cool grey at the wrist
        float t = std::clamp(p.y / h, 0.f, 1.f);
        glm::vec3 skin = glm::mix(glm::vec3(1.f, 0.99f, 0.97f), glm::vec3(0.86f, 0.87f, 0.93f), t);
        if (pressed) skin *= 0.94f;
        glm::vec3 fill = skin;
        // the sleeve's cuff in the game's orange, a lighter band along its top
        const float onCuff = Cover(cuff, px);
        glm::vec3 cuffColour = glm::mix(glm::vec3(1.f, 0.72f, 0.45f), glm::vec3(0.94f, 0.55f, 0.3f),
                                        std::clamp((p.y - 0.86f * h) / (0.12f * h), 0.f, 1.f));
        fill = glm::mix(fill, cuffColour, onCuff);
        c.rgb = glm::mix(kInk, fill, inside);
        // lines between the folded fingers, the thumb and the palm, and where the cuff begins
        auto line = [&](float d, float strength) {
            float l = Cover(std::abs(d) - kLine * 0.35f, px) * Cover(all + kLine * 0.6f, px) * strength;
            c.rgb = glm::mix(c.rgb, kInk, l);
        };
        line(middle, 1.f);
        line(ring, 1.f);
        line(thumb, 1.f);
        line(std::max(index, -palm), 0.8f);
        line(cuff, 1.f);
        // a nail on the pointing finger
        float nail = RoundBox(p, {0.3f, tipY + 0.07f}, {0.038f, 0.045f}, 0.035f);
        c.rgb = glm::mix(c.rgb, glm::vec3(0.93f, 0.8f, 0.8f), Cover(nail, px) * 0.9f);
        return c;
    });
}

// A fat arrow pointing down, its tip at the bottom centre (the image's pivot), gold with a dark
// outline and a light stripe down its left side.
SpritePixels Arrow() {
    const float h = 1.25f;
    return Paint(160, 200, [h](glm::vec2 p, float px) {
        float shaft = RoundBox(p, {0.5f, 0.3f * h}, {0.16f, 0.27f * h}, 0.07f);
        float head = Triangle(p, {0.08f, 0.5f * h}, {0.92f, 0.5f * h}, {0.5f, 0.95f * h}) - 0.03f;
        float all = std::min(shaft, head);
        Layered c;
        c.alpha = Cover(all - kLine * 1.3f, px);
        const float inside = Cover(all, px);
        float t = std::clamp(p.y / h, 0.f, 1.f);
        glm::vec3 gold = glm::mix(glm::vec3(1.f, 0.86f, 0.35f), glm::vec3(0.98f, 0.62f, 0.12f), t);
        float shine = Cover(RoundBox(p, {0.41f, 0.3f * h}, {0.035f, 0.22f * h}, 0.035f), px);
        gold = glm::mix(gold, glm::vec3(1.f, 0.97f, 0.8f), shine * 0.85f);
        c.rgb = glm::mix(glm::vec3(0.45f, 0.22f, 0.05f), gold, inside);
        return c;
    });
}

} // namespace

std::optional<SpritePixels> DrawSprite(std::string_view name) {
    if (name == "ftue_hand_idle") return Hand(false);
    if (name == "ftue_hand_click") return Hand(true);
    if (name == "ftue_arrow") return Arrow();
    return std::nullopt;
}

} // namespace devices
