/*
 * Keeps track, per thread, of who is told about refused fields and of the JSON path being read.
 * Opening a RefusedFields puts it in front of the previous scope and closing it brings that one
 * back, so scopes must close in reverse order on the thread that opened them. Below lengthens the
 * innermost scope's path for a nested record, and Object reports a member of the wrong kind to
 * that scope.
 */
#include "game/sdk/datamodels/RecordRead.h"

#include <utility>

namespace OrvoSDK::DataModels {

namespace {
thread_local RefusedFields* tCurrent = nullptr;
} // namespace

RefusedFields::RefusedFields(std::function<void(const engine::json::ReadError&)> told, std::string path)
    : _told(std::move(told)), _path(std::move(path)), _outer(tCurrent) {
    tCurrent = this;
}

RefusedFields::~RefusedFields() { tCurrent = _outer; }

RefusedFields* RefusedFields::Current() { return tCurrent; }

void RefusedFields::Tell(const engine::json::ReadError& error) {
    // Counts before checking the callback, so count() is right even for a scope opened with an
    // empty function.
    ++_count;
    if (_told) _told(error);
}

RefusedFields::Below::Below(std::string_view name) : _scope(tCurrent) {
    if (!_scope) return;
    // The whole earlier path is kept and put back by the destructor, so nothing has to be cut off
    // the longer one.
    _before = _scope->_path;
    _scope->_path = engine::json::MemberPath(_before, name);
}

RefusedFields::Below::Below(std::size_t index) : _scope(tCurrent) {
    if (!_scope) return;
    _before = _scope->_path;
    _scope->_path = engine::json::ElementPath(_before, index);
}

RefusedFields::Below::~Below() {
    if (_scope) _scope->_path = std::move(_before);
}

const nlohmann::json* Object(const nlohmann::json& j, std::string_view name) {
    const nlohmann::json* value = engine::json::Object(j, name);
    if (value) return value;
    if (RefusedFields* scope = RefusedFields::Current()) {
        engine::json::TryRead(
            [&] {
                // This second, strict lookup serves only the report: an absent member yields no
                // reader and stays silent, while a present one that is not an object is told with
                // its path.
                std::optional<engine::json::Reader> member = engine::json::Reader(j, scope->path()).Find(name);
                if (member) member->Expected("an object");
            },
            [&](const engine::json::ReadError& e) { scope->Tell(e); });
    }
    return nullptr;
}

} // namespace OrvoSDK::DataModels
