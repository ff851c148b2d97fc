#pragma once
// Small shortcuts used all over the game: a delayed action for timed sequences and one-line logging.
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/schedule/Routine.h"

class Helper {
public:
    /// Waits `delay` seconds of game time, runs the action, waits one more frame and ends. Start it on
    /// one of the caller's components: `StartRoutine(Helper::InvokeAction(fn, 0.5f))`.
    static engine::Routine InvokeAction(std::function<void()> action, float delay);

    /// Logs "-".
    static void Log() { engine::Log::Info("-"); }
    /// Logs one to four values as text, joined by single blanks.
    template <class... Ts>
        requires(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 4)
    static void Log(const Ts&... values) {
        engine::Log::Info(Join(values...));
    }
    template <class... Ts>
        requires(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 4)
    static void LogWarning(const Ts&... values) {
        engine::Log::Warning(Join(values...));
    }
    template <class... Ts>
        requires(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 4)
    static void LogError(const Ts&... values) {
        engine::Log::Error(Join(values...));
    }
    /// Pauses the application in the development tools. This engine has no development tools around a
    /// running game (no editor), so outside them the call does nothing, as it does in a shipped build.
    static void Pause() {}

    /// A value as the log shortcut writes it: texts as they are, True/False, numbers in their general
    /// form, vectors as "(x, y, z)" with two decimals, enumerations as their number.
    template <class T> static std::string ToText(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return engine::FormatBool(value);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            return engine::FormatGeneral(value);
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<T>>(value)));
        } else if constexpr (std::is_integral_v<T>) {
            return std::to_string(value);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            return fmt::format("({:.2f}, {:.2f}, {:.2f})", value.x, value.y, value.z);
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
            return fmt::format("({:.2f}, {:.2f})", value.x, value.y);
        } else {
            return fmt::format("{}", value);
        }
    }

private:
    template <class T, class... Ts> static std::string Join(const T& first, const Ts&... rest) {
        std::string out = ToText(first);
        ((out += ' ', out += ToText(rest)), ...);
        return out;
    }
};
