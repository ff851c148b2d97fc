#include "engine/io/KeyValueStore.h"

// The parts of the settings that do not depend on where the store keeps its rows (the SQLite file
// of KeyValueStore.cpp, or the snapshot of KeyValueSnapshotStore.cpp): the revision, the entries'
// text.
#include <atomic>

#include <fmt/format.h>

#include "engine/detail/SettingsRevision.h"

namespace engine {

namespace {
std::atomic<uint64_t> gRevision{1};
} // namespace

namespace detail {
void NoteSettingsChanged() { gRevision.fetch_add(1, std::memory_order_relaxed); }
} // namespace detail

uint64_t KeyValueStore::Revision() { return gRevision.load(std::memory_order_relaxed); }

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
    case KeyValueStore::Kind::Int: return "int";
    case KeyValueStore::Kind::Float: return "float";
    case KeyValueStore::Kind::String: return "string";
    }
    return "int";
}

} // namespace engine
