// Shadow textures: casters drawn from their light into small intensity textures, blurred, and
// kept from frame to frame; and the drawing of cached triangles through the ring.

#include "BaseUtils/BUMemory.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Shadows/GRProjShadowsMgr.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSCache.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr u32 kShadowPass = 45;
constexpr u32 kBorder = 2; ///< Texels along each edge that stay clear.
/// The record lies after the texels, in the same block.
constexpr u32 kRecordBytes = BUAlignUp(u32{sizeof(GRRenderedShadowInfos)}, 32);
constexpr u32 kMinBlurredDim = 8;
constexpr u32 kBlurTaps = 7;
constexpr u8 kBlurWeight = 0x24; ///< Seven taps of 36/255 come to about 1.

/// A centre and a hexagon, in texels of the destination.
constexpr float kBlurOffsets[kBlurTaps][2] = {{0.0f, 0.0f},  {0.0f, -2.0f}, {1.7f, -1.0f},
                                              {1.7f, 1.0f},  {0.0f, 2.0f},  {-1.7f, 1.0f},
                                              {-1.7f, -1.0f}};

/// How far outside what the casters drew the first blur can give other than zero, in its own
/// texels: its taps reach two of them (four drawn texels) from the centre, filtering one drawn
/// texel more, and the rest is room for the GPU's rounding.
constexpr s32 kBlurredMargin = 4;
/// How far outside those the drawn texels that they read can lie, in drawn texels.
constexpr s32 kReadMargin = 6;

/// A rectangle of texels, from its first row and column to past its last.
struct TexelArea {
    s32 iLeft = 0, iTop = 0, iRight = 0, iBottom = 0;

    [[nodiscard]] bool IsEmpty() const { return iRight <= iLeft || iBottom <= iTop; }
    [[nodiscard]] GXBounds Bounds() const
    {
        return IsEmpty()
                   ? GXBounds{}
                   : GXBounds{u32(iLeft), u32(iTop), u32(iRight - iLeft), u32(iBottom - iTop)};
    }
};

/// Where the first blur of a texture of uiDim texels, drawn over `drawn`, can be other than zero,
/// and the drawn texels that the blur reads there. Outside the first, every tap reads zero.
struct BlurAreas {
    TexelArea blurred, read;

    BlurAreas(const GXBounds& drawn, u32 uiDim)
    {
        if (drawn.IsEmpty())
            return;
        const s32 iDim = s32(uiDim), iHalf = iDim / 2;
        const s32 iRight = s32(drawn.uiLeft + drawn.uiWidth);
        const s32 iBottom = s32(drawn.uiTop + drawn.uiHeight);
        blurred = {std::max(s32(drawn.uiLeft) / 2 - kBlurredMargin, 0),
                   std::max(s32(drawn.uiTop) / 2 - kBlurredMargin, 0),
                   std::min((iRight + 1) / 2 + kBlurredMargin, iHalf),
                   std::min((iBottom + 1) / 2 + kBlurredMargin, iHalf)};
        read = {std::max(2 * blurred.iLeft - kReadMargin, 0),
                std::max(2 * blurred.iTop - kReadMargin, 0),
                std::min(2 * blurred.iRight + kReadMargin, iDim),
                std::min(2 * blurred.iBottom + kReadMargin, iDim)};
    }
};

constexpr u32 GetTexBytes(u32 uiDim)
{
    return uiDim * uiDim / 2;
}

void InitShadowTexObj(GXTexObj& texObj, void* pTexels, u32 uiDim)
{
    const auto uiSide = static_cast<u16>(uiDim);
    GXInitTexObj(&texObj, pTexels, uiSide, uiSide, GX_TF_I4, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&texObj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
}

/// An engine projection in the form the GPU takes for a parallel one: depth from -1 to 0.
BUMatrix ParallelForGPU(const BUMatrix& proj)
{
    BUMatrix rows = proj.Transposed();
    rows.m[2][2] = -rows.m[2][2];
    rows.m[2][3] -= 1.0f;
    return rows.Transposed();
}

void DrawScreenQuad(float fSize, bool bTextured)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetVtxDesc(kVtxFormat_Position | (bTextured ? 1 << kVtxTexCountShift : 0), GX_DIRECT);
    state.Begin(GX_QUADS, kGRVtxFmt_World, 4);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
        GXWrite(x * fSize, y * fSize, 0.0f);
        if (bTextured)
            GXWrite(x, y);
    }
    state.End();
}

void SetFullScreen()
{
    const GRGraphicsMgr& graphics = *gpGraphicsMgrPtr;
    const u32 uiWidth = graphics.muiScreenWidth[kScreen_Main];
    const u32 uiHeight = graphics.muiScreenHeight[kScreen_Main];
    gpRSMgrPtr->SetViewport(0.0f, 0.0f, static_cast<float>(uiWidth), static_cast<float>(uiHeight),
                            0.0f, 1.0f);
    GXSetScissor(0, 0, uiWidth, uiHeight);
}

} // namespace

GRProjShadowsMgrImp::~GRProjShadowsMgrImp()
{
    const u32 puiNone[kTexLevels] = {};
    TrimRenderedShadows(puiNone);
}

void GRProjShadowsMgrImp::TrimRenderedShadows(const u32 (&puiNeeded)[kTexLevels])
{
    for (u32 uiLevel = 0; uiLevel < kTexLevels; ++uiLevel) {
        while (mpuiRenderedShadowsCount[uiLevel] > puiNeeded[uiLevel]) {
            GRRenderedShadowInfos* pRecord = mpRenderedShadowsList[uiLevel].PopFront();
            BUAssert(pRecord); // The count is that of the list.
            u8* pBlock = pRecord->mpuiTexData;
            pRecord->~GRRenderedShadowInfos();
            BUFree(pBlock);
            --mpuiRenderedShadowsCount[uiLevel];
        }
        mppCurRenderedShadow[uiLevel] = mpRenderedShadowsList[uiLevel].GetHead();
    }
}

GRRenderedShadowInfos& GRProjShadowsMgrImp::TakeRenderedShadow(u32 uiLevel)
{
    if (GRRenderedShadowInfos* pReused = mppCurRenderedShadow[uiLevel]) {
        mppCurRenderedShadow[uiLevel] = pReused->GetNext();
        return *pReused;
    }

    const u32 uiDim = GetRenderTexDim(uiLevel);
    const u32 uiTexBytes = GetTexBytes(uiDim);
    auto* pBlock = static_cast<u8*>(BUAlloc(uiTexBytes + kRecordBytes, 32, kMemoryHeap_Custom));
    auto* pRecord = ::new (pBlock + uiTexBytes) GRRenderedShadowInfos;
    pRecord->mpuiTexData = pBlock;
    pRecord->muiRenderTexDim = uiDim;
    InitShadowTexObj(pRecord->mRenderTexObj, pBlock, uiDim);
    DCFlushRange(pBlock, uiTexBytes);
    mpRenderedShadowsList[uiLevel].PushFront(pRecord);
    ++mpuiRenderedShadowsCount[uiLevel];
    return *pRecord;
}

void GRProjShadowsMgrImp::RenderObjsToTexture(GRProjShadowCasterInfos& caster,
                                              std::span<GO3dObj* const> objects,
                                              GXProjectionType eProjection, bool bWithGroups,
                                              u32 uiBlurLevel)
{
    const u32 uiLevel = BUMin<u32>(caster.muiRenderTexLODToUse, kTexLevels - 1);
    GRRenderedShadowInfos& record = TakeRenderedShadow(uiLevel);
    const DrawRequest request = {caster, objects, eProjection, bWithGroups, uiBlurLevel};

    // The commands are made in any case, and weighed in place of being carried out: a pose, a
    // material, a level of detail or a light changes them or what they read. When they are those
    // that drew the texture last, the GPU's state and its mirror stand as drawing would have left
    // them, and so does the texture. Otherwise both go back to where they were, to be drawn.
    std::optional<GXDigest> digest;
    if (mbKeepsUnchangedShadows) {
        const GRRenderStateMgr mirror = *gpRSMgrPtr;
        GXBeginCapture();
        DrawObjsToTexture(record, request, true);
        digest = GXEndCapture();
        if (digest && record.mbHasDigest && *digest == record.mDigest &&
            GXHoldsCopy(record.mpuiTexData)) {
            ++muiShadowsKept;
        } else {
            GXRestoreCapturedState();
            *gpRSMgrPtr = mirror;
            DrawObjsToTexture(record, request);
            ++muiShadowsDrawn;
        }
    } else {
        DrawObjsToTexture(record, request);
        ++muiShadowsDrawn;
    }
    record.mbHasDigest = digest.has_value();
    record.mDigest = digest.value_or(GXDigest{});

    caster.mpRenderedShadowTexObj = &record.mProjTexObj;
    caster.mpvRenderedShadowData = record.mpuiTexData;
}

void GRProjShadowsMgrImp::DrawObjsToTexture(GRRenderedShadowInfos& record,
                                            const DrawRequest& request, bool bWeighed) const
{
    const u32 uiDim = record.muiRenderTexDim;

    // Each pass halves the texture, so a strong blur of a small one stops before it leaves too
    // little inside the border to draw in.
    u32 uiBlur = request.uiBlurLevel;
    while (uiBlur > 0 && (uiDim >> uiBlur) < kMinBlurredDim)
        --uiBlur;
    const u32 uiProjDim = uiDim >> uiBlur;
    InitShadowTexObj(record.mProjTexObj, record.mpuiTexData, uiProjDim);
    record.muiProjTexDim = uiProjDim;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    const float fDim = static_cast<float>(uiDim);
    const GRProjShadowCasterInfos& caster = request.caster;
    const BUMatrix proj =
        request.eProjection == GX_ORTHOGRAPHIC ? ParallelForGPU(caster.mProjMat) : caster.mProjMat;
    const auto setUpCasters = [&] {
        state.SetViewport(0.0f, 0.0f, fDim, fDim, 0.0f, 1.0f);
        state.SetProjMatrix(&proj, request.eProjection);
        state.SetViewMatrix(caster.mInvViewMat);
        state.SetZMode(false, GX_ALWAYS, false);
        GXSetScissor(kBorder, kBorder, uiDim - 2 * kBorder, uiDim - 2 * kBorder);
    };

    // A blurred texture keeps only what its first blur makes of the casters, and that is zero
    // wherever its taps read no texel that they drew: so the clear and the copy before it need
    // cover only the texels that the blur reads where it can give more. Weighed, the draws reach
    // no pixel and measure nothing, and the whole texture's commands read all that these read.
    std::optional<BlurAreas> areas;
    if (uiBlur > 0 && mbBoundsShadowTextures && !bWeighed) {
        setUpCasters();
        GXBeginBounds(false);
        for (GO3dObj* pObj : request.objects)
            RenderObjToTexture(*pObj, request.bWithGroups);
        areas.emplace(GXEndBounds(), uiDim);
    }

    const TexelArea whole = {0, 0, s32(uiDim), s32(uiDim)};
    const TexelArea& cleared = areas ? areas->read : whole;
    const BURect area(float(cleared.iLeft), float(cleared.iTop),
                      float(cleared.iRight - cleared.iLeft), float(cleared.iBottom - cleared.iTop));
    gpGraphicsMgrPtr->ClearAllByFill({0, 0, 0, 0}, area);
    setUpCasters();
    for (GO3dObj* pObj : request.objects)
        RenderObjToTexture(*pObj, request.bWithGroups);

    // The copy's clear still covers the whole texture, so the frame buffer is left as before.
    const GXBounds copied = cleared.Bounds();
    CopyFramebuffer(0, 0, uiDim, uiDim, false, record.mpuiTexData, GX_CTF_R4, true, true,
                    areas ? &copied : nullptr);
    SetFullScreen();
    const GXBounds blurred = areas ? areas->blurred.Bounds() : GXBounds{};
    BlurObjInTexture(record, uiBlur, areas ? &blurred : nullptr);
    SetFullScreen();
    state.SetZMode(true, GX_LEQUAL, true);
}

void GRProjShadowsMgrImp::RenderObjToTexture(GO3dObj& obj, bool bWithGroups)
{
    obj.RenderShadow(obj.GetShadowSourceParams().ui3dObjShadowCasterLOD, kShadowPass);
    if (!bWithGroups)
        return;
    for (GO3dObj* pMember = obj.GetObjShadow()->GetShadowGroupNext(); pMember;) {
        pMember->RenderShadow(pMember->GetShadowSourceParams().ui3dObjShadowCasterLOD, kShadowPass);
        const GO3dObjShadow* pShadow = pMember->GetObjShadow();
        pMember = pShadow ? pShadow->GetShadowGroupNext() : nullptr;
    }
}

void GRProjShadowsMgrImp::BlurObjInTexture(GRRenderedShadowInfos& record, u32 uiBlurLevel,
                                           const GXBounds* pFirstBlurred)
{
    if (uiBlurLevel == 0)
        return;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit;
    state.SetViewMatrix(BUMatrix::Identity());
    gpLightsMgr->ApplySelectedLights(lighting);
    state.SetBlendMode(kBlendMode_None);
    state.SetCullMode(GX_CULL_NONE);
    GXSetTevKColor(GX_KCOLOR0, {kBlurWeight, kBlurWeight, kBlurWeight, 0});

    const auto setTaps = [&](u32 uiCount) {
        state.SetNumTexGens(uiCount);
        state.SetNumTevStages(BUMax(uiCount, 1u));
        for (u32 i = 0; i < uiCount; ++i) {
            const auto coord = GXTexCoordID(GX_TEXCOORD0 + i);
            state.SetTexCoordGen(coord, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0 + 3 * i);
            state.SetTevOrder(i, coord, GX_TEXMAP0, GX_COLOR_NULL);
            GXSetTevKColorSel(GXTevStageID(i), GX_TEV_KCSEL_K0);
            state.SetTevColorCalc(
                i, {.b = GX_CC_TEXC, .c = GX_CC_KONST, .d = i == 0 ? GX_CC_ZERO : GX_CC_CPREV});
            state.SetTevAlphaCalc(i, {});
        }
    };

    const u32 uiDim = record.muiRenderTexDim;
    GXTexObj source = record.mRenderTexObj;
    for (u32 uiPass = 0; uiPass < uiBlurLevel; ++uiPass) {
        const u32 uiDest = uiDim >> (uiPass + 1);
        const float fDest = static_cast<float>(uiDest);
        if (uiPass > 0)
            InitShadowTexObj(source, record.mpuiTexData, uiDim >> uiPass);
        state.SetTexture(&source, GX_TEXMAP0, true);
        for (u32 i = 0; i < kBlurTaps; ++i) {
            const float rows[2][4] = {{1.0f, 0.0f, 0.0f, kBlurOffsets[i][0] / fDest},
                                      {0.0f, 1.0f, 0.0f, kBlurOffsets[i][1] / fDest}};
            state.LoadTexMtxImm(rows, GX_TEXMTX0 + 3 * i, GX_MTX2x4);
        }

        state.SetViewport(0.0f, 0.0f, fDest, fDest, 0.0f, 1.0f);
        state.SetProjMatrix(nullptr);
        const u32 uiEven = uiDest & ~1u;
        GXSetScissor(0, 0, uiEven, uiEven);
        setTaps(0);
        state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        state.SetTevColorCalc(GX_TEVSTAGE0, {});
        DrawScreenQuad(fDest, false);

        // Outside what the first pass can blur, its taps would give the clear's zero again.
        TexelArea shaded = {s32(kBorder), s32(kBorder), s32(uiDest - kBorder),
                            s32(uiDest - kBorder)};
        if (uiPass == 0 && pFirstBlurred) {
            const GXBounds& blurred = *pFirstBlurred;
            shaded = {std::max(shaded.iLeft, s32(blurred.uiLeft)),
                      std::max(shaded.iTop, s32(blurred.uiTop)),
                      std::min(shaded.iRight, s32(blurred.uiLeft + blurred.uiWidth)),
                      std::min(shaded.iBottom, s32(blurred.uiTop + blurred.uiHeight))};
        }
        setTaps(kBlurTaps);
        if (!shaded.IsEmpty()) {
            const GXBounds scissor = shaded.Bounds();
            GXSetScissor(scissor.uiLeft, scissor.uiTop, scissor.uiWidth, scissor.uiHeight);
            DrawScreenQuad(fDest, true);
        }
        CopyFramebuffer(0, 0, uiDest, uiDest, false, record.mpuiTexData, GX_CTF_R4, false, false);
    }
    state.mbCanUseFastCallDL = false;
    state.SetCullMode(GX_CULL_BACK);
}

void GRProjShadowsMgrImp::DrawCache(const u16* puiIndices, const GRProjShadowCacheL1Vtx* pVertices,
                                    u32 uiTriCount, u32 uiVertexCount)
{
    constexpr u32 kListHead = 4;
    const u32 uiListBytes = BUAlignUp(kListHead + 6 * uiTriCount, kOSCacheLineSize);
    const u32 uiVertexBytes = BUAlignUp(12 * uiVertexCount, kOSCacheLineSize);
    if (uiTriCount == 0 || 3 * uiTriCount > 0xFFFF)
        return;

    // The ring refuses what it cannot hold; the shadow is then not drawn this frame.
    u8* pList = gpDynBufMgr->Allocate(uiListBytes + uiVertexBytes);
    if (!pList)
        return;
    u8* pPositions = pList + uiListBytes;
    DCInvalidateRange(pList, uiListBytes + uiVertexBytes);

    gpGEWGP->Redirect(pList, uiListBytes + uiVertexBytes);
    GEWriteGatherPipe::Push(u8{GX_NOP}, static_cast<u8>(u32{GX_TRIANGLES} | u32{kGRVtxFmt_World}),
                            static_cast<u16>(3 * uiTriCount));
    for (u32 i = 0; i < 3 * uiTriCount; ++i)
        GEWriteGatherPipe::Push(puiIndices[i]);
    for (u32 i = kListHead + 6 * uiTriCount; i < uiListBytes; ++i)
        GEWriteGatherPipe::Push(u8{GX_NOP});
    for (u32 i = 0; i < uiVertexCount; ++i)
        GEWriteGatherPipe::Push(pVertices[i].coord.x, pVertices[i].coord.y, pVertices[i].coord.z);
    for (u32 i = 12 * uiVertexCount; i < uiVertexBytes; ++i)
        GEWriteGatherPipe::Push(u8{0});
    gpGEWGP->Restore();
    DCInvalidateRange(pList, uiListBytes + uiVertexBytes);

    SetupVertexBuffer({.iVertexFormat = kVtxFormat_Position | kVtxFormat_Index16,
                       .pBuffer = pPositions,
                       .uiStride = 12});
    gpRSMgrPtr->CallDisplayList(pList, uiListBytes);
    gpDynBufMgr->Release(uiListBytes + uiVertexBytes);
}
