#pragma once
// Scenes: built by registered builder functions (the scene list), loaded asynchronously with
// held-back activation. Loading a scene replaces the loaded ones; objects marked to survive live on
// in the persistent scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Event.h"
#include "engine/scene/GameObject.h"

namespace engine {

class Container;

namespace detail {
void ForEachLoadedObject(const std::function<bool(GameObject&)>& visit); // stops when visit returns false
/// Every active object of the loaded scenes in hierarchy order (an inactive object's subtree is
/// left out whole, without a look at each of its objects); stops when visit returns false.
void ForEachActiveLoadedObject(bool (*visit)(GameObject&, void*), void* context);
}

class Scene {
public:
    Scene(std::string name, int buildIndex, bool live);
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    /// Objects of a live scene get lifecycle calls; templates live in a scene that is not live.
    bool live() const { return live_; }
    const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return roots_; }
    Container& container() { return *container_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend class SceneManager;
    friend struct Lifecycle;
    friend class Templates;
    friend void detail::ForEachLoadedObject(const std::function<bool(GameObject&)>&);
    friend void detail::ForEachActiveLoadedObject(bool (*)(GameObject&, void*), void*);

    std::string name_;
    int buildIndex_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::unique_ptr<Container> container_;
};

/// An asynchronous scene load.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    friend class Engine;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool started_ = false;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    /// Adds a scene to the scene list; its index is its position in the list.
    static void Register(std::string name, SceneBuilder builder);
    static int sceneCountInBuildSettings();
    static std::string NameOf(int buildIndex);
    static int IndexOf(const std::string& name);
    static bool Exists(const std::string& name);

    /// Starts loading a scene; it becomes active at the end of a frame once activation is allowed.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Loads at once (the new scene is live when this returns).
    static void LoadScene(const std::string& name);

    static Scene* GetActiveScene();
    /// Loaded scenes in order; the persistent scene (objects kept across loads) comes last.
    static std::vector<Scene*> LoadedScenes();
    /// The scene's place in LoadedScenes() (its size when the scene is not loaded), without the list.
    static int LoadedSceneIndex(const Scene* scene);
    /// Raised with the scene's name once a scene is loaded and its objects are created.
    static Event<const std::string&>& sceneLoaded();
    /// Clears the scene list (tests).
    static void ClearRegistry();
};

/// Templates (prefabs): objects kept outside the loaded scenes, copied with GameObject::Instantiate.
class Templates {
public:
    static GameObject& Create(std::string name);
    static Scene& Store();
};

/// The first active component of type T in the loaded scenes, or null.
template <class T> T* FindObjectOfType();
template <class T> std::vector<T*> FindObjectsOfType();

template <class T> T* FindObjectOfType() {
    T* found = nullptr;
    detail::ForEachActiveLoadedObject(
        [](GameObject& go, void* context) {
            T* c = go.GetComponent<T>();
            if (c) *static_cast<T**>(context) = c;
            return c == nullptr;
        },
        &found);
    return found;
}

template <class T> std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    detail::ForEachActiveLoadedObject(
        [](GameObject& go, void* context) {
            go.AppendComponents<T>(*static_cast<std::vector<T*>*>(context));
            return true;
        },
        &out);
    return out;
}

} // namespace engine
