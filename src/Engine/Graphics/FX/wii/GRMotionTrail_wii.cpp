// How a trail is drawn: one strip through the frames of its newest run, in the GPU's ring.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/FX/wii/GRFXStrip.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRTransparencyList.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GEWriteGatherPipe.h"

#include <bit>

namespace {

constexpr s32 kTrailFormat =
    kVtxFormat_Position | kVtxFormat_Color | kVtxFormat_Index16 | GRVtxFormatTexSets(1);
// Compared with a squared distance, so it stands for a length of about 0.003.
constexpr float kfTinySqrLength = 0.00001f;

/// Fog goes off for an additive draw and comes back however the draw ends.
class FogOff {
public:
    // The camera is kept only if the fog was turned off; null tells the destructor that there is
    // nothing to bring back.
    FogOff(const GRCamera* pCam, bool bOff) : mpCam(bOff ? pCam : nullptr)
    {
        if (mpCam)
            gpGraphicsMgrPtr->SetFog(nullptr);
    }
    ~FogOff()
    {
        if (mpCam)
            gpGraphicsMgrPtr->SetFog(mpCam);
    }
    FogOff(const FogOff&) = delete;
    FogOff& operator=(const FogOff&) = delete;

private:
    const GRCamera* mpCam;
};

/// The frames of the newest run: from the newest, until a break or a dead frame.
u32 CountRun(const GRMotionTrailFrame* pNewest)
{
    // The newest frame counts without a test of its life, which Render makes first. With three
    // live frames and then a paused one the result is 3; a paused newest frame gives 1, too few
    // for a strip.
    u32 uiCount = 1;
    for (const GRMotionTrailFrame* p = pNewest; !(p->muiFlags & kMTFrameFlag_Paused); ++uiCount) {
        const GRMotionTrailFrame* pOlder = p->mpPrevious;
        if (!pOlder || (pOlder->muiFlags & kMTFrameFlag_Paused) || !pOlder->IsAlive())
            break;
        p = pOlder;
    }
    return uiCount;
}

// Numbers the stages as they are needed, from one up to three: the texture times the first colour,
// the second colour added, and the separate alpha image. The scale goes to the last stage that
// adds colour, so that the sum is scaled once and as a whole.
void SetUpCombiner(GRTexture* pTexture, bool bTwoColors, GXTevScale scale)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    u32 uiStage = 0;
    if (pTexture) {
        const bool bAlphaPlane = pTexture->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
        state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Repeat);
        state.SetNumTexGens(1);
        state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        const GXAlphaCombiner alpha = {.b = GX_CA_TEXA, .c = GX_CA_RASA};
        state.SetTevOrder(uiStage, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        state.SetTevColorCalc(
            uiStage,
            {.b = GX_CC_TEXC, .c = GX_CC_RASC, .scale = bTwoColors ? GX_CS_SCALE_1 : scale});
        // Only the last stage works out the alpha. The earlier ones get an empty combiner, since
        // no later stage reads their result.
        state.SetTevAlphaCalc(uiStage, bTwoColors || bAlphaPlane ? GXAlphaCombiner{} : alpha);
        if (bTwoColors) {
            ++uiStage;
            state.SetTevOrder(uiStage, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR1A1);
            state.SetTevColorCalc(
                uiStage, {.b = GX_CC_TEXC, .c = GX_CC_RASC, .d = GX_CC_CPREV, .scale = scale});
            state.SetTevAlphaCalc(uiStage, bAlphaPlane ? GXAlphaCombiner{} : alpha);
        }
        if (bAlphaPlane) {
            state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Repeat);
            ++uiStage;
            // Colour passes through this stage unchanged; it exists for the alpha of the second
            // image.
            state.SetTevOrder(uiStage, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
            state.SetTevColorCalc(uiStage, {.d = GX_CC_CPREV});
            state.SetTevAlphaCalc(uiStage, alpha);
        }
    } else {
        state.SetNumTexGens(0);
        state.SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        state.SetTevColorCalc(
            0, {.d = GX_CC_RASC, .scale = bTwoColors ? GX_CS_SCALE_1 : GX_CS_DIVIDE_2});
        state.SetTevAlphaCalc(0, {.d = GX_CA_RASA});
        if (bTwoColors) {
            uiStage = 1;
            state.SetTevOrder(1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
            state.SetTevColorCalc(1, {.a = GX_CC_RASC, .d = GX_CC_CPREV, .scale = GX_CS_DIVIDE_2});
            // The first stage's alpha is handed on, because this stage's result is the one that is
            // blended.
            state.SetTevAlphaCalc(1, {.d = GX_CA_APREV});
        }
    }
    // uiStage is the index of the last stage in use, hence the one more.
    state.SetNumTevStages(uiStage + 1);
}

} // namespace

// Queues the trail among the transparent objects. A copy draws the frames of another trail, so the
// frames are tested on the drawn one, while the depth comes from this object's own bounds.
void GRMotionTrail::PreRender(GRCamera* pCam, GRTransparencyList* pList, float fDistance)
{
    const GRMotionTrail& drawn = *GetDrawnTrail();
    const GRMotionTrailFrame* pNewest = drawn.GetNewestFrame();
    if (drawn.mSystem.muiVertexCount == 0 || !drawn.mpMTResource || !pNewest || !pNewest->IsAlive())
        return;
    const float fDepth = pCam->GetViewDepth(GetBoundingVolume().mOrigin);
    // The distance travels as its bit pattern in an integer field, so it loses no precision.
    pList->Add({eTransType_MotionTrails, this, fDepth, 1.0f, std::bit_cast<u32>(fDistance), 0});
}

void GRMotionTrail::BeginRender()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Trails are blended, so they test the depth but do not write it; otherwise one would hide
    // another that is drawn later behind it.
    state.SetZMode(true, GX_LEQUAL, false);
    state.SetCullMode(GX_CULL_NONE);
    state.SetAlphaRef(1);
}

// Must follow BeginRender's draws: it turns depth writes and back-face culling on again for the
// passes after it.
void GRMotionTrail::EndRender()
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetAlphaRef(0);
    state.SetCullMode(GX_CULL_BACK);
    state.SetZMode(true, GX_LEQUAL, true);
}

// Works in a fixed order: decide whether to draw, write indices, write vertices newest frame
// first, give the pipe back, and only then set lights and combiner and draw.
void GRMotionTrail::Render(GRCamera* pCam, float fDistance, bool bHeat)
{
    const GRMotionTrail& drawn = *GetDrawnTrail();
    const GRTrailSystem& system = drawn.mSystem;
    const RZMotionTrail* pRez = drawn.mpMTResource;
    if (system.muiVertexCount == 0 || !pRez)
        return;
    const RZMotionTrailData& data = pRez->mMTData;
    // The ordinary pass queues the trail for the heat pass. The heat pass comes here with bHeat
    // set and skips this, or it would queue the trail again. With a full list the trail just has
    // no heat.
    if (!bHeat) {
        auto& heatList = gpGraphicsMgrPtr->mpHeatMotionTrails;
        if ((data.muiFlags & kMTRezFlag_Heat) && !heatList.IsFull())
            heatList.Append(this);
        if (data.muiFlags & kMTRezFlag_HeatOnly)
            return;
    }
    const GRMotionTrailFrame* pNewest = system.mMTFrameBuffer.GetNewest();
    // A cull distance of zero or less means no limit.
    if (!pNewest || !pNewest->IsAlive() ||
        (data.mfCullDistance > 0.0f && fDistance > data.mfCullDistance))
        return;

    const float fOpacity = GetOpacity(pRez, pCam, fDistance);
    // It needs a name: a temporary would end with the statement and bring the fog back before the
    // draw. It also covers the early returns below.
    const FogOff fog(pCam, data.muiFlags & kMTRezFlag_Additive);
    gpRSMgrPtr->SetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA,
                             data.muiFlags & kMTRezFlag_Additive ? GX_BL_ONE : GX_BL_INVSRCALPHA,
                             GX_LO_NOOP);

    const bool bTwoColors = data.muiFlags & kMTRezFlag_TwoColors;
    const s32 iFormat = kTrailFormat | (bTwoColors ? s32{kVtxFormat_Color1} : 0);
    const u32 uiPoints = system.GetPointCount();
    const u32 uiPerFrame = system.GetVerticesPerFrame();
    const u32 uiFrames = CountRun(pNewest);
    if (uiFrames < 2)
        return;
    // This must equal the number of Index calls below, since the draw command is written with it
    // first. Three frames of two vertices give 4 + 4 + 2 = 10: two bands of four and one join of
    // two.
    const u32 uiIndices = (uiFrames - 2) * 4 + (uiFrames - 1) * (uiPerFrame - 1) * 2 + 2;
    GRFXStrip strip;
    if (!strip.Begin(uiIndices, GRGetIndexCount(iFormat),
                     uiFrames * uiPerFrame * CalculateStride(iFormat)))
        return;
    for (u32 s = 0; s + 1 < uiFrames; ++s) {
        // Each band zigzags between a frame and the next older one. Frame f owns the vertices from
        // f * uiPerFrame on, so with two per frame the first band is 0, 2, 1, 3.
        for (u32 j = 0; j < uiPerFrame; ++j) {
            strip.Index(static_cast<u16>(s * uiPerFrame + j));
            strip.Index(static_cast<u16>((s + 1) * uiPerFrame + j));
        }
        if (s + 2 < uiFrames) {
            // Repeats the band's last vertex and the next band's first, here 3 and 2. The
            // triangles across the join have two equal corners and cover nothing, so one strip can
            // hold all the bands.
            strip.Index(static_cast<u16>((s + 1) * uiPerFrame + uiPerFrame - 1));
            strip.Index(static_cast<u16>((s + 1) * uiPerFrame));
        }
    }
    strip.EndIndices();

    const bool bMoved = IsCopy();
    const BUMatrix& transform = mSystem.mTransformMat;
    // A copy shares the other trail's positions, so each is moved by this trail's own matrix while
    // it is written.
    const auto place = [&](const BUVector3& v) { return bMoved ? transform.TransformPoint(v) : v; };
    const BUVector3 vEye = pCam->mViewMatrix.Trans();
    const float fWidth = system.mLoadingInfo.fWidth;
    const float fLength = system.mfMotionTrailLength;
    const GRMotionTrailFrame* pFrame = pNewest;
    // The links need no test here, because CountRun has already followed this many frames.
    for (u32 f = 0; f < uiFrames; ++f, pFrame = pFrame->mpPrevious) {
        // The age runs from 0 to 1 as mfTime falls: with a duration of 2 and a time of 0.5 it is
        // 0.75. A duration of zero gives 0 and avoids the division.
        const float fAge =
            data.mfDuration > 0.0f ? BUMax(0.0f, 1.0f - pFrame->mfTime / data.mfDuration) : 0.0f;
        float fFactor;
        u32 uiSection;
        drawn.GetColorFactorAndSection(fAge, fFactor, uiSection);
        float fV = fAge;
        if (data.muiFlags & kMTRezFlag_UVByTime)
            fV = pFrame->mfVCoordinate;
        else if (data.muiFlags & kMTRezFlag_UVByLength)
            fV = fLength > 0.0f ? pFrame->mfDistance / fLength : 0.0f;

        const auto pushVertex = [&](const BUVector3& vPos, u32 uiEdge, float fU) {
            const BUVector4 vColor =
                data.mColors[uiEdge][uiSection] + data.mColorsDiff[uiEdge][uiSection] * fFactor;
            const BUVector4 vMain =
                Saturated(BUVector4{vColor.x, vColor.y, vColor.z, vColor.w * fOpacity});
            GEWriteGatherPipe::Push(vPos.x, vPos.y, vPos.z);
            // A vertex colour cannot exceed one, so the excess goes into the second colour: 1.4 is
            // sent as 1.0 and 0.4, and the combiner adds them. Both carry the same alpha.
            if (bTwoColors)
                GEWriteGatherPipe::Push(
                    Saturated(BUVector4{vColor.x - 1.0f, vColor.y - 1.0f, vColor.z - 1.0f, vMain.w})
                        .ToRGBA());
            GEWriteGatherPipe::Push(vMain.ToRGBA(), fU, fV);
        };

        const BUVector3* pPoints = system.GetPos(pFrame);
        // A single point per frame has no width of its own, so it is widened into two vertices,
        // across both the trail's direction and the line to the eye.
        if (uiPoints == 1) {
            const BUVector3 vP = place(pPoints[0]);
            BUVector3 vSide = kvZero;
            const GRMotionTrailFrame* pOlder = pFrame->mpPrevious;
            // Without a live older frame there is no direction; both vertices then fall on the
            // point and the ribbon ends in a tip. The same happens if the eye is on the point or
            // the frames nearly coincide.
            if (pOlder && pOlder->IsAlive()) {
                const BUVector3 vD = place(system.GetPos(pOlder)[0]) - vP;
                if (!(vP == vEye) && vD.SqrLength() > kfTinySqrLength)
                    vSide = NormalizedOr(Cross(vD, vP - vEye), kvZero) * fWidth;
            }
            pushVertex(vP + vSide * 0.5f, 0, 0.0f);
            pushVertex(vP - vSide * 0.5f, 0, 1.0f);
            continue;
        }
        // U runs from 0 to 1 across the frame by the share of squared lengths: segments of 1 and 2
        // give 0, 1/5 and 1. If all points coincide it stays 0.
        float fTotal = 0.0f;
        for (u32 b = 1; b < uiPoints; ++b)
            fTotal += SqrDistance(pPoints[b], pPoints[b - 1]);
        float fSum = 0.0f;
        for (u32 b = 0; b < uiPoints; ++b) {
            if (b > 0)
                fSum += SqrDistance(pPoints[b], pPoints[b - 1]);
            pushVertex(place(pPoints[b]), b, fTotal > 0.0f ? fSum / fTotal : 0.0f);
        }
    }

    // From here on, GX writes must reach the GPU again, not the strip's memory.
    strip.EndVertices();

    GRTexture* pTexture = pRez->mpTexture ? pRez->mpTexture->GetTexture() : nullptr;
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit | kLightApply_VertexColor |
                       (pTexture ? u32{kLightApply_Textured} : 0u) |
                       (bTwoColors ? u32{kLightApply_VertexColor1} : 0u);
    gpLightsMgr->ApplySelectedLights(lighting);
    SetUpCombiner(pTexture, bTwoColors,
                  gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom ? GX_CS_DIVIDE_2
                                                                    : GX_CS_SCALE_1);
    strip.Draw(iFormat);
}
