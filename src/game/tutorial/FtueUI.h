#pragma once
// Holds the three tutorial overlays of a scene ("JoystickFtue", "PathDragDropFtue", "DragFtue",
// children of its object) and shows or hides them for buttons and scene events.
#include "engine/scene/GameObject.h"
#include "engine/scene/Singleton.h"

class FtueUI : public engine::Singleton<FtueUI> {
public:
    FtueUI() = default;
    FtueUI(const FtueUI& other) : engine::Singleton<FtueUI>(other) {}

    engine::Handle<engine::GameObject> joystickFtue;
    engine::Handle<engine::GameObject> pathDragDropFtue;
    engine::Handle<engine::GameObject> dragFtue;

    void JoystickFtue(bool active) { Show(joystickFtue, active); }
    void DragFtue(bool active) { Show(dragFtue, active); }
    void DragDropFtue(bool active) { Show(pathDragDropFtue, active); }

protected:
    void Awake() override;

private:
    static void Show(const engine::Handle<engine::GameObject>& overlay, bool active) {
        if (engine::GameObject* g = overlay.get()) g->SetActive(active);
    }
};
