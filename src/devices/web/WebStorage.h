#pragma once
// The settings store's snapshots in the browser's localStorage: one entry per store, replaced
// whole by each save, so a closed tab leaves the last saved snapshot or the new one and never a
// mix. (The data directory's files live in IndexedDB through emscripten's IDBFS, mounted by the
// page before the game starts and synced after writes and when the page is hidden.)
#include "engine/io/SettingsSnapshot.h"

namespace devices::web {

class LocalStorageSnapshots final : public engine::SnapshotStorage {
public:
    std::optional<std::string> Load(const std::string& name) override;
    bool Save(const std::string& name, std::string_view text, std::string* why) override;
    std::string KeepAside(const std::string& name, std::string_view text) override;
};

} // namespace devices::web
