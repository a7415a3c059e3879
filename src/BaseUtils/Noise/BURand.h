#pragma once

#include "Platform/Types.h"

/// The largest number that the generators give.
constexpr s32 kiRandMax = 32767;

/// The next number of the calling thread's own sequence. The thread must have its BUThreadData.
s32 BURand();

/// The next number of the sequence that all threads and the logic module share. It stands in for
/// the C library's `rand`, whose range differs from host to host.
s32 BUSharedRand();

/// Restarts the shared sequence. The seed is 1 until this is called.
void BUSeedSharedRand(u32 uiSeed);
