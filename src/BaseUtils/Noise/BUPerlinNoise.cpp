/*
 * Builds and frees the two noise tables, one of random gradients and one of shuffled indices.
 */
#include "BaseUtils/Noise/BUPerlinNoise.h"

#include "BaseUtils/Noise/BURand.h"

#include <utility>

namespace {

float ToFraction(s32 iRandom)
{
    return static_cast<float>(iRandom) / kiRandMax;
}

} // namespace

void BUPerlinNoise::Init()
{
    suiPermutations = new u32[kuiTableSize];
    sfGradients = new float[kuiTableSize];

    for (u32 i = 0; i < kuiTableSize; ++i) {
        suiPermutations[i] = i;
        sfGradients[i] = 2.0f * ToFraction(BURand()) - 1.0f;
    }
    for (u32 i = 0; i < kuiTableSize; ++i) {
        const auto uiOther = static_cast<u32>(ToFraction(BUSharedRand()) * (kuiTableSize - 1));
        // Swapping keeps each index in the table exactly once.
        std::swap(suiPermutations[i], suiPermutations[uiOther]);
    }
}

void BUPerlinNoise::Terminate()
{
    // Leaves null behind, so a second Terminate deletes nothing.
    delete[] std::exchange(suiPermutations, nullptr);
    delete[] std::exchange(sfGradients, nullptr);
}
