/*
 * Flattens the loaded scenes into a list of interface elements with their paths and a flag for
 * being shown, then answers questions from that list. ReadUI and UiJson report the shown elements.
 * FindTapTarget matches a name against all of them, hidden ones included, picks the topmost shown
 * match and checks with a raycast that its centre can be reached. The list holds raw object
 * pointers and is built anew on each call, so it must not be kept while the scenes change.
 */
#include "tools/qa/UiView.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"

namespace Main::Scripts::QA {

namespace {

// The pointer is not owned and is meant for use within one call; FindTapTarget hands out a Handle
// instead.
struct Element {
    engine::GameObject* go = nullptr;
    std::string path;
    bool shown = false; // active, on an enabled screen-space canvas
};

// Every object of the loaded scenes in hierarchy order, inactive ones too, with whether a player
// sees it as part of a screen-space canvas.
void Walk(engine::GameObject& go, const std::string& parentPath, bool onCanvas, std::vector<Element>& out) {
    const std::string path = parentPath.empty() ? go.name() : parentPath + "/" + go.name();
    bool shown = onCanvas;
    // A canvas decides anew for its whole subtree. Switched off or in world space, it hides
    // everything below it; a nested canvas that is not a root stays hidden when its parent is,
    // even if it is enabled itself.
    if (const auto* canvas = go.GetComponent<engine::Canvas>())
        shown = canvas->enabled() && canvas->renderMode() != engine::RenderMode::WorldSpace &&
                (onCanvas || canvas->isRootCanvas());
    const bool isElement = go.GetComponent<engine::RectTransform>() != nullptr;
    // Hidden elements are kept with shown = false so that FindTapTarget can tell "hidden" from
    // "does not exist". Shown requires a RectTransform, which FindTapTarget relies on.
    if (isElement || shown) out.push_back({&go, path, shown && isElement && go.activeInHierarchy()});
    for (int i = 0; i < go.transform().childCount(); ++i)
        if (engine::Transform* child = go.transform().GetChild(i)) Walk(child->gameObject(), path, shown, out);
}

std::vector<Element> AllElements() {
    std::vector<Element> out;
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        for (const auto& root : scene->rootObjects())
            Walk(*root, {}, false, out);
    return out;
}

// The match must start at a path boundary. For "FullscreenSuccess/Card/ContinueButton", the name
// "Card/ContinueButton" matches since a "/" stands before it, while "Button" does not, since an
// "e" does.
bool NameMatches(const std::string& path, const std::string& name) {
    if (path == name) return true;
    return path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
           path[path.size() - name.size() - 1] == '/';
}

// An object counts as below itself, and a null object is below nothing.
bool AtOrBelow(const engine::GameObject* go, const engine::GameObject* top) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == top) return true;
    return false;
}

// Spells the path as Walk does, so a path quoted in an error can be used as a name in the next
// request.
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.name();
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

} // namespace

std::vector<UiElementView> ReadUI() {
    std::vector<UiElementView> out;
    for (const Element& e : AllElements()) {
        if (!e.shown) continue;
        UiElementView view;
        view.path = e.path;
        // The text stays unset without an enabled label, and UiJson then leaves the field out. A
        // label with no characters still gives a "text" field.
        if (const auto* text = e.go->GetComponent<engine::Text>(); text && text->enabled())
            view.text = text->text();
        if (const auto* button = e.go->GetComponent<engine::Button>(); button && button->enabled()) {
            view.button = true;
            view.interactable = button->IsInteractable();
        }
        out.push_back(std::move(view));
    }
    return out;
}

nlohmann::ordered_json UiJson() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const UiElementView& v : ReadUI()) {
        nlohmann::ordered_json e;
        e["path"] = v.path;
        if (v.text) e["text"] = *v.text;
        e["button"] = v.button;
        e["interactable"] = v.interactable;
        list.push_back(std::move(e));
    }
    return list;
}

// Callers must look at error first: it can be set while element, path and centre are filled in, as
// for a covered element.
UiTapTarget FindTapTarget(const std::string& name) {
    UiTapTarget target;
    std::vector<const Element*> shown;
    bool exists = false;
    // The pointers in shown refer into this vector, so it has to outlive them and must not grow.
    const std::vector<Element> all = AllElements();
    for (const Element& e : all) {
        if (!NameMatches(e.path, name)) continue;
        exists = true;
        if (e.shown) shown.push_back(&e);
    }
    if (!exists) {
        target.error = fmt::format("there is no interface element \"{}\"", name);
        return target;
    }
    if (shown.empty()) {
        target.error = fmt::format("\"{}\" is hidden (not active, or its canvas is off)", name);
        return target;
    }
    // Comes before the draw list, the rectangle and the raycast, which all depend on the layout.
    engine::UI::UpdateLayout();
    // The topmost: the one whose pictures are drawn last; without pictures, the last in hierarchy order.
    const Element* top = shown.back();
    const std::vector<engine::UIDrawItem> drawn = engine::UI::DrawList();
    // Goes from the last picture drawn to the first and stops at the first one belonging to a
    // candidate. With two popups that each have a "ContinueButton", the one drawn later wins.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        const engine::Graphic* g = it->graphic.get();
        if (!g) continue;
        bool found = false;
        // If one candidate contains another, a picture inside the inner one belongs to both, and
        // the outer one is taken because it comes first in hierarchy order.
        for (const Element* e : shown)
            if (AtOrBelow(&g->gameObject(), e->go)) {
                top = e;
                found = true;
                break;
            }
        if (found) break;
    }
    target.element = engine::Handle<engine::GameObject>(top->go);
    target.path = top->path;
    const auto* rect = top->go->GetComponent<engine::RectTransform>();
    target.centre = rect->ScreenRect().center();
    const engine::Handle<engine::GameObject> hit = engine::UI::Raycast(target.centre);
    if (!hit.get()) {
        target.error = fmt::format("nothing at the centre of \"{}\" ({}) takes a tap", name, top->path);
    } else if (!AtOrBelow(hit.get(), top->go)) {
        target.error = fmt::format("\"{}\" ({}) is covered by {}", name, top->path, PathOf(*hit.get()));
    }
    return target;
}

} // namespace Main::Scripts::QA
