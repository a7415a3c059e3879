#pragma once

#include "API/APITable.h"

/// How brightly the props of a city glow.
#define APICity_ENTRIES(ENTRY, UNAVAILABLE)                                                        \
    /* Keeps a glow factor for city props, 1 at first, that nothing on this console reads. */      \
    ENTRY(SetCityPropEmissiveFactor, void(float fFactor))                                          \
    /* That factor. */                                                                             \
    ENTRY(GetCityPropEmissiveFactor, float())

API_DECLARE_TABLE(APICity, 2);
