/*
 * Builds the card that announces an unlocked power-up, and works out at which level a locked one
 * unlocks. Show replaces any card still standing, fills a new canvas with the texts and the
 * button's own icon, and lets the panel pop in. The component sits on the canvas root, so Close
 * removes everything at once, whether the button or the timer in Update calls it. UnlockLevel is
 * separate from the card: it searches the level files in play order and keeps what it read in a
 * table owned by the running engine.
 */
#include "game/powerups/NewPowerUpCard.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "engine/EngineLocal.h"
#include "engine/io/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/board/LevelContent.h"
#include "game/powerups/HammerUI.h"
#include "game/powerups/MoveSwapUI.h"
#include "game/powerups/RefreshUI.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/LevelOrder.h"
#include "game/shell/ShellLook.h"

namespace Main::Scripts::UI::PowerUpUIs {

namespace look = shell::look;

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTop{0.5f, 1.f};
// Over the board and the top bar, under the settings (20) and the shop.
constexpr int kSortingOrder = 15;

// Null when the scene has no such button; Show then draws the badge without an icon.
PowerUpUI* ButtonOf(PowerUpType type) {
    switch (type) {
    case PowerUpType::Hammer: return engine::FindObjectOfType<HammerUI>();
    case PowerUpType::Refresh: return engine::FindObjectOfType<RefreshUI>();
    case PowerUpType::MoveSwap: return engine::FindObjectOfType<MoveSwapUI>();
    }
    return nullptr;
}

} // namespace

std::string NewPowerUpCard::NameOf(PowerUpType type) {
    switch (type) {
    case PowerUpType::Hammer: return "Hammer";
    case PowerUpType::Refresh: return "Refresh";
    case PowerUpType::MoveSwap: return "Move";
    }
    return "";
}

std::string NewPowerUpCard::WhatItDoes(PowerUpType type) {
    switch (type) {
    case PowerUpType::Hammer: return "Tap a holder on the board to smash it, rings and all.";
    case PowerUpType::Refresh: return "Swaps the tray's holders for a fresh set.";
    case PowerUpType::MoveSwap: return "Move a holder to a free cell, or swap two holders.";
    }
    return "";
}

namespace {
// What each shipped level unlocks, in play order (tutorial levels first), each level file read once
// for a content folder and its level lists, and only as far as a question needed: shipped content
// does not change while the game runs, and every tap on a locked button asks again.
struct UnlockTable {
    // The folder and the level list together are the table's key: a change in either makes the
    // stored unlocks worthless.
    std::filesystem::path content;
    std::vector<std::string> levels;
    std::vector<std::vector<int32_t>> unlocks; // of the first unlocks.size() levels
};
// each engine's own: engines on two threads fill it side by side
engine::EngineLocal<std::optional<UnlockTable>> unlockTables;

// The reference points into the engine's own storage and holds until a call with another folder or
// list replaces the table.
UnlockTable& UnlocksOf(const shell::LevelNames& names) {
    std::filesystem::path content = engine::Resources::ContentDir();
    std::vector<std::string> levels = names.tutorialLevels;
    levels.insert(levels.end(), names.gameLevels.begin(), names.gameLevels.end());
    std::optional<UnlockTable>& unlockTable = unlockTables.get();
    // A new table starts with no unlocks read; UnlockLevel fills it level by level.
    if (!unlockTable || unlockTable->content != content || unlockTable->levels != levels)
        unlockTable = UnlockTable{std::move(content), std::move(levels), {}};
    return *unlockTable;
}
} // namespace

std::optional<int32_t> NewPowerUpCard::UnlockLevel(PowerUpType type) {
    const std::optional<shell::LevelNames> names = shell::ShippedLevels();
    if (!names) return std::nullopt;
    const auto wanted = static_cast<int32_t>(type);
    UnlockTable& table = UnlocksOf(*names);
    for (size_t i = 0; i < table.levels.size(); ++i) {
        // Rows are added strictly in order, so i equals the size exactly when level i has not been
        // read. If the wanted value is in the fourth level, the first search reads indexes 0 to 3;
        // a later search that ends within those four opens no file.
        if (i == table.unlocks.size()) {
            const std::optional<Managers::LevelContent> content = Managers::LevelContent::Load(table.levels[i]);
            // A level that fails to load still gets an empty row. Without it, later rows would
            // slip to the wrong index and the file would be tried again on each search.
            table.unlocks.push_back(content ? content->powerUpUnlocks : std::vector<int32_t>{});
        }
        // Level numbers count from 1, so a match at index 3 returns 4. The earliest level wins
        // when several list the same power-up.
        for (int32_t value : table.unlocks[i])
            if (value == wanted) return static_cast<int32_t>(i) + 1;
    }
    return std::nullopt;
}

std::string NewPowerUpCard::LockedMessage(PowerUpType type) {
    // An unreadable level list and a power-up that no level unlocks both arrive here as none and
    // get the same words.
    const std::optional<int32_t> level = UnlockLevel(type);
    return level ? fmt::format("Unlocks at level {}", *level) : std::string("Not unlocked yet");
}

void NewPowerUpCard::Show(PowerUpType type) {
    const shell::ShellLook s;
    engine::GameObject* root = nullptr;
    // An older card goes first, so two never stand on top of each other; the new one starts its
    // own time from zero.
    if (auto* old = engine::FindObjectOfType<NewPowerUpCard>()) engine::Destroy(&old->gameObject());
    engine::Canvas& canvas = look::RootCanvas(kName, kSortingOrder, s);
    root = &canvas.gameObject();
    auto& card = root->AddComponent<NewPowerUpCard>();

    engine::GameObject& panel = look::Centered("Panel", root->transform(), kTop, {440.f, 236.f}, {0.f, -300.f});
    look::Rounded(panel, s.card, s.cardRadius);
    engine::GameObject& ribbon = look::Centered("Ribbon", panel.transform(), kTop, {236.f, 44.f}, {0.f, 0.f});
    // The radius is half the ribbon's height of 44, which makes its ends fully round.
    look::Rounded(ribbon, s.gold, 22.f);
    look::LabelChild(ribbon.transform(), "Label", "New power-up!", 24, s.cardText, true);

    // the power-up's own icon, copied from its button, on a badge of the button's colour
    engine::GameObject& badge =
        look::Element("Badge", &panel.transform(), {0.f, 1.f}, {0.f, 1.f}, kCentre, {84.f, 84.f}, {70.f, -92.f});
    PowerUpUI* button = ButtonOf(type);
    // Orange stays when the button, its Face child or the image on it is not found.
    glm::vec4 face = s.orange;
    if (button)
        if (engine::Transform* f = button->transform().Find("Face"))
            if (auto* image = f->gameObject().GetComponent<engine::Image>()) face = image->color();
    // 42 is half of the badge's 84, so the square becomes a circle.
    look::Rounded(badge, face, 42.f);
    if (button)
        if (engine::Transform* icon = button->transform().Find("Icon")) {
            engine::GameObject& copy = engine::GameObject::Instantiate(icon->gameObject(), &badge.transform());
            // The copy brings along its offset from the button, so it is put back to zero to sit
            // on the badge.
            if (auto* rect = copy.GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0.f, 0.f});
        }

    // Stretched across the panel less 150: of 440 that leaves 290, from 128 to 418. The badge ends
    // at 112, so the text clears it by 16.
    engine::GameObject& name = look::Element("Name", &panel.transform(), {0.f, 1.f}, {1.f, 1.f}, {0.f, 1.f},
                                             {-150.f, 40.f}, {128.f, -52.f});
    look::Label(name, NameOf(type), 30, s.cardText, true, engine::Text::Anchor::MiddleLeft);
    engine::GameObject& what = look::Element("WhatItDoes", &panel.transform(), {0.f, 1.f}, {1.f, 1.f}, {0.f, 1.f},
                                             {-150.f, 56.f}, {128.f, -94.f});
    look::Label(what, WhatItDoes(type), 19, s.mutedText, false, engine::Text::Anchor::UpperLeft);
    engine::GameObject& free =
        look::Element("Free", &panel.transform(), {0.f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, {-24.f, 62.f}, {24.f, 22.f});
    look::Label(free, "Your first one is free.", 19, s.green, true, engine::Text::Anchor::MiddleLeft);
    engine::GameObject& ok = look::Element("GotItButton", &panel.transform(), {1.f, 0.f}, {1.f, 0.f}, {1.f, 0.f},
                                           {150.f, 62.f}, {-22.f, 22.f});
    engine::Button& okButton = look::TextButton(ok, "GOT IT", 24, s.green, 31.f, s.white);
    // The click goes through a handle, so it does nothing once the card is destroyed.
    engine::Handle<NewPowerUpCard> self(&card);
    okButton.onClick.Add(
        [self] {
            if (NewPowerUpCard* c = self.get()) c->Close();
        },
        &okButton);

    if (!shell::ViewSettings::ReduceMotion()) {
        // Set before the tween's first step, so the panel is not seen at full size for a frame.
        panel.transform().SetLocalScale(glm::vec3(0.6f));
        engine::Handle<engine::Transform> t(&panel.transform());
        // The tween's getter and setter share this value, and both outlive Show, so it cannot be a
        // local variable.
        auto progress = std::make_shared<float>(0.f);
        engine::Tweens::To(
            panel.transform(), [progress] { return *progress; },
            [t, progress](float u) {
                *progress = u;
                // Progress 0 gives scale 0.6, 0.5 gives 0.8 and 1 gives full size. OutBack runs
                // past 1 before settling, so the panel briefly grows beyond full size. The handle
                // is checked because the card may close during the tween.
                if (t) t->SetLocalScale(glm::vec3(0.6f + 0.4f * u));
            },
            1.f, 0.3f)
            .SetEase(engine::Ease::OutBack);
    }
}

void NewPowerUpCard::Update() {
    // Counts the scene's frame time from the card's first update, pop-in included.
    _shownFor += engine::Time::deltaTime();
    if (_shownFor >= kShowSeconds) Close();
}

void NewPowerUpCard::Close() { engine::Destroy(&gameObject()); }

} // namespace Main::Scripts::UI::PowerUpUIs
