#include "engine/EngineLocal.h"
#include "engine/io/KeyValueStore.h"

// Prefs: the game's static settings calls, routed to the store in use (the default store of the data
// directory, opened on first use, unless another is put in use), and the cached integer settings.
#include <memory>
#include <mutex>

#include "engine/detail/SettingsRevision.h"
#include "engine/io/DataDir.h"

namespace engine {

namespace {
void Changed() { detail::NoteSettingsChanged(); }
} // namespace

namespace {
struct PrefsState {
    std::mutex mutex;
    KeyValueStore* current = nullptr;
    std::unique_ptr<KeyValueStore> fallback; // the default store, opened on first use
};
PrefsState& Prefs_() {
    static EngineLocal<PrefsState> state;
    return state.get();
}
} // namespace

void Prefs::Use(KeyValueStore* store) {
    std::unique_ptr<KeyValueStore> closing;
    {
        auto& s = Prefs_();
        std::lock_guard lock(s.mutex);
        s.current = store;
        closing = std::move(s.fallback);
    }
    Changed();
}

int CachedSetting::Get() {
    const uint64_t before = KeyValueStore::Revision();
    Read& read = read_.get();
    if (before != read.revision) {
        const int value = Prefs::GetInt(key_, def_);
        // Anything that changed during the read (the default store opened by it, a write by a log
        // subscriber) makes the next call read again.
        Read& after = read_.get();
        after.value = value;
        after.revision = KeyValueStore::Revision() == before ? before : 0;
        return value;
    }
    return read.value;
}

KeyValueStore& Prefs::Current() {
    auto& s = Prefs_();
    {
        std::lock_guard lock(s.mutex);
        if (s.current) return *s.current;
        if (s.fallback) return *s.fallback;
    }
    // Opened outside the lock: opening may log, and log subscribers may use the settings.
    auto opened = std::make_unique<KeyValueStore>(DataDir::Join("settings.sqlite3"));
    std::lock_guard lock(s.mutex);
    if (s.current) return *s.current;
    if (!s.fallback) s.fallback = std::move(opened);
    return *s.fallback;
}

int Prefs::GetInt(std::string_view key, int def) { return Current().GetInt(key, def); }
float Prefs::GetFloat(std::string_view key, float def) { return Current().GetFloat(key, def); }
std::string Prefs::GetString(std::string_view key, std::string_view def) { return Current().GetString(key, def); }
void Prefs::SetInt(std::string_view key, int value) { Current().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return Current().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Current().DeleteKey(key); }
void Prefs::DeleteAll() { Current().DeleteAll(); }
std::vector<KeyValueStore::Entry> Prefs::Keys() { return Current().Keys(); }

} // namespace engine
