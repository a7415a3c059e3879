/*
 * Reads a text style in the fixed order of its fields and then looks up its font by CRC. The style
 * keeps the font's usage until it is unloaded.
 */
#include "Engine/Resources/RZTextStyle.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZFont.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr u16 kVersion_NoMonospace = 2;

BUVector4 ReadARGB(BUByteReader& in)
{
    const auto channel = [&in] { return static_cast<float>(in.U8()) / 255.0f; };
    // Alpha is stored first but goes last in the vector. Bytes 255, 0, 0, 0 give opaque black: 0,
    // 0, 0, 1.
    const float fAlpha = channel();
    return {channel(), channel(), channel(), fAlpha};
}

} // namespace

bool RZTextStyle::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    muiFlags = in.U32() & (kFlag_OwnCharSpacing | kFlag_OwnSpaceSize);
    const u32 uiRefFontCRC = in.U32();
    mAlignment.horizontal = in.Read<HUDHAligns_e>();
    mAlignment.vertical = in.Read<HUDVAligns_e>();
    mvDefaultColor = ReadARGB(in);
    mvTextScale = ReadVector2(in);
    mvShadowOffset = ReadVector2(in);
    mvShadowColor = ReadARGB(in);
    mfFontCharSpacing = in.F32();
    mfFontSpaceSize = in.F32();
    // Version 2 data lacks this field, so the width keeps the value it had.
    if (in.Version() != kVersion_NoMonospace)
        mfFontMonospaceCharWidth = in.F32();
    if (!in.Ok())
        return BUFail("the text style is cut short");

    mpRefFont = gpResourceMgrPtr->GetResourceByCRC<RZFont>(uiRefFontCRC);
    return true;
}

void RZTextStyle::Unload()
{
    RZSafeRelease(mpRefFont);
}
