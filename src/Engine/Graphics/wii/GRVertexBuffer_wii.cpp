/*
 * Tells the GPU which attributes a vertex has and where the array of each one starts. Arrays lie
 * in the interleaved buffer at offsets derived from the format, unless the setup names a separate
 * one.
 */
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"

#include "Engine/Graphics/wii/GRRenderStateMgr.h"

namespace {

GXAttrType GetAttrType(s32 iFormat)
{
    if (iFormat & kVtxFormat_Index16)
        return GX_INDEX16;
    return iFormat & kVtxFormat_Index8 ? GX_INDEX8 : GX_DIRECT;
}

u32 GetBufferStride(const GRVtxBufSetup& setup)
{
    if (setup.uiStride != kVtxStrideFromFormat)
        return setup.uiStride;
    return CalculateStride(setup.iVertexFormat) -
           (setup.pCustomUV ? GRGetTexSetSize(setup.iVertexFormat) : 0);
}

} // namespace

void SetupVertexBuffer(const GRVtxBufSetup& setup)
{
    const s32 iFormat = setup.iVertexFormat;
    gpRSMgrPtr->SetVtxDesc(iFormat, GetAttrType(iFormat));

    const u32 uiStride = GetBufferStride(setup);
    const auto setArray = [&](u32 uiAttribute, u32 uiOffset, const u8* pOwnArray = nullptr,
                              u32 uiOwnStride = 0) {
        // GX takes the stride as a u8, so it must not exceed 255.
        GXSetArray(GXAttr(uiAttribute), pOwnArray ? pOwnArray : setup.pBuffer + uiOffset,
                   static_cast<u8>(pOwnArray ? uiOwnStride : uiStride));
    };

    const GRVertexOffsets offsets(iFormat);
    setArray(GX_VA_POS, 0, setup.pPositions, setup.uiPosStride);
    if (iFormat & kVtxFormat_Normal)
        setArray(GX_VA_NRM, offsets.uiNormal, setup.pNormals, setup.uiNormStride);
    if (iFormat & kVtxFormat_Color)
        setArray(GX_VA_CLR0, offsets.uiColor);
    if (iFormat & kVtxFormat_Color1)
        setArray(GX_VA_CLR1, offsets.uiColor1);

    u32 uiOffset = offsets.uiTexSets;
    for (u32 uiSet = 0; uiSet < GRGetTexSetCount(iFormat); ++uiSet) {
        // A replaced set takes no room in the buffer: with three 8-byte sets from offset 24 and
        // set 1 replaced, set 0 is at 24 and set 2 at 32.
        const u8* pCustom = uiSet == setup.uiCustomUVIdx ? setup.pCustomUV : nullptr;
        setArray(GX_VA_TEX0 + uiSet, uiOffset, pCustom, setup.uiCustomUVStride);
        if (!pCustom)
            uiOffset += GRGetTexSetSize(iFormat);
    }
    // Vertices cached from the previous arrays could otherwise be reused.
    GXInvalidateVtxCache();
}
