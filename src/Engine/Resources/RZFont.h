#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector2.h"
#include "Engine/Resources/RZResource.h"

class RZTexture;

struct RZFontChar {
    static constexpr u16 kFlag_KeepsOwnColor = 0x1; ///< Drawn white, with the text's alpha.
    static constexpr u16 kFlag_Exists = 0x8000;

    RZTexture* pTexture; ///< Null until the font is resolved, and if the texture is missing.
    BUVector2 texCoordsTopLeft;
    BUVector2 texCoordsBottomRight;
    float fWidth;
    float fHeight;
    float fHeightOffset; ///< The line height less the file's offset.
    float fKerningTL;
    float fKerningBL;
    float fKerningTR;
    float fKerningBR;
    u16 uiTextureIndex;
    u16 uiFlags;
};

/// A bitmap font: its characters in pages of 256 codes, and the textures that hold their pictures.
/// Acquiring it loads the textures.
class RZFont final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Font;
    static constexpr u32 kCharsPerPage = 256;
    BU_POOLED(RZFont, 16, 8, 4, kMemoryHeap_Main);

    RZFont(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;
    void RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority) override;
    void RequestSpecificSubResourcesUnload() override;
    [[nodiscard]] bool IsSpecificSubResourcesLoaded(bool bRecursive) const override;
    void ResolveCRC(u32 uiPackageId) override;
    void UnresolveCRC() override;

    static constexpr u32 GetCharPageIndex(u32 uiCode) { return uiCode / kCharsPerPage; }
    static constexpr u32 GetCharIndexInPage(u32 uiCode) { return uiCode % kCharsPerPage; }

    [[nodiscard]] bool IsPageValid(u32 uiPage) const
    {
        return uiPage < mppChars.GetCount() && !mppChars[uiPage].IsEmpty();
    }
    [[nodiscard]] bool IsCharValid(u32 uiPage, u32 uiIndex) const
    {
        return IsPageValid(uiPage) && uiIndex < kCharsPerPage &&
               (mppChars[uiPage][uiIndex].uiFlags & RZFontChar::kFlag_Exists);
    }

    /// Null if the font lacks the character.
    [[nodiscard]] const RZFontChar* FindChar(u32 uiCode) const
    {
        const u32 uiPage = GetCharPageIndex(uiCode);
        const u32 uiIndex = GetCharIndexInPage(uiCode);
        return IsCharValid(uiPage, uiIndex) ? &mppChars[uiPage][uiIndex] : nullptr;
    }

    u32 muiCursorID = 0;
    BUHeapArray<BUHeapArray<RZFontChar>> mppChars; ///< Up to the last page used; others are empty.
    u32 muiNbPages = 0;                            ///< Those that are not empty.
    u32 muiNbChars = 0;
    float mfBaseCharSpacing = 0.0f;
    float mfBaseSpaceSize = 0.0f;
    float mfBaseLineHeight = 0.0f;
    float mfBaseCharHeight = 0.0f; ///< That of the digit zero, if there is one.
    float mfWobbleIntensity = 0.0f;
    BUHeapArray<u32> mpuiTexturesCRC;
    BUHeapArray<RZTexture*> mppTextures; ///< Once resolved, each is null or holds a usage.
    bool mbIsRenderStateAlphaTesting = false;
    u32 muiAlphaTestRef = 0;

private:
    [[nodiscard]] bool LoadInfo(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadChars(LDChunk& chunk, BUStream& stream);
    void UpdateCharTextures();

    bool mbTexturesAcquired = false;
};
