/*
 * Reads a bitmap font from two sub-payloads, a description and then its characters, and ties the
 * characters to their textures. The description must come first, as it gives the counts and the
 * line height that the characters need. Resolving turns the stored CRCs into texture pointers and
 * copies them into each character; unresolving clears both. Requests for the font's data are
 * passed on to the textures only once it is resolved.
 */
#include "Engine/Resources/RZFont.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

namespace {

// This version and the next are compared for equality: only 4 lacks the render state, and only 5
// has an extra float, which is skipped.
constexpr u16 kInfoVersion_NoRenderState = 4;
constexpr u16 kInfoVersion_WithCharWidth = 5;
constexpr u16 kCharVersion_WithFlags = 4;
constexpr u16 kCharVersion_WithKerning = 6;
constexpr u32 kRenderState_AlphaTest = 0x2;
constexpr u32 kMaxPages = 256;
// Keeps each valid texture index at 0xFFFF or below, so it fits the character's 16 bits.
constexpr u32 kMaxTextures = 0x10000;

/// Returns the character's code. A texture index of `uiNbTextures` or more fails the reader.
u32 DecodeChar(LDPayload& in, u32 uiNbTextures, RZFontChar& out)
{
    const bool bWithFlags = in.Version() >= kCharVersion_WithFlags;
    // Both layouts take four bytes: newer ones split them into an index and flags, older ones hold
    // just the index.
    const u32 uiTextureIndex = bWithFlags ? in.U16() : in.U32();
    in.Require(uiTextureIndex < uiNbTextures);
    out.uiTextureIndex = static_cast<u16>(uiTextureIndex);
    out.uiFlags = bWithFlags ? in.U16() : 0;
    out.texCoordsTopLeft = ReadVector2(in);
    out.texCoordsBottomRight = ReadVector2(in);
    const u32 uiCode = in.U32();
    out.fHeightOffset = in.F32();
    out.fWidth = in.F32();
    out.fHeight = in.F32();
    if (in.Version() >= kCharVersion_WithKerning) {
        out.fKerningTL = in.F32();
        out.fKerningBL = in.F32();
        out.fKerningTR = in.F32();
        out.fKerningBR = in.F32();
    }
    return uiCode;
}

} // namespace

bool RZFont::Load(LDChunk& chunk, BUStream& stream)
{
    if (!LoadInfo(chunk, stream) || !LoadChars(chunk, stream))
        return false;
    const RZFontChar* pZero = FindChar('0');
    // The line height also stands in when the zero has no height.
    mfBaseCharHeight = pZero && pZero->fHeight != 0.0f ? pZero->fHeight : mfBaseLineHeight;
    return true;
}

bool RZFont::LoadInfo(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    muiNbChars = in.U32();
    const u32 uiNbTextures = in.U32();
    mfBaseCharSpacing = in.F32();
    mfBaseSpaceSize = in.F32();
    mfBaseLineHeight = in.F32();
    mfWobbleIntensity = in.F32();
    if (in.Version() == kInfoVersion_WithCharWidth)
        in.Skip(sizeof(float));
    if (in.Version() != kInfoVersion_NoRenderState) {
        mbIsRenderStateAlphaTesting = in.U32() & kRenderState_AlphaTest;
        muiAlphaTestRef = in.U32();
    }
    // The count is checked against the payload before anything is allocated from it.
    if (uiNbTextures > kMaxTextures || !in.Expect(uiNbTextures, sizeof(u32)))
        return BUFail("the font's description is cut short");

    mpuiTexturesCRC.Allocate(uiNbTextures);
    mppTextures.Allocate(uiNbTextures);
    in.Array(mpuiTexturesCRC);
    return true;
}

// Builds the pages in a local table, then moves those up to the highest one used. Code 321 goes to
// page 1, index 65. If a code occurs twice, the later character wins.
bool RZFont::LoadChars(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    BUHeapArray<RZFontChar> pages[kMaxPages];
    u32 uiLastPage = 0;
    for (u32 i = 0; i < muiNbChars; ++i) {
        RZFontChar character = {};
        const u32 uiCode = DecodeChar(in, mppTextures.GetCount(), character);
        const u32 uiPage = GetCharPageIndex(uiCode);
        // Checked before the page number, since a code from a failed read means nothing.
        if (!in.Ok())
            return BUFail("character %u is cut short, or names no texture of the font", i);
        if (uiPage >= kMaxPages)
            return BUFail("character code %u is out of range", uiCode);

        if (pages[uiPage].IsEmpty()) {
            pages[uiPage].Allocate(kCharsPerPage);
            ++muiNbPages;
        }
        uiLastPage = BUMax(uiLastPage, uiPage);
        character.uiFlags |= RZFontChar::kFlag_Exists;
        // With a line height of 20, a stored offset of 15 becomes 5.
        character.fHeightOffset = mfBaseLineHeight - character.fHeightOffset;
        pages[uiPage][GetCharIndexInPage(uiCode)] = character;
    }

    mppChars.Allocate(uiLastPage + 1);
    for (u32 uiPage = 0; uiPage <= uiLastPage; ++uiPage)
        mppChars[uiPage] = std::move(pages[uiPage]);
    return in.Ok();
}

void RZFont::Unload()
{
    mpuiTexturesCRC.Destroy();
    mppTextures.Destroy();
    mppChars.Destroy();
    // LoadChars only counts up, so a later load relies on this reset.
    muiNbPages = 0;
}

void RZFont::ResolveCRC(u32 uiPackageId)
{
    RZResource::ResolveCRC(uiPackageId);
    for (u32 i = 0; i < mppTextures.GetCount(); ++i)
        mppTextures[i] = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(mpuiTexturesCRC[i]);
    UpdateCharTextures();
}

void RZFont::UnresolveCRC()
{
    RZResource::UnresolveCRC();
    for (RZTexture*& pTexture : mppTextures)
        RZSafeRelease(pTexture);
    // Spreads the nulls to the characters, so that none keeps a pointer to a released texture.
    UpdateCharTextures();
}

void RZFont::UpdateCharTextures()
{
    for (BUHeapArray<RZFontChar>& page : mppChars) {
        for (RZFontChar& character : page) {
            // Other slots were never filled from the file, so their texture index has no meaning.
            if (character.uiFlags & RZFontChar::kFlag_Exists)
                character.pTexture = mppTextures[character.uiTextureIndex];
        }
    }
}

void RZFont::RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority)
{
    // A font that is asked for before it knows its textures must not release them later.
    mbTexturesAcquired = HasResFlag(kRZFlag_Resolved);
    if (!mbTexturesAcquired)
        return;
    for (RZTexture* pTexture : mppTextures)
        gpResourceMgrPtr->AcquireDiscardableData(pTexture, ePriority, true);
}

void RZFont::RequestSpecificSubResourcesUnload()
{
    // Clears the mark while reading it, so a repeated unload does not release the textures twice.
    if (!std::exchange(mbTexturesAcquired, false))
        return;
    for (RZTexture* pTexture : mppTextures)
        gpResourceMgrPtr->ReleaseDiscardableData(pTexture, true);
}

bool RZFont::IsSpecificSubResourcesLoaded(bool bRecursive) const
{
    for (const RZTexture* pTexture : mppTextures) {
        // A missing texture is passed over and does not keep the font from counting as loaded.
        if (pTexture && !pTexture->IsResLoaded(bRecursive))
            return false;
    }
    return true;
}
