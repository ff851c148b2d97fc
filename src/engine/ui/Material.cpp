/*
 * Stores a material's named colours and floats in two separate maps. Each setter first looks in
 * the other map, so a name set through them keeps the kind it was first given. Misuse is logged
 * and never throws here: a refused write changes nothing, and a failed read returns zeros.
 */
#include "engine/ui/Material.h"

#include "engine/base/Log.h"

namespace engine {

Material::Material(std::string name) : name_(std::move(name)) {}

void Material::SetColor(std::string_view property, const glm::vec4& color) {
    if (floats_.contains(property)) {
        Log::Error(fmt::format("Material '{}': '{}' is a float property, not a colour", name_, property));
        return;
    }
    // Overwriting goes through the iterator, so a string for the key is built only when the
    // property is new.
    auto it = colors_.find(property);
    if (it != colors_.end())
        it->second = color;
    else
        colors_.emplace(std::string(property), color);
}

glm::vec4 Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    if (it != colors_.end()) return it->second;
    Log::Error(fmt::format("Material '{}' has no colour property '{}'", name_, property));
    // Zero in all four components, so the alpha is 0 too.
    return glm::vec4(0.f);
}

void Material::SetFloat(std::string_view property, float value) {
    if (colors_.contains(property)) {
        Log::Error(fmt::format("Material '{}': '{}' is a colour property, not a float", name_, property));
        return;
    }
    auto it = floats_.find(property);
    if (it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    if (it != floats_.end()) return it->second;
    Log::Error(fmt::format("Material '{}' has no float property '{}'", name_, property));
    return 0.f;
}

// Answers for either kind without logging, so it can be asked before a getter.
bool Material::HasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property);
}

} // namespace engine
