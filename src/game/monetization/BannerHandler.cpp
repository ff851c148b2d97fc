/*
 * Tracks the banner's loading, reports it through the ad hooks and builds the canvas that holds
 * the banner image. The first load report starts the sequence; later ones change nothing.
 */
#include "game/monetization/BannerHandler.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "game/monetization/AdHooks.h"

namespace CVVelk::Monetization {

// Waits a single frame and ends.
engine::Routine BannerHandler::BannerSequence() {
    engine::NextFrame frame;
    co_await frame;
}

void BannerHandler::StartBanner() {
    ++_sequenceStarts;
    AdHooks::Report("banner", "requested");
    StartRoutine(BannerSequence());
}

void BannerHandler::OnBannerLoaded() {
    // Only the first load reports, "requested" and then "opened"; the flag stops repeats.
    if (!_isBannerLoaded) {
        StartBanner();
        AdHooks::Report("banner", "opened");
    }
    _isBannerLoaded = true;
}

void BannerHandler::CreateBannerCanvas() {
    // One canvas at a time, so repeated calls are harmless.
    if (bannerCanvas) return;
    engine::GameObject& canvasObject = engine::UI::CreateElement("BannerCanvas");
    canvasObject.transform().SetParent(&transform(), true);
    bannerCanvas = canvasObject.handle();
    canvasObject.AddComponent<engine::Canvas>(engine::RenderMode::ScreenSpaceOverlay, 1004);
    auto& scaler = canvasObject.AddComponent<engine::CanvasScaler>(glm::vec2(1125.f, 2436.f), 1.f);
    scaler.SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);

    engine::GameObject& image = engine::UI::CreateElement("BannerImage", &canvasObject.transform());
    image.AddComponent<engine::Image>();
    auto& rect = engine::RectTransform::Of(image);
    rect.SetAnchors({0.5f, 0.f}, {0.5f, 0.f});
    rect.SetPivot({0.5f, 0.f});
    rect.SetAnchoredPosition({0.f, 0.f});
    // Far wider than the 1125 reference width, so the strip runs past both sides from its bottom
    // centre.
    rect.SetSizeDelta({3000.f, 250.f});
}

} // namespace CVVelk::Monetization
