#pragma once
// A cubic Bézier spline: a chain of segments, each from an anchor through two control handles to
// the next anchor.
#include <vector>

#include <glm/vec3.hpp>

namespace engine {

struct BezierSegment {
    glm::vec3 p0{0.0f}; ///< start anchor
    glm::vec3 c0{0.0f}; ///< handle leaving p0
    glm::vec3 c1{0.0f}; ///< handle arriving at p1
    glm::vec3 p1{0.0f}; ///< end anchor
};

/// An anchor with its two handles, in the same space as the anchor (not relative to it).
struct BezierAnchor {
    glm::vec3 position{0.0f};
    glm::vec3 handleIn{0.0f};
    glm::vec3 handleOut{0.0f};
};

class BezierSpline {
public:
    static constexpr int kDefaultResolution = 30;

    BezierSpline() = default;
    /// resolution: samples per segment for the arc-length table (at least 1).
    explicit BezierSpline(std::vector<BezierSegment> segments, int resolution = kDefaultResolution);
    /// Segments between consecutive anchors: anchor i's handleOut and anchor i+1's handleIn.
    static BezierSpline FromAnchors(const std::vector<BezierAnchor>& anchors, int resolution = kDefaultResolution);

    /// The point at t over the whole spline (t clamped to 0..1). The segments share t equally:
    /// with n segments, segment k covers [k/n, (k+1)/n], each in its own Bézier parameter.
    /// t = 0 gives the first anchor and t = 1 the last, exactly. A spline without segments gives 0.
    glm::vec3 GetPoint(float t) const;
    /// The unit direction of travel at t (zero for a spline without length).
    glm::vec3 GetTangent(float t) const;
    /// The point at the fraction t of the spline's length (t clamped): equal steps of t are equal
    /// steps along the curve, up to the sampling of `resolution` samples per segment.
    glm::vec3 GetPointEvenly(float t) const;
    /// The parameter for GetPoint that lies at the fraction `fraction` of the length.
    float ParameterAtLengthFraction(float fraction) const;
    /// The length of the spline, summed over the sampled chords.
    float Length() const;

    int Resolution() const { return resolution_; }
    void SetResolution(int resolution);
    const std::vector<BezierSegment>& Segments() const { return segments_; }

private:
    void BuildLengthTable();
    // The segment index and its local parameter for a whole-spline t in 0..1.
    void Locate(float t, std::size_t& index, float& local) const;

    std::vector<BezierSegment> segments_;
    int resolution_ = kDefaultResolution;
    // Cumulative chord length at each of segments × resolution + 1 evenly spaced parameters.
    std::vector<float> lengths_;
};

} // namespace engine
