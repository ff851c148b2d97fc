/*
 * Keeps each named snapshot as one localStorage entry through the page's rb_storage calls. Load
 * tells a missing entry from an empty one, and KeepAside builds on Load and Save to park text
 * under an unused name.
 */
#include "devices/web/WebStorage.h"

#include <cstdlib>

#include "devices/web/WebBridge.h"

namespace devices::web {
namespace {
std::string EntryName(const std::string& name) { return "ringboard:" + name; }
} // namespace

std::optional<std::string> LocalStorageSnapshots::Load(const std::string& name) {
    char* text = rb_storage_get(EntryName(name).c_str());
    if (!text) return std::nullopt;
    std::string out(text);
    // The bridge hands over a malloc'd string, so it is freed once copied.
    std::free(text);
    return out;
}

bool LocalStorageSnapshots::Save(const std::string& name, std::string_view text, std::string* why) {
    const std::string copy(text);
    if (rb_storage_set(EntryName(name).c_str(), copy.c_str())) return true;
    if (why) *why = "the browser's storage refused the write (full, or blocked for this page)";
    return false;
}

std::string LocalStorageSnapshots::KeepAside(const std::string& name, std::string_view text) {
    for (int n = 1; n < 10000; ++n) {
        const std::string aside = name + ".corrupt-" + std::to_string(n);
        // An existing entry is never overwritten: with corrupt-1 taken, the text goes to
        // corrupt-2.
        if (Load(aside)) continue;
        std::string why;
        return Save(aside, text, &why) ? aside : std::string();
    }
    return {};
}

} // namespace devices::web
