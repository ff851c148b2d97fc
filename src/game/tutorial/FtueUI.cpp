/*
 * Awake finds the three overlays by child name; a name that is not found leaves an empty handle,
 * which Show skips.
 */
#include "game/tutorial/FtueUI.h"

namespace {
engine::Handle<engine::GameObject> Child(engine::Transform& parent, const char* name) {
    engine::Transform* t = parent.Find(name);
    return t ? engine::Handle<engine::GameObject>(&t->gameObject()) : engine::Handle<engine::GameObject>();
}
} // namespace

void FtueUI::Awake() {
    joystickFtue = Child(transform(), "JoystickFtue");
    pathDragDropFtue = Child(transform(), "PathDragDropFtue");
    dragFtue = Child(transform(), "DragFtue");
}
