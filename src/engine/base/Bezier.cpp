/*
 * Evaluates a chain of cubic Bezier segments, either by raw parameter or by distance travelled.
 * The parameter t in [0, 1] gives each segment an equal share whatever its length, so equal steps
 * in t can cover unequal distances. To even that out, a table of cumulative chord lengths is built
 * on construction and again when the resolution changes; a length fraction is looked up there and
 * turned back into t before the point is evaluated. A spline without segments yields zero vectors
 * and length 0.
 */
#include "engine/base/Bezier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

namespace engine {
namespace {

glm::vec3 SegmentPoint(const BezierSegment& s, float u) {
    float v = 1.0f - u;
    // At u = 0 and u = 1 all but one term vanish exactly, so the anchors come out exact.
    return v * v * v * s.p0 + 3.0f * v * v * u * s.c0 + 3.0f * v * u * u * s.c1 + u * u * u * s.p1;
}

glm::vec3 SegmentDerivative(const BezierSegment& s, float u) {
    float v = 1.0f - u;
    return 3.0f * v * v * (s.c0 - s.p0) + 6.0f * v * u * (s.c1 - s.c0) + 3.0f * u * u * (s.p1 - s.c1);
}

} // namespace

BezierSpline::BezierSpline(std::vector<BezierSegment> segments, int resolution)
    : segments_(std::move(segments)), resolution_(std::max(1, resolution)) {
    BuildLengthTable();
}

BezierSpline BezierSpline::FromAnchors(const std::vector<BezierAnchor>& anchors, int resolution) {
    std::vector<BezierSegment> segments;
    // Writing i + 1 < size keeps an empty list from wrapping; fewer than two anchors give a spline
    // without segments.
    for (std::size_t i = 0; i + 1 < anchors.size(); ++i)
        segments.push_back({anchors[i].position, anchors[i].handleOut, anchors[i + 1].handleIn, anchors[i + 1].position});
    return BezierSpline(std::move(segments), resolution);
}

void BezierSpline::SetResolution(int resolution) {
    resolution_ = std::max(1, resolution);
    BuildLengthTable();
}

// Needs at least one segment, since size() - 1 would wrap on none; callers check first. With 3
// segments, t = 0.5 scales to 1.5, giving index 1 and local 0.5.
void BezierSpline::Locate(float t, std::size_t& index, float& local) const {
    t = std::clamp(t, 0.0f, 1.0f); // NaN stays NaN here; caught below
    if (std::isnan(t)) t = 0.0f;
    auto count = static_cast<float>(segments_.size());
    float scaled = t * count;
    // At t = 1 the scaled value equals the segment count, so the cap selects the last segment with
    // local 1.
    index = std::min(static_cast<std::size_t>(scaled), segments_.size() - 1);
    local = std::clamp(scaled - static_cast<float>(index), 0.0f, 1.0f);
}

glm::vec3 BezierSpline::GetPoint(float t) const {
    if (segments_.empty()) return glm::vec3(0.0f);
    std::size_t index;
    float local;
    Locate(t, index, local);
    return SegmentPoint(segments_[index], local);
}

glm::vec3 BezierSpline::GetTangent(float t) const {
    if (segments_.empty()) return glm::vec3(0.0f);
    std::size_t index;
    float local;
    Locate(t, index, local);
    const BezierSegment& s = segments_[index];
    glm::vec3 d = SegmentDerivative(s, local);
    // A handle lying on its anchor makes the derivative vanish at that end; the curve still
    // leaves towards the other handle.
    if (glm::dot(d, d) < 1e-12f) d = local < 0.5f ? s.c1 - s.p0 : s.p1 - s.c0;
    if (glm::dot(d, d) < 1e-12f) d = s.p1 - s.p0;
    if (glm::dot(d, d) < 1e-12f) return glm::vec3(0.0f);
    return glm::normalize(d);
}

// Entry i holds the length up to t = i / (entries - 1). Joints are stored once, hence segments *
// resolution + 1 entries. Chords cut corners, so a low resolution underestimates curved lengths.
void BezierSpline::BuildLengthTable() {
    lengths_.clear();
    if (segments_.empty()) return;
    lengths_.reserve(segments_.size() * static_cast<std::size_t>(resolution_) + 1);
    lengths_.push_back(0.0f);
    double total = 0.0;
    for (const BezierSegment& s : segments_) {
        glm::vec3 previous = s.p0;
        for (int j = 1; j <= resolution_; ++j) {
            glm::vec3 point = SegmentPoint(s, static_cast<float>(j) / static_cast<float>(resolution_));
            total += glm::length(point - previous);
            lengths_.push_back(static_cast<float>(total));
            previous = point;
        }
    }
}

float BezierSpline::Length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }

// Inverts the table by linear interpolation. With lengths {0, 1, 4} and fraction 0.5, the target 2
// lies a third of the way from entry 1 to entry 2, giving t = 1.333 / 2 = 0.667.
float BezierSpline::ParameterAtLengthFraction(float fraction) const {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (std::isnan(fraction)) fraction = 0.0f;
    float total = Length();
    if (total <= 0.0f || fraction <= 0.0f || fraction >= 1.0f) return fraction;
    float target = fraction * total;
    // The last sample at or before the target.
    auto above = std::upper_bound(lengths_.begin(), lengths_.end(), target);
    // The first entry is 0 and the target is not negative, so the search lands past it and the
    // subtraction cannot wrap.
    auto i = static_cast<std::size_t>(above - lengths_.begin()) - 1;
    if (i + 1 >= lengths_.size()) return 1.0f;
    float span = lengths_[i + 1] - lengths_[i];
    float within = span > 0.0f ? (target - lengths_[i]) / span : 0.0f;
    auto steps = static_cast<float>(lengths_.size() - 1);
    return std::min(1.0f, (static_cast<float>(i) + within) / steps);
}

glm::vec3 BezierSpline::GetPointEvenly(float t) const { return GetPoint(ParameterAtLengthFraction(t)); }

} // namespace engine
