#pragma once
// Taps on interface elements by their object names, as a player's finger would: press and release
// over the middle of the element on the screen.
#include <string>

namespace Main::Scripts::QA {

class Session;

/// Taps the active interface element named `name` in the loaded scenes (the first in scene order
/// when several share the name). Returns why it could not, or an empty text when it tapped.
std::string TapUIElement(Session& session, const std::string& name);

} // namespace Main::Scripts::QA
