#include "engine/io/KeyValueStore.h"

// The parts of the settings that do not depend on where the store keeps its rows (the SQLite file
// of KeyValueStore.cpp, or the snapshot of KeyValueSnapshotStore.cpp): the revision, the entries'
// text, and the Prefs routing.
#include <atomic>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "engine/io/DataDir.h"
#include "engine/detail/SettingsRevision.h"

namespace engine {

namespace {
std::atomic<uint64_t> gRevision{1};
void Changed() {
    detail::NoteSettingsChanged();
}
} // namespace

namespace detail {
void NoteSettingsChanged() {
    gRevision.fetch_add(1, std::memory_order_relaxed);
}
} // namespace detail

uint64_t KeyValueStore::Revision() {
    return gRevision.load(std::memory_order_relaxed);
}

std::string KeyValueStore::Entry::Text() const {
    struct {
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(const std::string& v) const { return v; }
    } visitor;
    return std::visit(visitor, value);
}

const char* ToString(KeyValueStore::Kind kind) {
    switch (kind) {
    case KeyValueStore::Kind::Int:
        return "int";
    case KeyValueStore::Kind::Float:
        return "float";
    case KeyValueStore::Kind::String:
        return "string";
    }
    return "int";
}

// ---- Prefs

namespace {
struct PrefsState {
    std::mutex mutex;
    KeyValueStore* current = nullptr;
    std::unique_ptr<KeyValueStore> fallback; // the default store, opened on first use
};
PrefsState& Prefs_() {
    static PrefsState state;
    return state;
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
    if (before != revision_) {
        value_ = Prefs::GetInt(key_, def_);
        // Anything that changed during the read (the default store opened by it, a write by a log
        // subscriber) makes the next call read again.
        revision_ = KeyValueStore::Revision() == before ? before : 0;
    }
    return value_;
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

int Prefs::GetInt(std::string_view key, int def) {
    return Current().GetInt(key, def);
}
float Prefs::GetFloat(std::string_view key, float def) {
    return Current().GetFloat(key, def);
}
std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Current().GetString(key, def);
}
void Prefs::SetInt(std::string_view key, int value) {
    Current().SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Current().SetFloat(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Current().SetString(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Current().HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Current().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Current().DeleteAll();
}
std::vector<KeyValueStore::Entry> Prefs::Keys() {
    return Current().Keys();
}

} // namespace engine
