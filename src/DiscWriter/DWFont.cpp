/*
 * Turns descriptions of a font and of a text style into resources for their libraries. A font is
 * an info block and a character table, tied to its textures by the CRCs of their names. A style
 * holds drawing defaults and refers to one font, both by CRC in its data and as a reference of the
 * resource.
 */
#include "DiscWriter/DWFont.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"

namespace {

constexpr u16 kFontVersion = 6;
constexpr u16 kTextStyleVersion = 3;
constexpr u32 kRenderState_Blend = 0x1;
constexpr u32 kRenderState_AlphaTest = 0x2;

} // namespace

DWResource DWFont(const std::string& name, const DWFontDesc& desc)
{
    constexpr u32 kType = kCMChunkType_Font_Header;
    DWBytes info;
    info.U32(desc.chars.size()).U32(desc.textures.size());
    info.F32(desc.fCharSpacing).F32(desc.fSpaceSize).F32(desc.fLineHeight);
    info.F32(desc.fWobbleIntensity);
    // One or the other, so an alpha-tested font is not blended.
    info.U32(desc.bAlphaTest ? kRenderState_AlphaTest : kRenderState_Blend)
        .U32(desc.uiAlphaTestRef);
    // The order matters: a character's texture index counts into this list.
    for (const std::string& texture : desc.textures)
        info.U32(DWNameCRC(texture));

    DWBytes chars;
    for (const DWFontChar& character : desc.chars) {
        chars.U16(character.uiTextureIndex).U16(character.uiFlags);
        chars << character.texCoordsTopLeft << character.texCoordsBottomRight;
        chars.U32(character.uiCode).F32(character.fHeightOffset);
        chars.F32(character.fWidth).F32(character.fHeight).Array(character.fKerning);
    }

    // Both children have their parent's type and the same version, so only their order tells the
    // info from the characters.
    const DWChunk data(kType, {DWChunk(kType, info).Version(kFontVersion),
                               DWChunk(kType, chars).Version(kFontVersion)});
    return {kCMChunkType_Gen_FontLibrary, kCMResourceType_Font, name, {data}};
}

DWResource DWTextStyle(const std::string& name, const DWTextStyleDesc& desc)
{
    constexpr u32 kType = kCMChunkType_TextStyle_Header;
    DWBytes out;
    out.U32(desc.uiFlags).U32(DWNameCRC(desc.font));
    out.U32(desc.alignment.horizontal).U32(desc.alignment.vertical).U32(desc.uiDefaultColor);
    out << desc.vScale << desc.vShadowOffset;
    out.U32(desc.uiShadowColor);
    out.F32(desc.fFontCharSpacing).F32(desc.fFontSpaceSize).F32(desc.fFontMonospaceWidth);
    // The CRC in the data only names the font; the reference is what gets it acquired with the
    // style.
    return {.eLibrary = kCMChunkType_Gen_TextStyleLibrary,
            .uiType = kCMResourceType_TextStyle,
            .name = name,
            .data = {DWChunk(kType, {DWChunk(kType, out).Version(kTextStyleVersion)})},
            .references = {{kCMResourceType_Font, desc.font}}};
}
