// What the graphics manager builds in the GPU's ring for others.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/wii/GELockedCache_wii.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/OS/OSCache.h"

namespace {

constexpr u32 kVerticesPerBatch = 32;

struct Reflector {
    BUVector3 vEye;
    // Null means the vertices are used as they stand; pPosInZone then has no effect either.
    const BUMatrix* pWorld;
    const BUVector3* pPosInZone;

    [[nodiscard]] BUVector3 Reflect(const u8* pVertex) const
    {
        BUVector3 vIncident = GRLoadPosition(pVertex) - vEye;
        BUVector3 vNormal = GRLoadNormal(pVertex + kVtxPositionSize);
        if (pWorld) {
            // Only the normal is turned: the eye is far away compared with the object's size.
            vIncident += pWorld->Trans();
            vNormal = NormalizedOr(pWorld->TransformVector(vNormal), kvZero);
        }

        // Only a surface that faces the eye mirrors: an incident vector (1, -1, 0) on a normal (0,
        // 1, 0) gives a facing of -1 and so (1, 1, 0), which is then normalised. One turned away
        // gives its normal instead.
        const float fFacing = Dot(vIncident, vNormal);
        const BUVector3 vReflected =
            fFacing < 0.0f ? NormalizedOr(vIncident - vNormal * (2.0f * fFacing), vNormal)
                           : vNormal;
        if (!pWorld || !pPosInZone)
            return vReflected;
        return NormalizedOr(vReflected + *pPosInZone, vReflected);
    }

    void PushBatch(const u8* pVertices, u32 uiCount, u32 uiStride) const
    {
        for (u32 i = 0; i < uiCount; ++i) {
            const BUVector3 v = Reflect(pVertices + i * uiStride);
            GEWriteGatherPipe::Push(GRQuantizeNormal(v.x), GRQuantizeNormal(v.y),
                                    GRQuantizeNormal(v.z), GRQuantizeNormal(1.0f));
        }
    }

    void PushAll(const u8* pSrc, u32 uiCount, u32 uiStride) const
    {
        const u32 uiBatchSize = kVerticesPerBatch * uiStride;
        const void* pBatch = SetupLockedCache(pSrc, uiBatchSize, size_t{uiCount} * uiStride);
        // Strictly greater, so that the last batch, of 1 to 32 vertices, is left for the call
        // after the loop: 70 vertices go as 32, 32 and 6, and 64 as 32 and 32.
        for (; uiCount > kVerticesPerBatch; uiCount -= kVerticesPerBatch) {
            PushBatch(static_cast<const u8*>(pBatch), kVerticesPerBatch, uiStride);
            pSrc += uiBatchSize;
            pBatch = SwapLockedCache(pSrc, false);
        }
        PushBatch(static_cast<const u8*>(pBatch), uiCount, uiStride);
        FinalizeLockedCache();
    }
};

} // namespace

// Reserves room for uiBytes of commands and returns where the caller writes them; the list itself
// starts four bytes earlier. Too large a request gives null pointers and a size of zero.
u8* GRGraphicsMgrImp::CreateDisplayList(u8** ppuiDispList, u32* puiDispListSize, u32 uiBytes)
{
    constexpr u32 kLeadingPadding = 4;
    *ppuiDispList = nullptr;
    *puiDispListSize = 0;
    if (uiBytes > GRDynBufferMgr::kMaxAllocSize - kLeadingPadding)
        return nullptr;

    *puiDispListSize = BUAlignUp(uiBytes + kLeadingPadding, kOSCacheLineSize);
    *ppuiDispList = gpDynBufMgr->Allocate(*puiDispListSize);

    // The ring still holds older data, which the GPU would take for commands.
    std::memset(*ppuiDispList, GX_NOP, kLeadingPadding);
    u8* pCommands = *ppuiDispList + kLeadingPadding;
    // Fills up the last cache line: 50 bytes of commands and 4 of padding take 64 with lines of
    // 32, which leaves 10 for the tail.
    std::memset(pCommands + uiBytes, GX_NOP, *puiDispListSize - kLeadingPadding - uiBytes);
    return pCommands;
}

u8* GRGraphicsMgrImp::CreateReflectionVectors(u32 uiVertexCount, const u8* puiSrc, u32 uiStride,
                                              const GRCamera* pCam, const BUMatrix* pMatWorld,
                                              const BUVector3* pPosInZone, u32& uiAllocatedSize)
{
    uiAllocatedSize = 0;
    // Compared by division, so a huge vertex count cannot overflow the product below.
    if (uiVertexCount == 0 || uiVertexCount > GRDynBufferMgr::kMaxAllocSize / kVtxNormalSize)
        return nullptr;

    uiAllocatedSize = BUAlignUp(uiVertexCount * kVtxNormalSize, kOSCacheLineSize);
    u8* pVectors = gpDynBufMgr->Allocate(uiAllocatedSize);
    const BUVector3 vEye = pCam ? pCam->mViewMatrix.Trans() : BUVector3(0.0f, 0.0f, -1.0f);

    // Until Restore, what is pushed to the pipe goes to this buffer and not to the GPU.
    gpGEWGP->Redirect(pVectors, uiAllocatedSize);
    Reflector{vEye, pMatWorld, pPosInZone}.PushAll(puiSrc, uiVertexCount, uiStride);
    // The pipe writes whole cache lines, so the rest must be filled for the last vectors to reach
    // memory. With vectors of 4 bytes, 10 of them take 40 of 64 bytes and 6 zeros follow.
    for (u32 i = uiVertexCount; i < uiAllocatedSize / kVtxNormalSize; ++i)
        GEWriteGatherPipe::Push(u32{0});
    gpGEWGP->Restore();
    return pVectors;
}
