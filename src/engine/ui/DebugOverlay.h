#pragma once
// The seam between the game's debug tools and a device that can draw a developer's panel over the
// picture. The game describes its panel as a function of a DebugUi (buttons, text, switches, a
// graph, markers on the screen); a device with a panel library implements DebugUi and calls that
// function while the panel is open. The engine draws nothing itself, and a device without such a
// library (the headless one) never calls it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/Engine.h"

namespace engine {

/// What a debug panel may draw, immediate-mode: each call draws one element this frame, and the
/// calls that take input answer whether the player acted on the element this frame.
class DebugUi {
public:
    virtual ~DebugUi() = default;
    /// A collapsible section; its elements are drawn only when it answers true.
    virtual bool Section(std::string_view title, bool openAtFirst) = 0;
    virtual void Text(std::string_view text) = 0;
    /// A text in a colour (red, green, blue, alpha from 0 to 1).
    virtual void ColoredText(std::string_view text, glm::vec4 color) = 0;
    /// True in the frame the button was pressed.
    virtual bool Button(std::string_view label) = 0;
    /// The next element goes on the same line.
    virtual void SameLine() = 0;
    /// A switch; true in the frame it was flipped (value holds the new state).
    virtual bool Checkbox(std::string_view label, bool& value) = 0;
    /// A whole number kept within [min, max]; true in the frame it changed.
    virtual bool InputInt(std::string_view label, int& value, int min, int max) = 0;
    /// A line graph of the values, from 0 to `max`, with a caption over it.
    virtual void Graph(std::string_view label, const std::vector<float>& values, float max,
                       std::string_view caption) = 0;
    virtual void Separator() = 0;
    /// A dot on the picture (logical screen pixels, bottom-left origin), behind the panel's window.
    virtual void Dot(glm::vec2 screen, float radius, glm::vec4 color) = 0;
    /// A ring (an outline circle) on the picture.
    virtual void Circle(glm::vec2 screen, float radius, glm::vec4 color) = 0;
    /// A short label on the picture, centred on the point.
    virtual void Label(glm::vec2 screen, std::string_view text, glm::vec4 color) = 0;
};

/// The debug panel of an engine: closed by default; the game sets what it draws, the device toggles
/// it (a key, a gesture) and draws it while it is open.
class DebugOverlay final : public EngineModule {
public:
    using Panel = std::function<void(DebugUi&)>;

    /// The panel's contents (replacing any earlier); an empty function removes them.
    void SetPanel(Panel panel) { panel_ = std::move(panel); }
    bool hasPanel() const { return static_cast<bool>(panel_); }
    bool open() const { return open_; }
    void SetOpen(bool open) { open_ = open; }
    void Toggle() { open_ = !open_; }
    /// Draws the panel through `ui` when it is open and has contents; false when nothing was drawn.
    bool Draw(DebugUi& ui) {
        if (!open_ || !panel_) return false;
        panel_(ui);
        return true;
    }

private:
    Panel panel_;
    bool open_ = false;
};

} // namespace engine
