/*
 * Supplies the SDK's id, secret, time-outs and base URL from one lazily filled state. The getters
 * for the first three trigger ReadAsset, which reads the settings asset once and then lets the
 * environment override the id and the secret. The base URL takes a separate path: an override from
 * SetBaseUrl wins, otherwise the environment is read once, and both must pass CheckBaseUrl. Reset
 * returns everything to the defaults, so the next getter reads again.
 */
#include "game/sdk/OrvoSettings.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/io/JsonReader.h"
#include "engine/io/JsonRecord.h"
#include "engine/io/Resources.h"

namespace OrvoSDK {

namespace {

// The two read flags record that an attempt was made, not that it worked, so a missing asset or a
// refused URL is not tried again until Reset. The time-outs start at 10 s to connect and 30 s for
// the request.
struct State {
    bool assetRead = false;
    std::string appId, appSecret;
    double connectTimeout = 10;
    double requestTimeout = 30;
    bool baseRead = false;
    std::optional<std::string> baseOverride;
    std::string base;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
// AppID and AppSecret return references into it, whose contents change on Reset.
State& S() {
    static State s;
    return s;
}

// An unset variable and an empty one both come back empty; the null check is needed because a
// std::string cannot be built from a null pointer.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void ReadAsset() {
    State& s = S();
    if (s.assetRead) return;
    s.assetRead = true;
    if (auto text = engine::Resources::LoadText(OrvoSettings::kResourceName)) {
        if (auto j = engine::json::ParseObject(*text)) {
            // A field of the wrong kind is named and keeps its default; the secret's value is never written.
            const engine::json::Reader r(*j);
            // Builds an error handler that carries its own copy of the fallback's description.
            auto refused = [](std::string instead) {
                return [instead](const engine::json::ReadError& e) {
                    engine::Log::Error("(Orvo) OrvoSettings: " + std::string(e.what()) + "; using " + instead);
                };
            };
            engine::json::ReadMember(r, "AppID", s.appId, refused("none"));
            // Has its own handler that logs just the field's path and leaves out e.what(), which
            // the shared handler would print.
            engine::json::ReadMember(r, "AppSecret", s.appSecret, [](const engine::json::ReadError& e) {
                engine::Log::Error("(Orvo) OrvoSettings: " + e.path() +
                                   ": expected text (the value is not shown); using none");
            });
            // The fallback text is formatted before the read, so it names the default, here "10
            // s".
            engine::json::ReadMember(r, "connectTimeoutSeconds", s.connectTimeout, OrvoSettings::kMinTimeoutSeconds,
                                     OrvoSettings::kMaxTimeoutSeconds, refused(fmt::format("{} s", s.connectTimeout)));
            engine::json::ReadMember(r, "requestTimeoutSeconds", s.requestTimeout, OrvoSettings::kMinTimeoutSeconds,
                                     OrvoSettings::kMaxTimeoutSeconds, refused(fmt::format("{} s", s.requestTimeout)));
        } else {
            engine::Log::Error("(Orvo) OrvoSettings is not a JSON object");
        }
    }
    // Applied after the asset so that the environment wins; an empty variable leaves the asset's
    // value in place.
    if (std::string id = Env("RINGBOARD_SDK_APP_ID"); !id.empty()) s.appId = id;
    if (std::string secret = Env("RINGBOARD_SDK_APP_SECRET"); !secret.empty()) s.appSecret = secret;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Normalised(std::string_view url) {
    std::string u(url);
    while (!u.empty() && u.back() == '/')
        u.pop_back();
    return u;
}

} // namespace

const std::string& OrvoSettings::AppID() {
    ReadAsset();
    return S().appId;
}

const std::string& OrvoSettings::AppSecret() {
    ReadAsset();
    return S().appSecret;
}

double OrvoSettings::ConnectTimeoutSeconds() {
    ReadAsset();
    return S().connectTimeout;
}

double OrvoSettings::RequestTimeoutSeconds() {
    ReadAsset();
    return S().requestTimeout;
}

void OrvoSettings::SetTimeouts(double connectSeconds, double requestSeconds) {
    // Reads the asset first; otherwise a later first read would overwrite the values set here. A
    // zero or negative argument leaves that time-out unchanged.
    ReadAsset();
    if (connectSeconds > 0) S().connectTimeout = connectSeconds;
    if (requestSeconds > 0) S().requestTimeout = requestSeconds;
}

std::string OrvoSettings::CheckBaseUrl(std::string_view url) {
    // Scheme and host are compared in lower case on this copy only; the URL that gets stored keeps
    // its case.
    std::string u = Lower(url);
    std::string rest;
    bool http = false;
    if (u.starts_with("https://"))
        rest = u.substr(8);
    else if (u.starts_with("http://")) {
        rest = u.substr(7);
        http = true;
    } else {
        return "the backend URL must start with https:// (http:// only on a loopback address)";
    }
    std::string host;
    // The colons of an IPv6 address are not port separators, so the host runs to the closing
    // bracket: "[::1]:8080" gives "[::1]".
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return "the backend URL has a broken IPv6 address";
        host = rest.substr(0, close + 1);
    } else {
        host = rest.substr(0, rest.find_first_of(":/?#"));
    }
    if (host.empty() || host.find('@') != std::string::npos || rest.find('@') < rest.find('/'))
        return "the backend URL has no plain host";
    if (http && host != "127.0.0.1" && host != "[::1]" && host != "localhost")
        return "the backend URL must use https; http is only for a loopback address (127.0.0.1, ::1, localhost)";
    return {};
}

bool OrvoSettings::SetBaseUrl(std::string_view url, std::string* error) {
    // A refused URL returns before the override is touched, so one set earlier stays in force. An
    // unexpected path further down only brings a warning.
    std::string why = CheckBaseUrl(url);
    if (!why.empty()) {
        if (error) *error = why;
        return false;
    }
    std::string u = Normalised(url);
    if (!u.ends_with("/new/v2"))
        engine::Log::Warning("(Orvo) the backend URL's path does not end in /new/v2: " + u);
    S().baseOverride = u;
    return true;
}

std::string OrvoSettings::BaseUrl() {
    State& s = S();
    if (s.baseOverride) return *s.baseOverride;
    if (!s.baseRead) {
        s.baseRead = true;
        std::string env = Env("RINGBOARD_SDK_BASE_URL");
        if (!env.empty()) {
            std::string why = CheckBaseUrl(env);
            if (why.empty())
                s.base = Normalised(env);
            else
                engine::Log::Error("(Orvo) RINGBOARD_SDK_BASE_URL refused: " + why);
        }
    }
    return s.base;
}

void OrvoSettings::Reset() { S() = State{}; }

} // namespace OrvoSDK
