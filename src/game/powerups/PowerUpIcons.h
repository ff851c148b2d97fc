#pragma once
// The power-ups' icons, drawn from plain rounded shapes under an icon holder of 48 × 48 units (the
// power-up bar's buttons, their banners, the second chance's card and the hammer's swing).
#include <glm/vec4.hpp>

namespace engine {
class Transform;
}

namespace Main::Scripts::UI::PowerUpUIs {

/// A handle rising to the right and a heavy head across its top end.
void DrawHammerIcon(engine::Transform& icon, glm::vec4 color);

} // namespace Main::Scripts::UI::PowerUpUIs
