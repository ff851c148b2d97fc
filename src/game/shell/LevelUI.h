#pragma once
// The level map of the level-select scene: one entry per level (two rounds of the game scenes),
// each showing whether the level was won, is the one to play, or is still locked; a tap on an
// unlocked entry plays that level (the first tap only).
#include <cstdint>

#include <glm/vec4.hpp>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace CV::Velk::UI::LevelScene {

enum class LevelUIStage { Success = 0, CurrentLevel = 1, Locked = 2 };

class LevelUIController;

class LevelUI : public engine::Component {
public:
    LevelUI() = default;
    LevelUI(const LevelUI& other) : engine::Component(other) {}

    int32_t levelID = 0;
    engine::Handle<LevelUIController> controller;
    engine::Handle<engine::Text> levelText;
    engine::Handle<engine::GameObject> successPanel;
    engine::Handle<engine::GameObject> currentLevelPanel;
    engine::Handle<engine::GameObject> lockedPanel;
    engine::Handle<engine::Button> button;

    /// Shows the entry for a level; a stage outside the three is an out-of-range error naming "stage".
    void Setup(int32_t id, LevelUIController& owner, LevelUIStage stage);

protected:
    void Awake() override;
};

class LevelUIController : public engine::Component {
public:
    LevelUIController() = default;
    LevelUIController(const LevelUIController& other)
        : engine::Component(other), templateEntry(other.templateEntry), UnlockAll(other.UnlockAll),
          spacing(other.spacing), zigzag(other.zigzag) {}

    /// The entry copied once per level (inactive on the scene).
    engine::Handle<LevelUI> templateEntry;
    bool UnlockAll = false;
    /// The entries' parent (the template's parent).
    engine::Handle<engine::RectTransform> content;
    bool isLoadingScene = false;
    /// Distance between entries down the map, and how far they swing left and right.
    float spacing = 130.f;
    float zigzag = 90.f;

    /// Stores CurrentLevel = buttonId and loads that level's scene (the first tap only).
    void OnLevelUIClicked(int32_t buttonId);
    /// The stage of a level given the stored ReachedLevel.
    static LevelUIStage StageOf(int32_t levelID, int32_t reachedLevel, bool unlockAll);
    /// The content's scroll (anchored height) that puts level `id`'s entry in the middle of a
    /// viewport `viewHeight` tall, kept within the list.
    float ScrollFor(int32_t id, int32_t count, float viewHeight) const;
    /// Seconds the map takes to glide from the top to the current level when it opens (at once
    /// with reduced motion).
    static constexpr float kOpenGlideSeconds = 0.6f;
    /// The dots of the path from each entry to the next, and their colours on a won and an open stretch.
    static constexpr int kPathDots = 3;
    glm::vec4 pathWonColor{0.98f, 0.78f, 0.25f, 1.f};
    glm::vec4 pathOpenColor{0.36f, 0.38f, 0.48f, 1.f};

protected:
    void Start() override;
    void Update() override;

private:
    float _scrollTarget = 0.f;
    float _glide = 0.f;
    bool _gliding = false;
};

} // namespace CV::Velk::UI::LevelScene
