#pragma once

#include "Platform/Types.h"

/// The tables for gradient noise, which exist from the engine's start to its shutdown.
///
/// Nothing samples them yet, but building them draws from both random sequences, and so decides
/// which numbers the game sees first.
class BUPerlinNoise {
public:
    static constexpr u32 kuiTableSize = 256;

    static void Init();
    static void Terminate();

    static inline u32* suiPermutations = nullptr;
    static inline float* sfGradients = nullptr; ///< From -1 to 1.
};
