#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUVector4.h"

struct OctreeMaterialInfo;

/// A text that is drawn on a material. Owned by the object or environment that draws it.
struct Text3DInfo : BUDoubleListNode<Text3DInfo> {
    static constexpr u32 kAlternateColorCount = 4;
    static constexpr BUVector4 kvWhite = {1.0f, 1.0f, 1.0f, 1.0f};

    bool bInitialString = false; ///< The string is the plain text of `uiStringID`.
    StringHandle uiStringID = 0;
    BUHeapArray<char16_t> pString; ///< Ends with a zero, and never shrinks.
    BUVector4 AlternateColors[kAlternateColorCount] = {kvWhite, kvWhite, kvWhite, kvWhite};
    OctreeMaterialInfo* pOctreeMatInfo = nullptr; ///< Null unless an environment owns it.
    float fTextOpacity = 1.0f;
};
