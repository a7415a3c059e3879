// Decals drawn on the environment: each group's marks gathered into display lists in the ring.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/FX/GRDecalsMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/OS/OSCache.h"

#include <cstring>

namespace {

// Has to agree with the order in which RenderDecalBatch pushes a vertex: position, colour, texture
// coordinates.
constexpr s32 kDecalVertexFormat = kVtxFormat_Position | kVtxFormat_Color | GRVtxFormatTexSets(1);
// Shifts the depth slightly, so that a mark does not fight with the surface it lies on.
constexpr float kfDecalZBias = -5.5e-5f;
constexpr u32 kListHeaderSize = 3; ///< The draw command and its vertex count.
constexpr u32 kWhite = 0xFFFFFF00;

/// Where the group's marks are gathered between two draws.
class Batch {
public:
    explicit Batch(u32 uiCapacity) : mVertices(uiCapacity) {}

    // Asks whether an empty batch could take the mark, while HasRoomFor asks about the room left
    // now. Add checks neither, so both questions come first.
    [[nodiscard]] bool Holds(u32 uiCount) const { return uiCount <= mVertices.GetCount(); }
    [[nodiscard]] bool HasRoomFor(u32 uiCount) const
    {
        return muiCount + uiCount <= mVertices.GetCount();
    }

    void Add(const GRDecal& decal, float fOpacity)
    {
        // The low byte is the alpha, so an opacity of 1 gives 0xFFFFFFFF. The opacity must already
        // lie between 0 and 1.
        const u32 uiColor = kWhite | BUFloatToInt<u8>(255.0f * fOpacity);
        for (u32 i = 0; i < decal.muiVertexCount; ++i) {
            mVertices[muiCount] = decal.mpVertex[i];
            mVertices[muiCount++].uiColor = uiColor;
        }
    }

    void Flush()
    {
        if (muiCount > 0)
            GRDecalsMgrImp::RenderDecalBatch(mVertices.data(), static_cast<u16>(muiCount));
        // Emptied even if the list could not be made; those marks are then missing from this
        // frame.
        muiCount = 0;
    }

private:
    MMAutoWorkBuffer<GRVertex> mVertices;
    u32 muiCount = 0;
};

/// As much of the work buffer as a batch may take. A mark that is too big for it is left out.
u32 GetBatchCapacity()
{
    // Keeps a full batch within a single allocation of the ring.
    constexpr u32 kLargestList =
        (GRDynBufferMgr::kMaxAllocSize - 4 - kListHeaderSize) / sizeof(GRVertex);
    const MMWorkBuffer& buffer = MMWorkBuffer::ForThisThread();
    const u32 uiFree =
        (buffer.GetSize() - BUMin(buffer.GetUsedSize(), buffer.GetSize())) / sizeof(GRVertex);
    // May come out as 0 when the work buffer is full; Holds then turns away every mark that has
    // vertices.
    return BUMin(BUMin(uiFree, GRDecalsMgrImp::kMaxBatchVertices), kLargestList);
}

void SetUpCombiner(const GRTexture& texture, bool bBloom)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Only the colour is halved for bloom. The alpha keeps its scale, so the marks fade alike in
    // both cases.
    const GXTevScale scale = bBloom ? GX_CS_DIVIDE_2 : GX_CS_SCALE_1;
    const bool bSeparateAlpha = texture.mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    if (!bSeparateAlpha) {
        state.SetNumTevStages(1);
        state.SetTevColorCalc(GX_TEVSTAGE0, {.b = GX_CC_TEXC, .c = GX_CC_RASC, .scale = scale});
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
        return;
    }
    // The alpha of such a texture is a picture of its own, in the second image.
    state.SetNumTevStages(2);
    state.SetTevColorCalc(GX_TEVSTAGE0, {.b = GX_CC_TEXC, .c = GX_CC_RASC});
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {});
    state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    // Passes the colour of the first stage on and scales it here, once; the alpha comes from the
    // second image.
    state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV, .scale = scale});
    state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
}

} // namespace

void GRDecalsMgrImp::RenderDecals(GRCamera* pCam)
{
    if (!mpFirstGroup)
        return;
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetWorldMatrix(BUMatrix::Identity(), false);
    // Marks are tested against the depth but do not write it, so overlapping ones blend instead of
    // hiding each other.
    state.SetZMode(true, GX_LEQUAL, false);
    state.SetZBias(kfDecalZBias);
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetVtxDesc(kDecalVertexFormat, GX_DIRECT);
    state.SetCullMode(GX_CULL_FRONT);

    // The vertex colour passes through unlit: white, with the mark's opacity.
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit | kLightApply_VertexColor | kLightApply_Textured;
    gpLightsMgr->ApplySelectedLights(lighting);

    for (Group* pGroup = mpFirstGroup; pGroup; pGroup = pGroup->pNext)
        RenderDecalGroup(pGroup, pCam);

    // The render state is shared, so the bias, the culling and the depth writes are put back for
    // what is drawn next.
    state.SetZBias(0.0f);
    state.SetCullMode(GX_CULL_BACK);
    state.SetZMode(true, GX_LEQUAL, true);
}

void GRDecalsMgrImp::RenderDecalGroup(Group* pGroup, GRCamera* pCam)
{
    GRTexture* pTexture = pGroup->pTexture->GetTexture();
    if (!pTexture)
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Clamp);
    if (pTexture->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A)
        state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Clamp);
    SetUpCombiner(*pTexture, gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom);
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA,
                       pGroup->bAdditive ? GX_BL_ONE : GX_BL_INVSRCALPHA, GX_LO_NOOP);

    // Sized anew for each group, as it depends on what the work buffer has free at this moment.
    Batch batch(GetBatchCapacity());
    const float fFovMultiplier = pCam->GetFoVDistanceMultiplier();
    for (const GRDecal& decal : std::span(pGroup->pDecals, pGroup->uiDecalCount)) {
        // A mark larger than the whole batch would not fit even after a flush, so it has to be
        // dropped here.
        if (!decal.mpVertex || !batch.Holds(decal.muiVertexCount))
            continue;
        // Measured to the edge of the mark's sphere and scaled by the field of view: a centre 12
        // away with radius 2 and a multiplier of 0.5 counts as 5. Within the sphere it is
        // negative.
        const float fDistance =
            ((pCam->GetRefPos() - decal.mSphere.mOrigin).Length() - decal.mSphere.mfRadius) *
            fFovMultiplier;
        if (fDistance > pGroup->fClipDistance)
            continue;
        float fOpacity = decal.mfOpacity;
        if (fDistance > pGroup->fFadeDistance) {
            // Falls in a straight line to 0 at the clip distance: fading from 20 to 30, a mark at
            // 25 keeps half. Here the distance lies above the one and not above the other, so the
            // divisor is positive.
            fOpacity *= (pGroup->fClipDistance - fDistance) /
                        (pGroup->fClipDistance - pGroup->fFadeDistance);
        }
        fOpacity = BUSaturate(fOpacity * pGroup->fOpacity);
        if (fOpacity == 0.0f)
            continue;
        // Flushing before the mark is added keeps the marks in their order and each one whole
        // within a batch.
        if (!batch.HasRoomFor(decal.muiVertexCount))
            batch.Flush();
        batch.Add(decal, fOpacity);
    }
    batch.Flush();
}

void GRDecalsMgrImp::RenderDecalBatch(const GRVertex* pVertices, u16 uiCount)
{
    u8* pList = nullptr;
    u32 uiListSize = 0;
    const u32 uiBytes = kListHeaderSize + u32{uiCount} * sizeof(GRVertex);
    // Commands are written at pCommands, while pList and uiListSize describe the list for the
    // flush and the call below.
    u8* pCommands = GRGraphicsMgrImp::CreateDisplayList(&pList, &uiListSize, uiBytes);
    if (!pCommands)
        return;

    // Sends off what is still waiting in the pipe, so that it does not end up in the list.
    GXFlush();
    gpGEWGP->Redirect(pCommands, uiBytes);
    // The primitive and the vertex format share one byte and the count takes two, which makes the
    // three bytes of kListHeaderSize.
    GEWriteGatherPipe::Push(u8(u8(GX_TRIANGLES) | u8(kGRVtxFmt_World)), uiCount);
    for (const GRVertex& vertex : std::span(pVertices, uiCount)) {
        GEWriteGatherPipe::Push(vertex.vPosition.x, vertex.vPosition.y, vertex.vPosition.z);
        GEWriteGatherPipe::Push(vertex.uiColor, vertex.vTexCoord.x, vertex.vTexCoord.y);
    }
    // Has to come before the call below, or the command that calls the list would be written into
    // memory as well.
    gpGEWGP->Restore();
    // The graphics processor reads main memory, not the processor's cache, so the list must be
    // written back before it is called.
    DCFlushRange(pList, uiListSize);
    gpRSMgrPtr->CallDisplayList(pList, uiListSize);
    gpDynBufMgr->Release(uiListSize);
}
