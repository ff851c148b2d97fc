// The scenario result's text.
#include "tools/qa/ScenarioRunner.h"

#include <string>

#include <nlohmann/json.hpp>

namespace Main::Scripts::QA {

using json = nlohmann::ordered_json;

namespace {

// The result's text: a flat record (a cell, a tray slot, an event: values that are scalars or lists
// of scalars) and anything else that fits on a line of kLineWidth stay on one line; everything
// larger is spread over lines with two spaces of indent per level.
constexpr size_t kLineWidth = 120;

bool IsFlatRecord(const json& j) {
    if (!j.is_object()) return false;
    for (const auto& [key, value] : j.items()) {
        if (value.is_object()) return false;
        if (value.is_array())
            for (const auto& v : value)
                if (v.is_structured()) return false;
    }
    return true;
}

std::string Scalar(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void WriteFlat(const json& j, std::string& out) {
    if (j.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            if (!first) out += ", ";
            first = false;
            out += Scalar(key);
            out += ": ";
            WriteFlat(value, out);
        }
        out += '}';
    } else if (j.is_array()) {
        out += '[';
        for (size_t i = 0; i < j.size(); ++i) {
            if (i > 0) out += ", ";
            WriteFlat(j[i], out);
        }
        out += ']';
    } else {
        out += Scalar(j);
    }
}

void WriteText(const json& j, size_t indent, std::string& out) {
    std::string flat;
    WriteFlat(j, flat);
    if (!j.is_structured() || j.empty() || IsFlatRecord(j) || indent + flat.size() <= kLineWidth) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (const auto& [key, value] : j.items()) {
        out += pad;
        if (object) {
            out += Scalar(key);
            out += ": ";
        }
        WriteText(value, indent + 2, out);
        out += ++i < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ');
    out += object ? '}' : ']';
}

} // namespace

std::string ScenarioResult::Text() const {
    std::string out;
    WriteText(document, 0, out);
    out += '\n';
    return out;
}

} // namespace Main::Scripts::QA
