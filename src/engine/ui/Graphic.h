#pragma once
// Things an interface draws: the Graphic base (colour, raycast target), pictures (Image) and text
// labels (Text). A graphic needs a RectTransform on its object; one is added when it is created.
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Material.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Graphic() = default;
    Graphic(const Graphic& other) = default;

    glm::vec4 color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }
    /// The colour's alpha.
    float alpha() const { return color_.w; }
    /// Changes only the alpha of the colour.
    void SetAlpha(float alpha) { color_.w = alpha; }
    /// Whether the pointer hits this graphic.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool v) {
        raycastTarget_ = v;
        Transform::BumpRevision(); // what a ray cast can hit
    }

    /// The alpha it is drawn with: its own times the alphas of the canvas groups above it.
    float drawnAlpha() const;
    /// True when it is drawn now: its object active, the component enabled and every canvas above
    /// it enabled (a graphic faded to alpha 0 still counts).
    bool IsDrawn() const;

    RectTransform& rectTransform() const;
    /// The nearest canvas above (or on) its object, or null.
    Canvas* canvas() const;

protected:
    void Awake() override;

    explicit Graphic(glm::vec4 color) : color_(color) {}

private:
    glm::vec4 color_{1.f};
    bool raycastTarget_ = true;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    Image() = default;
    explicit Image(std::string sprite) : sprite_(std::move(sprite)) {}
    /// A copy gets its own copy of a private material (the shared one stays shared).
    Image(const Image& other);

    /// The picture's name in content.
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string name) { sprite_ = std::move(name); }

    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    /// Where the fill starts (0 = left / bottom / the first corner, as the method counts them).
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool v) { fillClockwise_ = v; }
    /// The drawn fraction of a Filled image, 0..1.
    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1; a NaN is a logged error and keeps the old value.
    void SetFillAmount(float amount);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v) { preserveAspect_ = v; }
    /// Rounds the corners of a simple image by this radius in its own units (0: square corners);
    /// at most half its shorter side is used (RoundedRectTriangles).
    float cornerRadius() const { return cornerRadius_; }
    /// Negative and NaN radii are logged errors and keep the old value.
    void SetCornerRadius(float radius);

    /// The material shared with other images (null: the default interface material).
    const std::shared_ptr<const Material>& sharedMaterial() const { return shared_; }
    /// Replaces the shared material and drops a private copy made from the old one.
    void SetSharedMaterial(std::shared_ptr<const Material> material);
    /// This image's own material: a copy of the shared one, made on first access. Changing it
    /// changes no other image.
    Material& material();
    /// What the image draws with: its own copy if it has one, else the shared material.
    const Material& materialForRendering() const;
    bool hasMaterialInstance() const { return instance_ != nullptr; }

private:
    std::string sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.f;
    bool preserveAspect_ = false;
    float cornerRadius_ = 0.f;
    std::shared_ptr<const Material> shared_;
    std::unique_ptr<Material> instance_;
};

class Text : public Graphic {
public:
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    /// Labels default to a dark grey.
    Text() : Graphic(glm::vec4(0.196f, 0.196f, 0.196f, 1.f)) {}
    explicit Text(std::string text) : Text() { text_ = std::move(text); }
    Text(const Text& other) = default;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize() const { return fontSize_; }
    /// Must be positive; anything else is a logged error and keeps the old size.
    void SetFontSize(int size);
    Anchor alignment() const { return alignment_; }
    void SetAlignment(Anchor a) { alignment_ = a; }
    /// Drawn in the bold face of the font.
    bool bold() const { return bold_; }
    void SetBold(bool v) { bold_ = v; }

private:
    std::string text_;
    int fontSize_ = 14;
    bool bold_ = false;
    Anchor alignment_ = Anchor::UpperLeft;
};

/// The shared default material of images without one.
const Material& DefaultUIMaterial();

} // namespace engine
