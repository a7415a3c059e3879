#pragma once

#include "API/APITable.h"

/// Small helpers. Rand gives 0 to 32767, from the generator that the engine shares.
#define APIUtil_ENTRIES(ENTRY, UNAVAILABLE)                                                        \
    /* Sets that many bytes to the value; nothing for null. */                                     \
    ENTRY(MemSet, void(void* pDest, u8 uiValue, u32 uiSize))                                       \
    /* The next number from 0 to 32767 of the engine's shared generator. */                        \
    ENTRY(Rand, s32())

API_DECLARE_TABLE(APIUtil, 2);
