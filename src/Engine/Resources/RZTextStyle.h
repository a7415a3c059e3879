#pragma once

#include "API/HUDAlignment.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector2.h"
#include "BaseUtils/Math/BUVector4.h"
#include "Engine/Resources/RZResource.h"

class RZFont;

/// A font, and how text is set in it. Colours are red, green, blue and alpha, from 0 to 1.
class RZTextStyle final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_TextStyle;
    BU_POOLED(RZTextStyle, 16, 64, 16, kMemoryHeap_Main);

    /// Which of the style's spacings go before the font's.
    enum Flags_e : u32 { kFlag_OwnCharSpacing = 0x1, kFlag_OwnSpaceSize = 0x2 };

    RZTextStyle(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    [[nodiscard]] const BUVector2& GetTextScale() const { return mvTextScale; }
    [[nodiscard]] const BUVector4& GetDefaultColor() const { return mvDefaultColor; }
    [[nodiscard]] const HUDAlignment& GetAlignment() const { return mAlignment; }

    RZFont* mpRefFont = nullptr; ///< Holds a usage. Null if the font was not loaded before it.
    HUDAlignment mAlignment = {kHUDHAlign_Left, kHUDVAlign_Top};
    BUVector4 mvDefaultColor = {};
    BUVector4 mvShadowColor = {};
    BUVector2 mvShadowOffset = {};
    BUVector2 mvTextScale = {};
    u32 muiFlags = 0;
    float mfFontCharSpacing = 0.0f;
    float mfFontSpaceSize = 0.0f;
    float mfFontMonospaceCharWidth = 0.0f;
    float mfFontLineHeightScale = 1.0f;
};
