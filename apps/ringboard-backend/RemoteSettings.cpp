/*
 * Reads the settings file into an init answer and keeps the last one that parsed. Current compares
 * the file's text with the text seen before and calls Parse only when it differs; a failure
 * changes the error but not the answer. One mutex covers the whole of Current, which returns a
 * copy, so callers on several threads can use the result without the lock.
 */
#include "RemoteSettings.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/JsonRecord.h"
#include "game/sdk/datamodels/RemoteConfigData.h"

namespace ringboard::backend {

namespace dm = OrvoSDK::DataModels;

std::string RemoteSettings::Parse(const std::string& text, dm::InitResponse& out) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return std::string("not JSON: ") + e.what();
    }
    // Filled apart from out, so a text that fails halfway leaves out untouched.
    dm::InitResponse answer;
    answer.is_debug = true; // a development backend's players are testers
    if (j.is_array()) {
        if (std::string error = dm::ReadRemoteConfigList(j, answer.configs); !error.empty()) return error;
    } else if (j.is_object()) {
        nlohmann::json rest = j;
        // The list has its own reader below, which can report an error, so ReadJson gets the
        // object without it.
        rest.erase("configs");
        answer.ReadJson(rest);
        if (j.contains("configs"))
            if (std::string error = dm::ReadRemoteConfigList(j["configs"], answer.configs); !error.empty())
                return "\"configs\": " + error;
    } else {
        return "expected a list of settings or an object with \"configs\"";
    }
    out = std::move(answer);
    return {};
}

RemoteSettings::InEffect RemoteSettings::Current() {
    std::lock_guard lock(mutex_);
    if (!file_) return current_;
    current_.file = file_->string();
    // The file is small and asked for once per start of the game: reading it whole each time
    // catches every change, also one within the file system's time resolution.
    std::ifstream in(*file_, std::ios::binary);
    if (!in) {
        current_.error = "the file cannot be read; the settings read before stay in effect";
        // Forgets the text, so the same content is parsed again once the file is back and the
        // error clears.
        seenText_.reset();
        return current_;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (seenText_ && *seenText_ == text) return current_;
    // Remembered before parsing: a bad text is parsed once, and its error stays until the text
    // changes.
    seenText_ = text;
    dm::InitResponse answer;
    if (std::string error = Parse(text, answer); !error.empty()) {
        current_.error = error + "; the settings read before stay in effect";
        return current_;
    }
    current_.answer = std::move(answer);
    current_.error.clear();
    current_.readMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    return current_;
}

} // namespace ringboard::backend
