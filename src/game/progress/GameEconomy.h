#pragma once
// The player's money: one float in the stored settings ("PlayerMoney"), never negative after a change
// made here. Money is stored first; panels animate it afterwards.
#include "engine/EngineLocal.h"
#include "engine/base/Event.h"

namespace CV::Velk::Economy {

class GameEconomy {
public:
    static constexpr const char* kPlayerMoney = "PlayerMoney";

    /// Raised after every change of the stored money.
    static inline engine::EngineLocal<engine::Event<>> OnPlayerMoneyUpdate;
    /// Raised after every change of the stored money, just before OnPlayerMoneyUpdate, with the change
    /// asked for and the money then stored (for observers such as the QA session).
    static inline engine::EngineLocal<engine::Event<float, float>> OnPlayerMoneyStored;

    /// The stored money, 0 when absent; a stored value that is negative or not a finite number is a
    /// logged error and reads 0.
    static float PlayerMoney();
    /// Stores max(0, money + amount) (at most the largest float), then raises OnPlayerMoneyUpdate.
    /// An amount that is not a finite number is a logged error and changes nothing.
    static void AdjustPlayerMoney(float amount);
    static bool HasPlayerEnoughMoney(float amount);
};


} // namespace CV::Velk::Economy
