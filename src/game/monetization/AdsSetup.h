#pragma once
// Puts the ad manager into the running game once: a kept object (it survives scene loads) with the
// application key from the environment and, with the stand-in service, the placeholder ads.
#include "engine/EngineLocal.h"
#include <optional>
#include <string_view>

namespace CVVelk::Monetization {

class RWManager;

enum class AdsMode { None, Simulate };

class AdsSetup {
public:
    /// "none" or "simulate"; anything else is no mode.
    static std::optional<AdsMode> ParseMode(std::string_view text);
    /// Creates the manager unless one exists, attaching the stand-in service in Simulate mode.
    static RWManager& Install(AdsMode mode);
    /// The mode the program was started with ("--ads"), for runs that do not name their own.
    static std::optional<AdsMode> DefaultMode() { return defaultMode_; }
    static void SetDefaultMode(std::optional<AdsMode> mode) { defaultMode_ = mode; }

private:
    static inline engine::EngineLocal<std::optional<AdsMode>> defaultMode_;
};

} // namespace CVVelk::Monetization
