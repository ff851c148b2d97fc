#include "game/board/RingHolderVisual.h"

#include <stdexcept>
#include <string>

#include "engine/Math.h"
#include "engine/Transform.h"
#include "game/board/BezierManager.h"
#include "game/board/RingHolder.h"

namespace Main::Scripts::RingHolders {

using Utilities::RingHolderTipsType;

void RingHolderVisual::Awake() {
    RingHolder = engine::Handle<RingHolders::RingHolder>(GetComponent<RingHolders::RingHolder>());
    if (RingHolders::RingHolder* holder = RingHolder.get())
        _listener = holder->Tips().RingHolderTipsChanged.Add([this](RingHolderTipsType t) { OnTipsChanged(t); }, this);
}

void RingHolderVisual::OnDestroy() {
    if (RingHolders::RingHolder* holder = RingHolder.get())
        if (auto* tips = holder->GetComponent<RingHolderTips>()) tips->RingHolderTipsChanged.RemoveAll(this);
}

void RingHolderVisual::OnTipsChanged(RingHolderTipsType tipsType) {
    switch (tipsType) {
    case RingHolderTipsType::BothOpen:
        break;
    case RingHolderTipsType::StartClosed:
        CreateTip(0.f);
        break;
    case RingHolderTipsType::EndClosed:
        CreateTip(1.f);
        break;
    case RingHolderTipsType::BothClosed:
        CreateTip(0.f);
        CreateTip(1.f);
        break;
    default:
        throw std::out_of_range("tipsType: " + std::to_string(static_cast<int>(tipsType)) +
                                " is not a RingHolderTipsType");
    }
}

void RingHolderVisual::CreateTip(float t) {
    engine::GameObject* tip = tipTemplate.get();
    if (!tip) return; // a holder authored without a cap picture still works, it just shows no cap
    engine::GameObject& cap = engine::GameObject::Instantiate(*tip, &transform());
    cap.transform().SetPosition(transform().position() + BezierManager::GetLocalBezierPosition(t));
    cap.transform().SetRotation(engine::Mathf::Identity());
}

} // namespace Main::Scripts::RingHolders
