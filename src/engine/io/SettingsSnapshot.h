#pragma once
// A whole set of stored settings as one text, for platforms whose storage keeps texts by name
// rather than a database file (the browser). Every change writes the whole snapshot at once, so a
// store reads back either before or after a change, never half of it. A damaged snapshot is
// salvaged row by row, as a damaged settings database is.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/KeyValueStore.h"

namespace engine {

/// Where snapshots are kept. A device fills it with the platform's own storage (the web device:
/// the browser's localStorage); by default a snapshot is a file written atomically.
class SnapshotStorage {
public:
    virtual ~SnapshotStorage() = default;
    /// The snapshot stored under `name`; nullopt when there is none.
    virtual std::optional<std::string> Load(const std::string& name) = 0;
    /// Replaces the snapshot of `name` whole: a later Load gives the old text or the new one, never
    /// a mix. False, and why, when the storage refuses (full, not allowed).
    virtual bool Save(const std::string& name, std::string_view text, std::string* why) = 0;
    /// Keeps `text` under the first free name `name` + ".corrupt-<n>" (a damaged snapshot kept for
    /// inspection); that name, or empty when it could not be kept.
    virtual std::string KeepAside(const std::string& name, std::string_view text) = 0;

    /// Routes snapshots to `storage` (not owned); nullptr goes back to files.
    static void Use(SnapshotStorage* storage);
    static SnapshotStorage& Current();
};

struct SettingsSnapshot {
    struct Row {
        KeyValueStore::Kind kind = KeyValueStore::Kind::Int;
        /// An integer in decimal, a float as its shortest text, or the text itself.
        std::string value;
    };
    /// What reading a snapshot found.
    struct Salvage {
        /// The text was not a whole snapshot (foreign, cut short, rows that do not read).
        bool damaged = false;
        std::string reason;
        /// Rows that could not be read, as "line N".
        std::vector<std::string> lost;
    };

    std::map<std::string, Row, std::less<>> rows;

    /// The snapshot's text: a first line naming the format, one line per row, a last line with the
    /// row count (a cut-short text is told by it).
    std::string Write() const;
    /// Reads a snapshot; every row that reads is kept even when the whole is damaged.
    static SettingsSnapshot Read(std::string_view text, Salvage& salvage);

    static std::optional<int> ToInt(const Row& row, std::string& why);
    static std::optional<float> ToFloat(const Row& row, std::string& why);
};

} // namespace engine
