#pragma once
// The tags of the game's pools. Ring pools are tagged with the colour's name itself, and each
// colour's blast effect with "Blast " followed by that name.
#include <string>
#include <string_view>

struct PoolTags {
    static constexpr const char* HolderPlaced = "Holder Placed"; // ParticlePooler
    static constexpr const char* RingAdd = "Ring Add";           // ManualParticlePooler
    static constexpr const char* MoneyIcon = "MoneyIcon";        // ObjectPooler, made by AddToPool
    static constexpr const char* BlastPrefix = "Blast ";         // ParticlePooler, one per colour

    /// "Blast " + the colour's name.
    static std::string Blast(std::string_view colorName) { return BlastPrefix + std::string(colorName); }
};
