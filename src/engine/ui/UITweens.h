#pragma once
// Tween shortcuts for interface elements. Each returns the tween, targeted at the element it
// animates (the graphic, image, group or rectangle, not its Transform), so Tweens::Kill(image)
// reaches it, killing the Transform's tweens does not, and it stops once the element is destroyed.
// Start values are read at the tween's first tick.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

/// All four channels of the colour.
Tween TweenColor(Graphic& graphic, const glm::vec4& end, float duration);
/// The alpha only: the colour's other channels stay as they are (also if changed meanwhile).
Tween TweenFade(Graphic& graphic, float alpha, float duration);
/// The fill amount, toward `end` clamped to 0..1.
Tween TweenFillAmount(Image& image, float end, float duration);
/// A colour of the image's own material (its private copy is made if it has none yet).
Tween TweenMaterialColor(Image& image, const glm::vec4& end, const std::string& property, float duration);
/// A float of the image's own material (its private copy is made if it has none yet).
Tween TweenMaterialFloat(Image& image, float end, const std::string& property, float duration);
/// The group's alpha (clamped to 0..1 by the group).
Tween TweenFade(CanvasGroup& group, float alpha, float duration);
/// The anchored position.
Tween TweenAnchorPos(RectTransform& rect, const glm::vec2& end, float duration);

} // namespace engine
