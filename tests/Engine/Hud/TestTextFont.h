#pragma once

#include "Engine/Hud/HUDTxtMgr.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZTextStyle.h"

#include <cstring>
#include <vector>

/// A font of one page, made in memory, and a style of it. Metrics are fractions of the reference
/// size, which is 100 by 100 units: a glyph of width 0.1 is 10 units wide.
struct TestTextFont {
    static constexpr float kRef = 100.0f;

    RZFont font{kRZNoCRC, false};
    RZTextStyle style{kRZNoCRC, false};

    TestTextFont()
    {
        font.mppChars.Allocate(1);
        font.mppChars[0].Allocate(RZFont::kCharsPerPage);
        font.mfBaseLineHeight = 0.1f;
        font.mfBaseSpaceSize = 0.05f;
        font.mfBaseCharHeight = 0.1f;
        style.mpRefFont = &font;
        style.mvTextScale = {1.0f, 1.0f};
        style.mvDefaultColor = {1.0f, 1.0f, 1.0f, 1.0f};
    }
    ~TestTextFont() { style.mpRefFont = nullptr; }

    RZFontChar& Add(char16_t c, float fWidth = 0.1f, float fHeight = 0.1f)
    {
        RZFontChar& glyph = font.mppChars[0][c];
        glyph = {};
        glyph.fWidth = fWidth;
        glyph.fHeight = fHeight;
        glyph.texCoordsBottomRight = {1.0f, 1.0f};
        glyph.uiFlags = RZFontChar::kFlag_Exists;
        return glyph;
    }

    /// A box at the origin, left and top aligned, with the font's spacing.
    [[nodiscard]] TextInfo Info(float fWidth, float fHeight = 100.0f) const
    {
        TextInfo info;
        info.Pos = {0.0f, 0.0f, fWidth, fHeight};
        info.pStyle = const_cast<RZTextStyle*>(&style);
        info.fRefWidth = info.fRefHeight = kRef;
        info.mergedTextAlignment = {kHUDHAlign_Left, kHUDVAlign_Top};
        info.fMergedSpaceSize = font.mfBaseSpaceSize;
        for (BUVector4& vColor : info.Colors)
            vColor = {1.0f, 1.0f, 1.0f, 1.0f};
        return info;
    }
};

/// A layout into a buffer of exactly the size that the visible count asks for, followed by a guard
/// that must stay untouched.
struct TestLayout {
    static constexpr u8 kGuard = 0xA5;
    static constexpr u32 kGuardSize = 64;

    std::vector<HUDRenderChar> records;
    float fHeight = 0.0f;
    float fWidth = 0.0f;
    bool bGuardIntact = true;
    bool bEndWord = false;

    TestLayout(const char16_t* pText, TextInfo info)
    {
        const u32 uiSize = HUDRenderBufferSize(HUDTxtMgr::GetStringNbCharsOut(pText));
        std::vector<u8> buffer(uiSize + kGuardSize, kGuard);
        u32 uiCount = 0;
        HUDTxtMgr::ComputeText(buffer.data(), pText, uiCount, &info, fHeight, fWidth);
        records.resize(uiCount);
        if (uiCount > 0)
            std::memcpy(records.data(), buffer.data(), uiCount * sizeof(HUDRenderChar));
        u32 uiEnd = 0;
        std::memcpy(&uiEnd, buffer.data() + uiCount * sizeof(HUDRenderChar), sizeof(uiEnd));
        bEndWord = uiEnd == HUDRenderChar::kEndWord;
        for (u32 i = uiSize; i < buffer.size(); ++i)
            bGuardIntact = bGuardIntact && buffer[i] == kGuard;
    }
};
