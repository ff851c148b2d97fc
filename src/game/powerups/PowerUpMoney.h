#pragma once
// The money a power-up button reads and spends. Spending goes through the money panel of the
// scene's interface when there is one (it stores first and animates the counter), else straight
// to the economy.
namespace Main::Scripts::UI::PowerUpUIs {

struct PowerUpMoney {
    static float PlayerMoney();
    /// Spends `price` with the panel's animation.
    static void Spend(float price);
};

} // namespace Main::Scripts::UI::PowerUpUIs
