#pragma once
// Deployment settings of the SDK: the application id and secret, the backend's base URL and the
// time-outs of the calls. Nothing secret ships in content: "OrvoSettings" carries an empty id and
// secret, and a deployment sets them with RINGBOARD_SDK_APP_ID / RINGBOARD_SDK_APP_SECRET. The
// secret is only ever used to sign; it is never logged, stored or shown.
#include <string>
#include <string_view>

namespace OrvoSDK {

class OrvoSettings {
public:
    static constexpr const char* kResourceName = "OrvoSettings";

    /// The environment's value when set, else the settings asset's (read once and cached).
    static const std::string& AppID();
    static const std::string& AppSecret();

    /// The backend's base URL without a trailing slash: the one set with SetBaseUrl (the
    /// `--backend` option), else RINGBOARD_SDK_BASE_URL; empty when none is set or it was refused.
    static std::string BaseUrl();
    /// Sets the base URL after checking it; false (and the reason) when refused.
    static bool SetBaseUrl(std::string_view url, std::string* error = nullptr);
    /// Empty when `url` may serve as the base URL: https, or http on a loopback address
    /// (127.0.0.1, ::1, localhost); else why not.
    static std::string CheckBaseUrl(std::string_view url);

    /// Time-outs of the direct calls (user, init, open) and of the bridge's queued posts, in
    /// seconds; from the settings asset when it has them (from kMinTimeoutSeconds to
    /// kMaxTimeoutSeconds; a value outside is logged and the default kept).
    static constexpr double kMinTimeoutSeconds = 0.001;
    static constexpr double kMaxTimeoutSeconds = 3600.0;
    static double ConnectTimeoutSeconds();
    static double RequestTimeoutSeconds();
    /// Replaces both time-outs (a deployment's tools and tests).
    static void SetTimeouts(double connectSeconds, double requestSeconds);

    /// Forgets everything read or set (tests).
    static void Reset();
};

} // namespace OrvoSDK
