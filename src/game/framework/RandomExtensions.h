#pragma once
// Random values for content and tests: names, places, strings, colours, directions and positions.
// Float draws include both ends; integer draws include the lower bound and exclude the upper.
#include <array>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace CV::Velk::Utilities {

class RandomExtensions {
public:
    /// Letters of surname initials (X before W, as the list was first written).
    static constexpr std::string_view kInitialAlphabet = "ABCDEFGHIJKLMNOPQRSTUVXYWZ";
    /// Characters of random strings.
    static constexpr std::string_view kStringAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

    static const std::array<std::string_view, 77>& MaleNames();
    static const std::array<std::string_view, 140>& FemaleNames();
    static const std::array<std::string_view, 126>& PlaceNames();

    /// `length` characters, each uniform over kStringAlphabet (empty for length 0 or less).
    static std::string GetRandomString(int length);
    /// With isRandomGender a fair coin picks the male or female list, otherwise isOnlyMale does;
    /// withSurname adds a blank, an initial and a full stop ("Anna K.").
    static std::string GetRandomName(bool isOnlyMale, bool isRandomGender = true, bool withSurname = false);
    static std::string GetRandomCityName();
    /// Red, green and blue uniform in 0..1, alpha 1.
    static glm::vec4 GetRandomColor();
    /// A unit direction in the XY plane (XZ for the second); zero when the raw draw is shorter than 1e-5.
    static glm::vec3 GetRandomDir();
    static glm::vec3 GetRandomDirXZ();
    static glm::vec3 GetRandomPositionWithinRectangle(float xMin, float xMax, float yMin, float yMax);
    static glm::vec3 GetRandomPositionWithinRectangle(const glm::vec3& lowerLeft, const glm::vec3& upperRight);
    /// Each axis uniform between the two points' values on it.
    static glm::vec3 GetRandomPositionInLine(const glm::vec3& startPos, const glm::vec3& endPos);
};

} // namespace CV::Velk::Utilities
