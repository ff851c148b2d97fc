/*
 * Runs the Dear ImGui library in a context of its own and draws the debug overlay with it over the
 * finished picture. Input calls store their state in that context or in held_ and pressed_, and
 * the next Draw turns it into one library frame, in which the overlay builds its widgets through
 * the Ui adapter. Draw and the destructor put back the library context they found, and both need
 * the GL context that was current in Create.
 */
#include "devices/desktop/DebugPanelGui.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <SDL2/SDL_scancode.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "devices/desktop/GlFunctions.h"
#include "engine/ui/DebugOverlay.h"

namespace devices {
namespace {

ImU32 Color(glm::vec4 c) {
    // Adding 0.5 before the cut rounds to the nearest step, so 0.5 gives 128. The clamp keeps a
    // channel from spilling into its neighbour in the packed colour.
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return IM_COL32(b(c.x), b(c.y), b(c.z), b(c.w));
}

// ImGui's labels are C strings that also name the element.
class CStr {
public:
    // A string_view need not end in a zero byte, so the text is copied. The temporaries below live
    // until the end of the full expression, which covers the library call.
    explicit CStr(std::string_view text) : text_(text) {}
    const char* c() const { return text_.c_str(); }

private:
    std::string text_;
};

// The engine's debug interface on the library, for one frame. The panel's points are logical
// screen pixels with the origin at the bottom left; the library's run from the top left.
class Ui final : public engine::DebugUi {
public:
    explicit Ui(float screenHeight) : height_(screenHeight) {}
    bool Section(std::string_view title, bool openAtFirst) override {
        return ImGui::CollapsingHeader(CStr(title).c(), openAtFirst ? ImGuiTreeNodeFlags_DefaultOpen : 0);
    }
    // Passing both ends needs no terminator, and the unformatted call shows a percent sign as it
    // is.
    void Text(std::string_view text) override { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }
    void ColoredText(std::string_view text, glm::vec4 c) override {
        ImGui::PushStyleColor(ImGuiCol_Text, Color(c));
        Text(text);
        ImGui::PopStyleColor();
    }
    bool Button(std::string_view label) override { return ImGui::Button(CStr(label).c()); }
    void SameLine() override { ImGui::SameLine(); }
    bool Checkbox(std::string_view label, bool& value) override {
        return ImGui::Checkbox(CStr(label).c(), &value);
    }
    bool InputInt(std::string_view label, int& value, int min, int max) override {
        ImGui::SetNextItemWidth(110.f);
        const int before = value;
        ImGui::InputInt(CStr(label).c(), &value);
        value = std::clamp(value, min, max);
        // Compared after clamping: at 12 with a maximum of 12, a step up returns to 12 and reports
        // no change. A value that arrives out of range is pulled in and does report one.
        return value != before;
    }
    void Graph(std::string_view label, const std::vector<float>& values, float max, std::string_view caption) override {
        // An empty graph passes a null pointer with count 0, so nothing is read through it.
        ImGui::PlotLines(CStr(label).c(), values.empty() ? nullptr : values.data(),
                         static_cast<int>(values.size()), 0, CStr(caption).c(), 0.f, max, ImVec2(0.f, 48.f));
    }
    void Separator() override { ImGui::Separator(); }
    void Dot(glm::vec2 p, float radius, glm::vec4 c) override {
        // The background list lies behind the library's windows, so marks on the board never cover
        // the panel.
        ImGui::GetBackgroundDrawList()->AddCircleFilled(At(p), radius, Color(c));
    }
    void Circle(glm::vec2 p, float radius, glm::vec4 c) override {
        // Zero segments lets the library choose the count from the radius; the line is 2 pixels
        // thick.
        ImGui::GetBackgroundDrawList()->AddCircle(At(p), radius, Color(c), 0, 2.f);
    }
    void Label(glm::vec2 p, std::string_view text, glm::vec4 c) override {
        const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size());
        const ImVec2 at = At(p);
        // Half the text size is taken off on both axes, so the label is centred on its point.
        ImGui::GetBackgroundDrawList()->AddText(ImVec2(at.x - size.x / 2, at.y - size.y / 2), Color(c),
                                                text.data(), text.data() + text.size());
    }

private:
    // Flips y: on a screen 1920 high, a point at y 100 from the bottom lands at 1820 from the top.
    ImVec2 At(glm::vec2 p) const { return ImVec2(p.x, height_ - p.y); }
    float height_;
};

} // namespace

std::unique_ptr<DebugPanelGui> DebugPanelGui::Create(bool es, const std::string& fontPath, std::string* error) {
    std::unique_ptr<DebugPanelGui> gui(new DebugPanelGui());
    ImGuiContext* previous = ImGui::GetCurrentContext();
    gui->context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(gui->context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the panel writes no file beside the program
    io.LogFilename = nullptr;
    // KeyMap gives the KeysDown index of each library key. Since Key writes by SDL scancode, the
    // entries must be scancodes too.
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 6.f;
    ImGui::GetStyle().FrameRounding = 4.f;
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be checked falls back to the
    // built-in font.
    if (!fontPath.empty() && std::filesystem::exists(fontPath, ec))
        io.Fonts->AddFontFromFileTTF(fontPath.c_str(), 15.f);
    else
        io.Fonts->AddFontDefault();
    // The version line heads the library's shaders and must suit the current GL context.
    gui->backend_ = ImGui_ImplOpenGL3_Init(es ? "#version 300 es" : "#version 330 core");
    if (!gui->backend_) {
        if (error) *error = "the panel's OpenGL back end could not start";
        // The caller's context is put back first; then gui goes out of scope, and its destructor,
        // seeing backend_ false, destroys only the library context.
        ImGui::SetCurrentContext(previous);
        return nullptr;
    }
    ImGui::SetCurrentContext(previous);
    return gui;
}

DebugPanelGui::~DebugPanelGui() {
    if (!context_) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // Deletes GL objects, so the GL context must still be current, and it must come before the
    // library context goes.
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    // If the panel's own context was the current one, restoring it would leave a dangling pointer,
    // so null is set instead.
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

void DebugPanelGui::PointerAt(glm::vec2 p) {
    // The input methods leave the panel's context current; that is why Draw and the destructor
    // handle finding it there.
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MousePos = ImVec2(p.x, p.y);
}

void DebugPanelGui::PointerButton(bool down) {
    held_ = down;
    // a press and its release within one frame still count as a click
    if (down) pressed_ = true;
}

void DebugPanelGui::Wheel(float steps) {
    ImGui::SetCurrentContext(context_);
    // Steps add up until the next library frame uses them, so several wheel events between frames
    // all count.
    ImGui::GetIO().MouseWheel += steps;
}

void DebugPanelGui::Key(int scancode, bool down) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Scancodes index a fixed array, so one outside it is dropped.
    if (scancode >= 0 && scancode < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[scancode] = down;
}

void DebugPanelGui::TextInput(const char* utf8) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
}

void DebugPanelGui::Draw(engine::DebugOverlay& overlay, unsigned int fbo, glm::ivec2 size, glm::ivec2 logical,
                         float seconds) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(logical.x), static_cast<float>(logical.y));
    // Widgets are laid out in logical pixels and scaled when drawn: a 1080 wide screen shown 540
    // wide gives 0.5. The floor of 1 avoids dividing by zero.
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(size.x) / static_cast<float>(std::max(logical.x, 1)),
                                        static_cast<float>(size.y) / static_cast<float>(std::max(logical.y, 1)));
    // The library needs a positive step, so a zero or negative time becomes a sixtieth of a
    // second.
    io.DeltaTime = seconds > 0.f ? seconds : 1.f / 60.f;
    // After a quick tap held_ is already false but pressed_ still true: this frame sees the button
    // down and the next sees it up, which makes a click.
    io.MouseDown[0] = held_ || pressed_;
    pressed_ = false;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8.f, 8.f), ImGuiCond_FirstUseEver);
    // both sides given: a window that fits itself to its contents stays hidden in its first frame,
    // and a picture may be the panel's first frame
    ImGui::SetNextWindowSize(ImVec2(std::min(430.f, io.DisplaySize.x - 16.f), std::min(440.f, io.DisplaySize.y - 16.f)),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    if (ImGui::Begin("Debug (F1)", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
        Ui ui(static_cast<float>(logical.y));
        overlay.Draw(ui);
    }
    // End must follow Begin even when Begin returns false for a collapsed window.
    ImGui::End();
    ImGui::Render();
    // Kept for WantsPointer, which therefore answers for the panel as last drawn.
    wantsPointer_ = io.WantCaptureMouse;

    // The target is bound just before the draw data is rendered, and the default framebuffer is
    // bound again afterwards.
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(0, 0, size.x, size.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

} // namespace devices
