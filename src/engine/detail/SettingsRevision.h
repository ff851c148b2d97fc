#pragma once
// The settings' revision counter (KeyValueStore::Revision), moved by whichever store implementation
// the build uses.
namespace engine::detail {
void NoteSettingsChanged();
} // namespace engine::detail
