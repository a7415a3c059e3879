#pragma once

#include "API/APITable.h"

/// How brightly the props of a city glow.
#define APICity_ENTRIES(ENTRY, UNAVAILABLE)                                                        \
    ENTRY(SetCityPropEmissiveFactor, void(float fFactor))                                          \
    ENTRY(GetCityPropEmissiveFactor, float())

API_DECLARE_TABLE(APICity, 2);
