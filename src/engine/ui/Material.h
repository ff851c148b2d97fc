#pragma once
// A material of an interface picture: a name and the named colour and float values its shader reads
// ("_Color", "_R", "_TopLeftColor"...). Images share one material until a script asks for its own copy.
#include <map>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace engine {

class Material {
public:
    explicit Material(std::string name = "Default UI Material");

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// Sets (or defines) a colour value.
    void SetColor(std::string_view property, const glm::vec4& color);
    /// The colour value; a missing one is a logged error and reads as (0, 0, 0, 0).
    glm::vec4 GetColor(std::string_view property) const;
    /// Sets (or defines) a float value.
    void SetFloat(std::string_view property, float value);
    /// The float value; a missing one is a logged error and reads as 0.
    float GetFloat(std::string_view property) const;
    /// Whether the material holds a colour or a float by that name.
    bool HasProperty(std::string_view property) const;

    const std::map<std::string, glm::vec4, std::less<>>& colors() const { return colors_; }
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }

private:
    std::string name_;
    std::map<std::string, glm::vec4, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

} // namespace engine
