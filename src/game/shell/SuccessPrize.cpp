/*
 * Runs the success screen's celebration. OnEnable resets the state, reads the prize and writes the
 * texts; Update then holds until the ResultScreenFade on the same object is fully shown. From
 * there one clock drives both the prize's count-up and the confetti, and the first such frame also
 * starts the money panel's coins. Time is unscaled throughout.
 */
#include "game/shell/SuccessPrize.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/schedule/Time.h"
#include "engine/ui/UI.h"
#include "game/board/Level.h"
#include "game/board/LevelProgressBar.h"
#include "game/progress/ViewSettings.h"
#include "game/shell/CurrencyUI.h"
#include "game/shell/InGameUI.h"
#include "game/shell/MoneyFormatter.h"
#include "game/shell/MoneyIconGroup.h"
#include "game/shell/ResultScreenFade.h"
#include "game/shell/UIManager.h"

namespace shell {

std::string SuccessPrize::TitleFor(int level) { return "Level " + std::to_string(level) + " complete!"; }

void SuccessPrize::OnEnable() {
    _sent = false;
    _sinceShown = 0.f;
    const auto* level = engine::FindObjectOfType<Main::Scripts::Managers::Level>();
    _prize = level ? level->CashPrize() : 0;
    if (engine::GameObject* r = row.get()) r->SetActive(_prize > 0);
    // the level just won is the one its label named (the stored level has moved on already)
    auto ui = CV::Velk::UI::UIManager::Instance();
    const auto* inGame = ui ? ui->InGameUI() : nullptr;
    if (engine::Text* t = title.get(); t && inGame && inGame->shownLevel > 0)
        t->SetText(TitleFor(inGame->shownLevel));
    if (engine::Text* l = line.get()) {
        const auto* bar = engine::FindObjectOfType<Main::Scripts::UI::LevelProgressBar>();
        // Adding a half before the cast rounds to the nearest whole number, so 29.9997 reads as
        // 30. Without a bar the count is 0 and the line falls back to the general text.
        const int blasted = bar ? static_cast<int>(bar->mergeAmountToBeat() + 0.5f) : 0;
        l->SetText(blasted > 0 ? "All " + std::to_string(blasted) + " rings blasted!" : "Goal reached!");
    }
    for (const auto& piece : confetti)
        if (engine::RectTransform* p = piece.get()) p->gameObject().SetActive(false);
    ShowAmount(shell::ViewSettings::ReduceMotion() ? 1.f : 0.f);
}

void SuccessPrize::ShowAmount(float shown) {
    engine::Text* text = amountText.get();
    if (!text) return;
    // The share is clamped, so the label stays between zero and the prize: 100 at a share of 0.254
    // gives 25.9, cut to 25.
    const int value = static_cast<int>(static_cast<float>(_prize) * std::clamp(shown, 0.f, 1.f) + 0.5f);
    std::string amount = CV::Velk::Economy::MoneyFormatter::FormatMoney(value);
    while (!amount.empty() && amount.back() == ' ')
        amount.pop_back(); // the blank suffix of small amounts
    text->SetText("+" + amount);
}

void SuccessPrize::Update() {
    const auto* fade = GetComponent<ResultScreenFade>();
    // Without a fade component the celebration starts at once.
    if (fade && !fade->shown()) return;
    const bool still = shell::ViewSettings::ReduceMotion();
    const float before = _sinceShown;
    _sinceShown += engine::Time::unscaledDeltaTime();
    // Tests the time before this frame, so a long frame that jumps past the end still runs once
    // more, writing the full prize and hiding the pieces.
    if (before < kCountSeconds + kBurstSeconds) {
        // the prize counts up, quickly at first
        const float u = still ? 1.f : std::min(_sinceShown / kCountSeconds, 1.f);
        // Eases out: halfway through the count u = 0.5 gives 0.75, so a prize of 100 already reads
        // 75.
        ShowAmount(1.f - (1.f - u) * (1.f - u));
        // confetti flies out of the badge, spinning, and fades
        const float b = std::min(_sinceShown / kBurstSeconds, 1.f);
        for (size_t i = 0; i < confetti.size(); ++i) {
            engine::RectTransform* p = confetti[i].get();
            if (!p) continue;
            p->gameObject().SetActive(!still && b < 1.f);
            if (still || b >= 1.f) continue;
            // Spaces the pieces evenly round a full circle; the 0.37 turns the whole ring by part
            // of a step.
            const float angle = 6.2831853f * (static_cast<float>(i) + 0.37f) / static_cast<float>(confetti.size());
            // Varies the distance from piece to piece: indices 0 to 4 reach 150, 180, 210, 165 and
            // 195.
            const float reach = 150.f + 60.f * static_cast<float>((i * 7) % 5) / 4.f;
            const float out = 1.f - (1.f - b) * (1.f - b) * (1.f - b);
            // The second term pulls the pieces down by up to 90, slowly at first, like gravity.
            p->SetAnchoredPosition(glm::vec2(std::cos(angle), std::sin(angle)) * reach * out +
                                   glm::vec2(0.f, -90.f * b * b));
            p->gameObject().transform().SetLocalEulerAngles({0.f, 0.f, 540.f * b * (i % 2 == 0 ? 1.f : -1.f)});
            if (auto* image = p->gameObject().GetComponent<engine::Image>()) {
                glm::vec4 c = image->color();
                // Opaque for the first 60% of the burst, then linear to zero: b = 0.8 gives 0.5.
                c.w = b < 0.6f ? 1.f : 1.f - (b - 0.6f) / 0.4f;
                image->SetColor(c);
            }
        }
    }
    if (_sent || _prize <= 0) return;
    // Set before the lookup, so each showing makes a single attempt.
    _sent = true;
    auto ui = CV::Velk::UI::UIManager::Instance();
    const auto* currency = ui ? ui->CurrencyUI() : nullptr;
    if (auto* group = currency ? currency->moneyIconGroup.get() : nullptr) group->Init();
}

} // namespace shell
