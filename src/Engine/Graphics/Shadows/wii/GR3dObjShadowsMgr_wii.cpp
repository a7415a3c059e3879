// Object shadows on the GPU: which textures to render, and how receivers lay a shadow on.

#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/Graphics/CMTextureHeaderWii.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

namespace {

constexpr float kfReceiverZBias = -0.0001f;

// Either casting flag is enough. The geometry pointer is tested before it is used, so an object
// without geometry is simply not drawn.
bool IsDrawable(GO3dObj& obj)
{
    RZGeometry* pGeometry = obj.GetGeometry(0);
    const u32 uiFlags = obj.GetShadowSourceParams().uiShadowFlags;
    return obj.CanRender(kGOFlag_Hidden) && !obj.IsGeomDirty(0) && pGeometry &&
           pGeometry->IsResLoadedQuick() &&
           (uiFlags & (k3dObjShadowFlag_Casts | k3dObjShadowFlag_CastsLightShadow));
}

std::span<GO3dObj* const> CastersOf(const GRCamera* pCam)
{
    // The cast is unchecked, so the cameras handed to GenerateRenderedShadows must be main
    // cameras.
    const auto& cam = static_cast<const GRMainCamera&>(*pCam);
    return {cam.mpp3dObjShadowCasters, cam.muiNum3dObjShadowCasters};
}

u32 ChooseTexLevel(const float (&pfDistances)[4], float fDistance)
{
    // The first distance that is not exceeded wins, so they must be in ascending order. With 10,
    // 20, 40 and 80, an object at 20 gets level 1, one at 21 level 2, and one at 100 level 4, the
    // smallest texture.
    for (u32 i = 0; i < 4; ++i) {
        if (fDistance <= pfDistances[i])
            return i;
    }
    return 4;
}

/// Rows of a 2x4 texture matrix from two columns of a row-vector matrix.
void LoadColumns(u32 uiId, const BUVector4& vU, const BUVector4& vV)
{
    const float rows[2][4] = {{vU.x, vU.y, vU.z, vU.w}, {vV.x, vV.y, vV.z, vV.w}};
    gpRSMgrPtr->LoadTexMtxImm(rows, uiId, GX_MTX2x4);
}

} // namespace

void GR3dObjShadowsMgrImp::GenerateRenderedShadows(std::span<GRCamera* const> cameras)
{
    const u32 uiFrame = gpEngineMgrPtr->muiFrameCount;
    // The work takes two passes, because TrimRenderedShadows needs the number of textures for each
    // level before the first one is drawn.
    u32 puiNeeded[kTexLevels] = {};
    for (const GRCamera* pCam : cameras) {
        for (GO3dObj* pObj : CastersOf(pCam)) {
            GR3dObjShadowCasterInfos& caster = pObj->GetObjShadow()->GetShadowCasterInfo();
            // A ratio of zero or less uses the drop-down texture alone, so nothing is rendered for
            // it. The frame test keeps a caster seen by two cameras from being counted twice.
            if (!IsDrawable(*pObj) || caster.mfRtoTRatio <= 0.0f ||
                caster.muiLastFrameRendered == uiFrame)
                continue;
            caster.muiLastFrameRendered = uiFrame;
            const u32 uiLevel =
                ChooseTexLevel(pObj->GetShadowSourceParams().f3dObjShadowTexLOD, pObj->GetDist());
            // The level is stored so that the second pass draws at the one counted here.
            caster.muiRenderTexLODToUse = static_cast<u8>(uiLevel);
            ++puiNeeded[uiLevel];
        }
    }
    TrimRenderedShadows(puiNeeded);

    for (const GRCamera* pCam : cameras) {
        for (GO3dObj* pObj : CastersOf(pCam)) {
            GR3dObjShadowCasterInfos& caster = pObj->GetObjShadow()->GetShadowCasterInfo();
            // The frame number set in the first pass marks the casters that were counted; those
            // skipped there are skipped here too.
            if (!IsDrawable(*pObj) || caster.muiLastFrameRendered != uiFrame)
                continue;
            // Once only, however many cameras see it.
            caster.muiLastFrameRendered = GRCachedProjShadowCasterInfosBC::kNeverFrame;
            const u32 uiBlur = pObj->GetShadowSourceParams().uiShadowFlags >> k3dObjShadowBlurShift;
            GO3dObj* const objects[] = {pObj};
            RenderObjsToTexture(caster, objects, GX_ORTHOGRAPHIC, true, uiBlur);
        }
    }
}

void GR3dObjShadowsMgrImp::ProjectInEnv(GO3dObj& obj, u32 uiCamSlot, const GRProjShadowCache& cache)
{
    // The cache may hold old or unset pointers when its count is zero, so they are not passed on.
    if (cache.muiL1NbTris == 0)
        return;
    Render(cache.mpL1IData, cache.mpL1VData, cache.muiL1NbTris, cache.muiL1NbV,
           obj.GetShadowSourceParams(), obj.GetObjShadow()->GetShadowCasterInfo(), uiCamSlot);
}

void GR3dObjShadowsMgrImp::Render(const u16* puiIndices, const GRProjShadowCacheL1Vtx* pVertices,
                                  u32 uiTriCount, u32 uiVertexCount,
                                  const GOShadowSourceParams& settings,
                                  const GR3dObjShadowCasterInfos& caster, u32 uiCamSlot)
{
    // A refused BeginReceiver holds no texture and has not changed the blending, so EndReceiver is
    // not called for it.
    if (!BeginReceiver(settings, caster, uiCamSlot))
        return;
    // Cached positions are already in world space, hence the identity.
    LoadReceiverMatrices(settings, caster, BUMatrix::Identity());
    DrawCache(puiIndices, pVertices, uiTriCount, uiVertexCount);
    EndReceiver();
}

void GR3dObjShadowsMgrImp::LoadReceiverMatrices(const GOShadowSourceParams& settings,
                                                const GR3dObjShadowCasterInfos& caster,
                                                const BUMatrix& world)
{
    const BUMatrix toProj = world * caster.mInvViewToProjMat;
    const BUVector4 vX = toProj.Column(0), vY = toProj.Column(1);
    // Maps -1 to 1 onto 0 to 1, with y turned over as texture rows run downwards: y = 1 gives 0
    // and y = -1 gives 1. Adding the half to w needs no division afterwards, because these shadows
    // are rendered with an orthographic projection.
    LoadColumns(GX_TEXMTX2, vX * 0.5f + BUVector4(0.0f, 0.0f, 0.0f, 0.5f),
                vY * -0.5f + BUVector4(0.0f, 0.0f, 0.0f, 0.5f));

    BUVector4 vDepth = toProj.Column(2);
    const float fFade = settings.f3dObjShadowEnvFadeDistance;
    const float fClip = settings.f3dObjShadowEnvClipDistance;
    // Turns depth into a coordinate that falls to 0 at depth 1. With a fade of 5 and a clip of 10,
    // k is -2: depth 0.5 gives 1, 0.75 gives 0.5, and 1 gives 0. Equal distances would divide by
    // zero, so they leave the depth as it is.
    if (fFade < fClip) {
        const float k = -1.0f / (1.0f - fFade / fClip);
        vDepth = vDepth * k;
        vDepth.w -= k;
    }
    LoadColumns(GX_TEXMTX1, vDepth, BUVector4(0.0f));
}

void GR3dObjShadowsMgrImp::BeginReceiverFrame()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetZBias(kfReceiverZBias);
    // Shadows are laid over surfaces that are already in the depth buffer, so depth is tested but
    // not written. EndReceiverFrame turns writing on again.
    state.SetZMode(true, GX_LEQUAL, false);
    // Map 2 stays bound for all receivers between the two frame calls; BeginReceiver uses only
    // maps 0, 1 and 3 for its own textures.
    state.SetTexture(&gpGraphicsMgrPtr->mGradientTexObj, GX_TEXMAP2, false);
    state.SetCullMode(GX_CULL_BACK);
    state.SetCurrentMtx(GX_PNMTX0);
    state.SetAlphaRef(0);
    state.SetNumIndStages(0);
}

bool GR3dObjShadowsMgrImp::BeginReceiver(const GOShadowSourceParams& settings,
                                         const GR3dObjShadowCasterInfos& caster, u32 uiCamSlot)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    const float fRatio = caster.mfRtoTRatio;
    const GXTexObj* pRendered = caster.mpRenderedShadowTexObj;
    // The slot is checked here because it indexes the opacities below.
    if ((fRatio > 0.0f && !pRendered) || uiCamSlot >= GRCachedProjShadowCasterInfosBC::kCamSlots)
        return false;

    GRTexture* pDropDown = nullptr;
    // The ratio weighs the rendered texture against the drop-down one. From 1 upwards the
    // drop-down has no part, and no resource is fetched.
    if (fRatio < 1.0f) {
        RZResource* pRez = gpResourceMgrPtr->GetRes(settings.ui3dObjShadowTextureID);
        mpRezTex = pRez ? pRez->As<RZTexture>() : nullptr;
        // A resource of another type leaves mpRezTex null, so it must be released through pRez or
        // its reference would be lost.
        if (!mpRezTex)
            RZSafeRelease(pRez);
        pDropDown = mpRezTex ? mpRezTex->GetTexture() : nullptr;
        if (!pDropDown) {
            // Nothing is held after a refusal.
            RZSafeRelease(mpRezTex);
            return false;
        }
    }

    // The opacity goes into the constant's alpha, and its black colour serves intensity textures
    // below.
    GXSetTevKColor(GX_KCOLOR0, {0, 0, 0, BUUnitToByte(caster.mfShadowOpacity[uiCamSlot])});
    u32 uiStage = 0, uiCoord = 0;
    // The two helpers number coordinates and stages as they are added, so the counters end as the
    // totals given to the hardware.
    const auto addCoord = [&](u32 uiMatrix) {
        const auto coord = GXTexCoordID(GX_TEXCOORD0 + uiCoord++);
        state.SetTexCoordGen(coord, GX_TG_MTX2x4, GX_TG_POS, uiMatrix);
        return coord;
    };
    const auto addStage = [&](GXTexCoordID coord, GXTexMapID map, const GXColorCombiner& color,
                              const GXAlphaCombiner& alpha, GXTevKColorSel kColor,
                              GXTevKAlphaSel kAlpha) {
        state.SetTevOrder(uiStage, coord, map, GX_COLOR_NULL);
        GXSetTevKColorSel(GXTevStageID(uiStage), kColor);
        GXSetTevKAlphaSel(GXTevStageID(uiStage), kAlpha);
        state.SetTevColorCalc(uiStage, color);
        state.SetTevAlphaCalc(uiStage, alpha);
        ++uiStage;
    };
    const GXAlphaCombiner texTimesK0 = {.b = GX_CA_TEXA, .c = GX_CA_KONST};

    if (pDropDown) {
        state.SetTexture(pDropDown, GX_TEXMAP0, 0, kTextureAdressing_Clamp);
        const GXTexCoordID coord = addCoord(GX_TEXMTX2);
        GXAlphaCombiner alpha = texTimesK0;
        alpha.out = GX_TEVREG0;
        // This format keeps colour and alpha in two textures, so it takes two stages: the first
        // reads the colour, the second passes it on and adds the alpha times the opacity.
        if (pDropDown->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A) {
            state.SetTexture(pDropDown, GX_TEXMAP1, 1, kTextureAdressing_Clamp);
            addStage(coord, GX_TEXMAP0, {.d = GX_CC_TEXC}, {}, GX_TEV_KCSEL_K0, GX_TEV_KASEL_K0_A);
            addStage(addCoord(GX_TEXMTX2), GX_TEXMAP1, {.d = GX_CC_CPREV, .out = GX_TEVREG0}, alpha,
                     GX_TEV_KCSEL_K0, GX_TEV_KASEL_K0_A);
        } else {
            // An intensity texture gives only the shape; its colour comes from the black constant.
            const bool bIntensity = pDropDown->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_I8;
            addStage(coord, GX_TEXMAP0,
                     {.d = bIntensity ? GX_CC_KONST : GX_CC_TEXC, .out = GX_TEVREG0}, alpha,
                     GX_TEV_KCSEL_K0, GX_TEV_KASEL_K0_A);
        }
    }
    if (fRatio > 0.0f) {
        state.SetTexture(pRendered, GX_TEXMAP3, false);
        GXAlphaCombiner alpha = texTimesK0;
        // The result goes to register 0 when it stands alone, or to register 1 when it is still to
        // be mixed with the drop-down in register 0.
        alpha.out = fRatio < 1.0f ? GX_TEVREG1 : GX_TEVREG0;
        addStage(addCoord(GX_TEXMTX2), GX_TEXMAP3, {.out = alpha.out}, alpha, GX_TEV_KCSEL_K0,
                 GX_TEV_KASEL_K0_A);
        if (fRatio < 1.0f) {
            GXSetTevKColor(GX_KCOLOR1, {0, 0, 0, BUUnitToByte(fRatio)});
            // A linear mix by the ratio: at 0.25, a drop-down alpha of 0.8 and a rendered one of
            // 0.4 give 0.7.
            addStage(GX_TEXCOORD_NULL, GX_TEXMAP_NULL,
                     {.a = GX_CC_C0, .b = GX_CC_C1, .c = GX_CC_KONST, .out = GX_TEVREG0},
                     {.a = GX_CA_A0, .b = GX_CA_A1, .c = GX_CA_KONST, .out = GX_TEVREG0},
                     GX_TEV_KCSEL_K1_A, GX_TEV_KASEL_K1_A);
        }
    }

    const bool bBloom = gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom;
    // Each path above leaves its result in register 0, so this last stage is the same for all. It
    // multiplies the alpha by the gradient, read at the depth coordinate from
    // LoadReceiverMatrices.
    addStage(addCoord(GX_TEXMTX1), GX_TEXMAP2,
             {.d = GX_CC_C0, .scale = bBloom ? GX_CS_DIVIDE_2 : GX_CS_SCALE_1},
             {.b = GX_CA_A0, .c = GX_CA_TEXA}, GX_TEV_KCSEL_K0, GX_TEV_KASEL_K0_A);
    state.SetNumTevStages(uiStage);
    state.SetNumTexGens(uiCoord);
    state.SetNumChans(0);
    state.mbCanUseFastCallDL = false;

    // A drop-down used alone adds its colour to the picture, as a light would, unless the flag
    // asks for a mix. With any rendered part, the picture is drawn towards the shadow's colour
    // instead.
    const bool bAdditive = fRatio <= 0.0f && !(settings.uiShadowFlags & k3dObjShadowFlag_BlendLerp);
    state.SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, bAdditive ? GX_BL_ONE : GX_BL_INVSRCALPHA,
                       GX_LO_NOOP);
    return true;
}

void GR3dObjShadowsMgrImp::EndReceiver()
{
    gpRSMgrPtr->SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    // Gives back the drop-down texture taken by BeginReceiver. With a ratio of 1 or more, none was
    // taken.
    RZSafeRelease(mpRezTex);
}

void GR3dObjShadowsMgrImp::EndReceiverFrame()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetZBias(0.0f);
    state.SetZMode(true, GX_LEQUAL, true);
    // Four is the most that BeginReceiver sets up: two for a drop-down with separate alpha, one
    // for the rendered texture and one for the gradient.
    for (u32 i = 0; i < 4; ++i) {
        state.SetTexCoordGen(GXTexCoordID(GX_TEXCOORD0 + i), GX_TG_MTX2x4,
                             GXTexGenSrc(GX_TG_TEX0 + i), GX_IDENTITY);
    }
    state.SetNumChans(1);
}
