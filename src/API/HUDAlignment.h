/*
 * Pairs a horizontal and a vertical alignment, both centred by default; the assertion keeps the
 * pair at eight bytes, four for each enumeration.
 */
#pragma once

#include "Platform/Types.h"

enum HUDHAligns_e : u32 {
    kHUDHAlign_Left,
    kHUDHAlign_Center,
    kHUDHAlign_Right,
    kHUDHAlign_Justify,
};

enum HUDVAligns_e : u32 {
    kHUDVAlign_Top,
    kHUDVAlign_Center,
    kHUDVAlign_Bottom,
    kHUDVAlign_BaseLineCenter,
    kHUDVAlign_BaseLineBottom,
};

struct HUDAlignment {
    HUDHAligns_e horizontal = kHUDHAlign_Center;
    HUDVAligns_e vertical = kHUDVAlign_Center;
};
static_assert(sizeof(HUDAlignment) == 8);
