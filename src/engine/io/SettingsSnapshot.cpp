/*
 * Turns a set of settings rows into one line-based text and back, and routes that text to the
 * storage in use. Write emits a header, the rows and a row count; Read walks the same lines, keeps
 * the rows it can parse and reports damage through Salvage. Numbers stay text throughout reading
 * and are checked only when ToInt or ToFloat converts a row. Storage is whatever was last passed
 * to Use, or plain files when that is null.
 */
#include "engine/io/SettingsSnapshot.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/EngineLocal.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

// Read compares the whole first line with this, so changing it makes texts already stored read as
// damaged, though their rows are still salvaged.
constexpr std::string_view kHeader = "ringboard settings 1";

// The inverse of KindOf. The letters are part of the stored text, so both switches must change
// together; '?' is a letter KindOf refuses.
char KindLetter(KeyValueStore::Kind kind) {
    switch (kind) {
    case KeyValueStore::Kind::Int: return 'i';
    case KeyValueStore::Kind::Float: return 'f';
    case KeyValueStore::Kind::String: return 's';
    }
    return '?';
}

std::optional<KeyValueStore::Kind> KindOf(char letter) {
    switch (letter) {
    case 'i': return KeyValueStore::Kind::Int;
    case 'f': return KeyValueStore::Kind::Float;
    case 's': return KeyValueStore::Kind::String;
    default: return std::nullopt;
    }
}

std::optional<std::string> JsonText(std::string_view text) {
    // With exceptions turned off, malformed input comes back as a discarded value instead of a
    // throw.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_string()) return std::nullopt;
    return parsed.get<std::string>();
}

// JSON escaping turns tabs and newlines into backslash sequences, which is what keeps a row on one
// line and lets ReadRow split at the first raw tab.
std::string Quoted(std::string_view text) {
    // invalid UTF-8 is replaced rather than refused: a stored text is never lost for its bytes
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One row line: "<kind>\t<key as a JSON string>\t<value>".
bool ReadRow(std::string_view line, std::string& key, SettingsSnapshot::Row& row) {
    if (line.size() < 3 || line[1] != '\t') return false;
    std::optional<KeyValueStore::Kind> kind = KindOf(line[0]);
    if (!kind) return false;
    line.remove_prefix(2);
    // the key is a JSON string, which holds no raw tab
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    std::optional<std::string> k = JsonText(line.substr(0, tab));
    if (!k) return false;
    std::string_view value = line.substr(tab + 1);
    row.kind = *kind;
    if (*kind == KeyValueStore::Kind::String) {
        std::optional<std::string> v = JsonText(value);
        if (!v) return false;
        row.value = std::move(*v);
    } else {
        // Only the shape is checked here; whether the text is a number is left to ToInt and
        // ToFloat. A carriage return is refused, so a numeric row with CRLF line ends counts as
        // lost.
        if (value.empty() || value.find_first_of("\t\r") != std::string_view::npos) return false;
        row.value = std::string(value);
    }
    key = std::move(*k);
    return true;
}

class FileSnapshots final : public SnapshotStorage {
public:
    std::optional<std::string> Load(const std::string& name) override { return Files::ReadAllText(name); }
    bool Save(const std::string& name, std::string_view text, std::string* why) override {
        if (Files::WriteAllText(name, text)) return true;
        if (why) *why = "the file could not be written";
        return false;
    }
    std::string KeepAside(const std::string& name, std::string_view text) override {
        // With ".corrupt-1" taken, ".corrupt-2" is tried, up to 9999. A failed write at the first
        // free name gives up at once instead of trying the next number.
        for (int n = 1; n < 10000; ++n) {
            std::string aside = fmt::format("{}.corrupt-{}", name, n);
            if (Files::Exists(aside)) continue;
            return Files::WriteAllText(aside, text) ? aside : std::string();
        }
        return {};
    }
};

// Returns a reference so that Use can assign through it.
SnapshotStorage*& Routed() {
    static EngineLocal<SnapshotStorage*> storage = nullptr;
    return storage.get();
}

} // namespace

void SnapshotStorage::Use(SnapshotStorage* storage) { Routed() = storage; }

SnapshotStorage& SnapshotStorage::Current() {
    static EngineLocal<FileSnapshots> files;
    return Routed() ? *Routed() : files.get();
}

std::string SettingsSnapshot::Write() const {
    std::string out(kHeader);
    out += '\n';
    // The map is ordered by key, so equal rows give equal text. Numeric values go out unquoted and
    // must therefore hold no tab or newline.
    for (const auto& [key, row] : rows) {
        out += KindLetter(row.kind);
        out += '\t';
        out += Quoted(key);
        out += '\t';
        out += row.kind == KeyValueStore::Kind::String ? Quoted(row.value) : row.value;
        out += '\n';
    }
    out += fmt::format("end {}\n", rows.size());
    return out;
}

// Pass a fresh Salvage: `lost` is only appended to, and entries left from an earlier read would
// mark this one as damaged. An empty text has no header and so is damaged too.
SettingsSnapshot SettingsSnapshot::Read(std::string_view text, Salvage& salvage) {
    SettingsSnapshot out;
    size_t lineNumber = 0;
    bool headerSeen = false;
    std::optional<size_t> endCount;
    size_t rowLines = 0;
    while (!text.empty()) {
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is taken whole, and the text is then empty, which ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;
        if (lineNumber == 1) {
            headerSeen = line == kHeader;
            // A first line that is not the header falls through and is tried as a row, so rows
            // survive even when the header is gone.
            if (headerSeen) continue;
        }
        if (endCount) {
            // anything after the end line is not ours
            if (!line.empty()) salvage.lost.push_back(fmt::format("line {}", lineNumber));
            continue;
        }
        // No row can start this way, since a row has a tab as its second character. An end line
        // with a malformed count, such as "end 3x", falls through and is recorded as lost.
        if (line.starts_with("end ")) {
            size_t n = 0;
            auto [ptr, ec] = std::from_chars(line.data() + 4, line.data() + line.size(), n);
            if (ec == std::errc() && ptr == line.data() + line.size()) {
                endCount = n;
                continue;
            }
        }
        // Counts lines, not stored keys. A repeated key overwrites the earlier row but still
        // counts, so the total stays comparable with the end line.
        ++rowLines;
        std::string key;
        Row row;
        if (ReadRow(line, key, row))
            out.rows[key] = std::move(row);
        else
            salvage.lost.push_back(fmt::format("line {}", lineNumber));
    }
    // The first matching reason wins. The count catches what row parsing cannot: a text cut inside
    // the value 12 may leave a valid row with value 1, and only the missing end line shows the
    // loss.
    if (!headerSeen) {
        salvage.damaged = true;
        salvage.reason = "it is not a settings snapshot";
    } else if (!salvage.lost.empty()) {
        salvage.damaged = true;
        salvage.reason = "some rows do not read";
    } else if (!endCount || *endCount != rowLines) {
        salvage.damaged = true;
        salvage.reason = "it is cut short";
    }
    return out;
}

std::optional<int> SettingsSnapshot::ToInt(const Row& row, std::string& why) {
    // Parsed in a wider type so that 3000000000 is reported as beyond 32 bits; a number too big
    // even for long long is reported as text. from_chars takes no leading space or plus sign, and
    // the pointer check refuses trailing characters.
    long long v = 0;
    const std::string& s = row.value;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) {
        why = fmt::format("the text \"{}\"", s);
        return std::nullopt;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        why = fmt::format("the integer {} (beyond 32 bits)", v);
        return std::nullopt;
    }
    return static_cast<int>(v);
}

std::optional<float> SettingsSnapshot::ToFloat(const Row& row, std::string& why) {
    const std::string& s = row.value;
    // from_chars for floating point is not in every standard library this builds with
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod skips leading white space and stops at the first character it cannot use, so both
    // ends are checked. An empty text needs its own test because there `end` already equals the
    // end of the string.
    if (s.empty() || end != s.c_str() + s.size() || std::isspace(static_cast<unsigned char>(s[0]))) {
        why = fmt::format("the text \"{}\"", s);
        return std::nullopt;
    }
    // strtod also accepts "inf" and "nan", which are refused here, as is 1e39. The range test has
    // to come before the cast, since converting a double outside the float range is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        why = fmt::format("the real {} (beyond the float range)", s);
        return std::nullopt;
    }
    return static_cast<float>(v);
}

} // namespace engine
