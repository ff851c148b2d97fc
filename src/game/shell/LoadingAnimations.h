#pragma once
// The start scene's two looping loading animations: four squares that gather in a corner, turn a
// quarter and spread again, changing colour (LoadingSquareAnimation), and a row of dots that hop
// over one another and take their colour from where they are (LoadingSphereAnimation).
#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/schedule/Routine.h"

namespace engine {
class Image;
class RectTransform;
class Transform;
} // namespace engine

namespace CV::Velk::SceneManagement {

class LoadingSquareAnimation : public engine::Component {
public:
    LoadingSquareAnimation() = default;
    LoadingSquareAnimation(const LoadingSquareAnimation& other)
        : engine::Component(other), scaleDownDuration(other.scaleDownDuration),
          scaleUpDuration(other.scaleUpDuration), rotationDuration(other.rotationDuration), colors(other.colors) {}

    float scaleDownDuration = 2.f;
    float scaleUpDuration = 2.f;
    float rotationDuration = 2.f;
    std::vector<glm::vec4> colors;
    int colorIndex = 0;

    /// Where the four pictures are found: picture 0 is the second child of the fourth child
    /// ("Pivot", whose first child is "Corner"); pictures 1 to 3 are the first three children.
    const std::array<engine::Handle<engine::Image>, 4>& images() const { return _images; }

protected:
    void Start() override;

private:
    engine::Routine Loop();
    glm::vec4 Color(int index) const;

    engine::Handle<engine::GameObject> _pivot;
    engine::Handle<engine::GameObject> _corner;
    std::array<glm::vec3, 4> _positions{};
    std::array<engine::Handle<engine::Image>, 4> _images;
};

class LoadingSphereAnimation : public engine::Component {
public:
    LoadingSphereAnimation() = default;
    LoadingSphereAnimation(const LoadingSphereAnimation& other)
        : engine::Component(other), speed(other.speed), startColor(other.startColor), endColor(other.endColor) {}

    float speed = 5.f;
    glm::vec4 startColor{1.f};
    glm::vec4 endColor{1.f};

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine Loop();

    std::vector<engine::Handle<engine::RectTransform>> _rects;
    std::vector<engine::Handle<engine::Image>> _images;
    std::vector<glm::vec2> _startPositions;
    float _maxDistance = 0.f;
};

} // namespace CV::Velk::SceneManagement
