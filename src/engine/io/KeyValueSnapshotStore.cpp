#include "engine/io/KeyValueStore.h"

// The settings store of platforms without SQLite (the browser): the rows live in memory and every
// committed change saves the whole set as one snapshot through engine::SnapshotStorage, which the
// device fills with the platform's own storage. A write outside a Transaction is saved at once; the
// writes of a Transaction are saved together when the outermost one ends, so a closed page keeps
// all of them or none. A damaged snapshot is kept aside and every row that still reads is kept.
#include <exception>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/base/Log.h"
#include "engine/detail/SettingsRevision.h"
#include "engine/io/SettingsSnapshot.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
void Changed() { detail::NoteSettingsChanged(); }
const char* KindName(KeyValueStore::Kind kind) { return ToString(kind); }
} // namespace

struct KeyValueStore::Impl {
    fs::path file; // empty: memory only
    SettingsSnapshot snapshot;
    int depth = 0;
    std::optional<SettingsSnapshot> before; // the rows when the outermost group began
    std::string notSaving;

    std::string NotSavingLine(const fs::path& name) const {
        return fmt::format("progress is not being saved (the settings file \"{}\" cannot be used: {})",
                           name.string(), notSaving);
    }

    // Saves the whole set unless a group is open. A refused save moves the store to memory with
    // everything it holds; the storage keeps its last saved snapshot.
    void Commit() {
        if (depth > 0 || file.empty()) return;
        std::string why;
        if (SnapshotStorage::Current().Save(file.string(), snapshot.Write(), &why)) return;
        if (why.empty()) why = "the storage refused the write";
        notSaving = why;
        const std::string line = NotSavingLine(file);
        Log::Error(fmt::format("Settings: could not save \"{}\": {}; the settings are kept in memory for the "
                               "rest of the run",
                               file.string(), why));
        file.clear();
        OnNotSaving->Invoke(line);
    }

    void Put(std::string_view key, Kind kind, std::string value) {
        auto it = snapshot.rows.find(key);
        if (it == snapshot.rows.end()) it = snapshot.rows.emplace(std::string(key), SettingsSnapshot::Row{}).first;
        it->second.kind = kind;
        it->second.value = std::move(value);
        Commit();
    }

    const SettingsSnapshot::Row* Find(std::string_view key, Kind kind) const {
        auto it = snapshot.rows.find(key);
        if (it == snapshot.rows.end() || it->second.kind != kind) return nullptr;
        return &it->second;
    }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) { Changed(); }

KeyValueStore::KeyValueStore(fs::path file) : _impl(std::make_unique<Impl>()) {
    struct Opened {
        ~Opened() { Changed(); }
    } opened;
    SnapshotStorage& storage = SnapshotStorage::Current();
    const std::string name = file.string();
    std::optional<std::string> text = storage.Load(name);
    _impl->file = file;
    if (!text) return; // a first start
    SettingsSnapshot::Salvage salvage;
    _impl->snapshot = SettingsSnapshot::Read(*text, salvage);
    if (!salvage.damaged) return;
    const std::string aside = storage.KeepAside(name, *text);
    if (aside.empty()) {
        // the damaged snapshot is the only copy of what did not read: it is not written over, and
        // this run keeps its settings in memory
        Log::Error(fmt::format("Settings snapshot \"{}\" is damaged ({}) and could not be kept aside; the "
                               "settings are kept in memory for the rest of the run",
                               name, salvage.reason));
        _impl->notSaving = "the damaged snapshot could not be kept aside";
        const std::string line = _impl->NotSavingLine(file);
        _impl->file.clear();
        OnNotSaving->Invoke(line);
        return;
    }
    Log::Error(fmt::format("Settings snapshot \"{}\" is damaged ({}); kept it as \"{}\" and started a fresh one",
                           name, salvage.reason, aside));
    Log::Warning(fmt::format("Settings: recovered {} rows of the damaged snapshot; lost: {}",
                             _impl->snapshot.rows.size(),
                             salvage.lost.empty() ? std::string("nothing that was whole")
                                                  : fmt::format("{}", fmt::join(salvage.lost, ", "))));
    _impl->Commit(); // the fresh snapshot holds what was recovered
}

KeyValueStore KeyValueStore::InMemory() { return KeyValueStore(std::make_unique<Impl>()); }

KeyValueStore::KeyValueStore(KeyValueStore&& o) noexcept : _impl(std::move(o._impl)) { Changed(); }
KeyValueStore& KeyValueStore::operator=(KeyValueStore&& o) noexcept {
    _impl = std::move(o._impl);
    Changed();
    return *this;
}
KeyValueStore::~KeyValueStore() { Changed(); }

int KeyValueStore::GetInt(std::string_view key, int def) const {
    const SettingsSnapshot::Row* row = _impl->Find(key, Kind::Int);
    if (!row) return def;
    std::string why;
    if (std::optional<int> v = SettingsSnapshot::ToInt(*row, why)) return *v;
    Log::Error(fmt::format("Settings: \"{}\" holds {} where {} is stored; the default is used", key, why,
                           KindName(Kind::Int)));
    return def;
}

float KeyValueStore::GetFloat(std::string_view key, float def) const {
    const SettingsSnapshot::Row* row = _impl->Find(key, Kind::Float);
    if (!row) return def;
    std::string why;
    if (std::optional<float> v = SettingsSnapshot::ToFloat(*row, why)) return *v;
    Log::Error(fmt::format("Settings: \"{}\" holds {} where {} is stored; the default is used", key, why,
                           KindName(Kind::Float)));
    return def;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view def) const {
    const SettingsSnapshot::Row* row = _impl->Find(key, Kind::String);
    return row ? row->value : std::string(def);
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Changed();
    _impl->Put(key, Kind::Int, std::to_string(value));
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    Changed();
    _impl->Put(key, Kind::Float, fmt::format("{}", value));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Changed();
    _impl->Put(key, Kind::String, std::string(value));
}

bool KeyValueStore::HasKey(std::string_view key) const { return _impl->snapshot.rows.contains(key); }

void KeyValueStore::DeleteKey(std::string_view key) {
    Changed();
    auto it = _impl->snapshot.rows.find(key);
    if (it == _impl->snapshot.rows.end()) return;
    _impl->snapshot.rows.erase(it);
    _impl->Commit();
}

void KeyValueStore::DeleteAll() {
    Changed();
    _impl->snapshot.rows.clear();
    _impl->Commit();
}

std::vector<KeyValueStore::Entry> KeyValueStore::Keys() const {
    std::vector<Entry> out;
    for (const auto& [key, row] : _impl->snapshot.rows) {
        Entry entry;
        entry.key = key;
        entry.kind = row.kind;
        std::string why;
        bool read = true;
        switch (row.kind) {
        case Kind::Int:
            if (auto v = SettingsSnapshot::ToInt(row, why))
                entry.value = *v;
            else
                read = false;
            break;
        case Kind::Float:
            if (auto v = SettingsSnapshot::ToFloat(row, why))
                entry.value = *v;
            else
                read = false;
            break;
        case Kind::String: entry.value = row.value; break;
        }
        if (!read) {
            Log::Error(fmt::format("Settings: \"{}\" holds {} where {} is stored; skipped", key, why,
                                   KindName(row.kind)));
            continue;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

KeyValueStore::Transaction::Transaction(KeyValueStore& store)
    : _store(store), _exceptions(std::uncaught_exceptions()) {
    Impl& impl = *_store._impl;
    if (impl.depth++ == 0) impl.before = impl.snapshot;
}

KeyValueStore::Transaction::~Transaction() {
    Impl& impl = *_store._impl;
    const bool keep = std::uncaught_exceptions() == _exceptions;
    if (--impl.depth == 0) {
        if (!keep && impl.before) impl.snapshot = std::move(*impl.before);
        impl.before.reset();
        if (keep) impl.Commit();
    } else if (!keep && impl.before) {
        // an inner group left by an exception undoes the whole group, as the database does
        impl.snapshot = *impl.before;
    }
    Changed(); // an undone group takes its writes back
}

bool KeyValueStore::IsSaving() const { return _impl->notSaving.empty(); }

std::string KeyValueStore::NotSavingReason() const { return _impl->notSaving; }

const fs::path& KeyValueStore::File() const { return _impl->file; }

bool KeyValueStore::IsInMemory() const { return _impl->file.empty(); }

} // namespace engine
