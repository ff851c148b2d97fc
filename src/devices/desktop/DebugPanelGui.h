#pragma once
// The engine's debug panel (engine/ui/DebugOverlay.h) drawn over the finished picture with the
// immediate-mode panel library and its OpenGL 3 back end. The device feeds it the pointer (in the
// logical screen's pixels) and the few keys a number field needs; while the panel is closed the
// library does not run at all.
#include <memory>
#include <string>

#include <glm/vec2.hpp>

struct ImGuiContext;

namespace engine {
class DebugOverlay;
}

namespace devices {

class DebugPanelGui {
public:
    /// Makes the library's context and its GL objects in the current GL context; null (and the
    /// reason) when that fails.
    static std::unique_ptr<DebugPanelGui> Create(bool es, const std::string& fontPath, std::string* error);
    ~DebugPanelGui();
    DebugPanelGui(const DebugPanelGui&) = delete;

    /// Draws the open panel into the framebuffer `fbo` of `size` pixels showing the `logical`
    /// screen; `seconds` is the frame's real time.
    void Draw(engine::DebugOverlay& overlay, unsigned int fbo, glm::ivec2 size, glm::ivec2 logical, float seconds);

    // Input, in logical screen pixels with the origin at the top left.
    void PointerAt(glm::vec2 topLeft);
    void PointerButton(bool down);
    void Wheel(float steps);
    void Key(int scancode, bool down);
    void TextInput(const char* utf8);
    /// Whether the pointer is over the panel (the game should not see its presses).
    bool WantsPointer() const { return wantsPointer_; }

private:
    DebugPanelGui() = default;
    ImGuiContext* context_ = nullptr;
    bool backend_ = false;
    bool wantsPointer_ = false;
    bool pressed_ = false;   // the press reaches the panel in the frame after it happened
    bool held_ = false;
};

} // namespace devices
