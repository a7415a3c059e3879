/*
 * Builds a strip in ring memory by redirecting the write gather pipe, so that ordinary GX writes
 * land there instead of going to the GPU. Begin fixes both sizes and writes the draw command;
 * indices and then vertices are pushed, and PadTo fills each part to its end, because Draw looks
 * for the vertex array exactly at muiListSize. The destructor undoes whatever is still open, so a
 * caller may return at any point.
 */
#include "Engine/Graphics/FX/wii/GRFXStrip.h"

#include "BaseUtils/BUMemory.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/wii/GEWriteGatherPipe.h"

namespace {

void PadTo(const u8* pAlloc, u32 uiOffset)
{
    while (gGXPipe.pNext < pAlloc + uiOffset && gGXPipe.pNext < gGXPipe.pEnd)
        GXWrite(u32{0});
}

} // namespace

GRFXStrip::~GRFXStrip()
{
    if (mbRedirected)
        gpGEWGP->Restore();
    if (mpAlloc)
        gpDynBufMgr->Release(muiTotalSize);
}

bool GRFXStrip::Begin(u32 uiIndexCount, u32 uiAttributes, u32 uiVertexBytes)
{
    muiAttributes = uiAttributes;
    // For 12 indices of 3 attributes the list takes 4 + 72 = 76 bytes, rounded up to 96.
    muiListSize = ListSize(uiIndexCount, uiAttributes);
    muiTotalSize = muiListSize + BUAlignUp(uiVertexBytes, 32u);
    if (uiIndexCount > 0xFFFF || muiTotalSize > GRDynBufferMgr::kMaxAllocSize)
        return false;
    mpAlloc = gpDynBufMgr->Allocate(muiTotalSize);
    if (!mpAlloc)
        return false;

    gpGEWGP->Redirect(mpAlloc, muiTotalSize);
    mbRedirected = true;
    GXWrite(u8{GX_NOP}, u8(u8(GX_TRIANGLESTRIP) | u8(kGRVtxFmt_World)),
            static_cast<u16>(uiIndexCount));
    return true;
}

void GRFXStrip::Index(u16 uiVertex)
{
    for (u32 i = 0; i < muiAttributes; ++i)
        GXWrite(uiVertex);
}

void GRFXStrip::EndIndices()
{
    PadTo(mpAlloc, muiListSize);
}

void GRFXStrip::EndVertices()
{
    PadTo(mpAlloc, muiTotalSize);
    gpGEWGP->Restore();
    mbRedirected = false;
}

void GRFXStrip::Draw(s32 iVertexFormat)
{
    if (mbRedirected)
        EndVertices();

    const GRVtxBufSetup setup{.iVertexFormat = iVertexFormat,
                              .pBuffer = mpAlloc + muiListSize,
                              .uiStride = kVtxStrideFromFormat,
                              .uiPosStride = kVtxStrideFromFormat,
                              .uiNormStride = kVtxStrideFromFormat,
                              .uiCustomUVStride = kVtxStrideFromFormat,
                              .uiCustomUVIdx = 0xFF};
    SetupVertexBuffer(setup);
    // The ring reuses addresses, so vertices cached from an earlier strip must be dropped.
    GXInvalidateVtxCache();
    gpRSMgrPtr->CallDisplayList(mpAlloc, muiListSize);
}
