/*
 * Implements what pictures and labels share, the checks on values set on them, and the choice of
 * an image's material. Visibility and drawn alpha are worked out on each call from the hierarchy
 * above the object, so nothing here has to be refreshed when a canvas or group changes. An image
 * draws with its private material if it has one, then the shared one, then the default.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

const Material& DefaultUIMaterial() {
    static const Material m("Default UI Material");
    return m;
}

// ---------------------------------------------------------------- graphic

void Graphic::Awake() { RectTransform::Of(gameObject()); }

// An own alpha of 0.5 under groups that add up to 0.5 gives 0.25.
float Graphic::drawnAlpha() const { return color_.w * UILayout::GroupsAt(transform()).alpha; }

bool Graphic::IsDrawn() const {
    return isActiveAndEnabled() && canvas() && UILayout::CanvasesEnabled(transform());
}

RectTransform& Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

// ---------------------------------------------------------------- image

Image::Image(const Image& other)
    : Graphic(other), sprite_(other.sprite_), type_(other.type_), fillMethod_(other.fillMethod_),
      fillOrigin_(other.fillOrigin_), fillClockwise_(other.fillClockwise_), fillAmount_(other.fillAmount_),
      preserveAspect_(other.preserveAspect_), cornerRadius_(other.cornerRadius_), shared_(other.shared_),
      instance_(other.instance_ ? std::make_unique<Material>(*other.instance_) : nullptr) {}

void Image::SetFillAmount(float amount) {
    // NaN has to be caught before the clamp: it compares false with both limits, so std::clamp
    // would hand it back unchanged.
    if (std::isnan(amount)) {
        Log::Error(fmt::format("Image on '{}': fill amount is not a number", gameObject().name()));
        return;
    }
    fillAmount_ = std::clamp(amount, 0.f, 1.f);
}

void Image::SetCornerRadius(float radius) {
    if (std::isnan(radius) || radius < 0.f) {
        Log::Error(fmt::format("Image on '{}': corner radius {} is not a length", gameObject().name(), radius));
        return;
    }
    cornerRadius_ = radius;
}

// Destroys the private copy, so a reference obtained earlier from material() dangles after this
// call.
void Image::SetSharedMaterial(std::shared_ptr<const Material> material) {
    shared_ = std::move(material);
    instance_.reset();
}

// The copy is taken once, so a later change of the shared material does not reach this image. Code
// that only reads should use materialForRendering, which creates nothing.
Material& Image::material() {
    if (!instance_) {
        instance_ = std::make_unique<Material>(shared_ ? *shared_ : DefaultUIMaterial());
        instance_->SetName(instance_->name() + " (Instance)");
    }
    return *instance_;
}

const Material& Image::materialForRendering() const {
    if (instance_) return *instance_;
    return shared_ ? *shared_ : DefaultUIMaterial();
}

// ---------------------------------------------------------------- text

void Text::SetFontSize(int size) {
    if (size <= 0) {
        Log::Error(fmt::format("Text on '{}': font size must be positive, got {}", gameObject().name(), size));
        return;
    }
    fontSize_ = size;
}

} // namespace engine
