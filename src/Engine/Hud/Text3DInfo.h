#pragma once

#include "API/APIPackageTypes.h"
#include "BaseUtils/Containers/BUDoubleList.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUVector4.h"

struct OctreeMaterialInfo;

/// The text that a material shows. Owned by the 3D object or environment that draws the material;
/// the graphics manager links every such text through the list node, so that a change of
/// language reaches it. Main thread.
struct Text3DInfo : BUDoubleListNode<Text3DInfo> {
    static constexpr u32 kAlternateColorCount = 4;
    static constexpr BUVector4 kvWhite = {1.0f, 1.0f, 1.0f, 1.0f};

    bool bInitialString = false; ///< The string is the plain text of `uiStringID`.
    StringHandle uiStringID = 0;
    BUHeapArray<char16_t> pString; ///< Ends with a zero, and never shrinks.
    u32 uiNbCharsOut = 0;          ///< The glyphs that it can make.
    BUVector4 AlternateColors[kAlternateColorCount] = {kvWhite, kvWhite, kvWhite, kvWhite};
    OctreeMaterialInfo* pOctreeMatInfo = nullptr; ///< Null unless an environment owns it.
    float fOffsetX = 0.0f; ///< Added to the material's, as fractions of its text rectangle.
    float fOffsetY = 0.0f;
    float fTextOpacity = 1.0f;
    u8 uiTagContext = 0;

    /// The capacity of `pString`, in units.
    [[nodiscard]] u32 GetStringLength() const { return pString.GetCount(); }
};
