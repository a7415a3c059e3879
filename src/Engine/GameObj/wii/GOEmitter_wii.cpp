/*
 * Draws an emitter's particles as quads whose vertices go straight into the write-gather pipe.
 * BeginRender sets the state that a whole list of emitters shares, so it comes before their Render
 * calls, and EndRender afterwards puts depth writing and the alpha reference back. In between,
 * Render goes through an emitter's types: SetUpType chooses texture, combiner, blending and depth
 * test, then WriteQuads turns the particles into corners. The look of a particle is worked out
 * from its age while drawing, by LookAt for colour, size and angle and by FrameCorners for the
 * texture.
 */
#include "Engine/GameObj/wii/GOEmitter_wii.h"

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZParticleType.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GXPipe.h"

#include <cmath>

namespace {

// Coordinates are 16-bit fixed point, which keeps the vertices that the pipe carries small.
constexpr s32 kParticleVertexFormat =
    kVtxFormat_Position | kVtxFormat_Color | GRVtxFormatTexSets(1) | kVtxFormat_ShortUV;

/// A primitive's vertex count is 16 bits wide.
constexpr u32 kMaxQuadsPerPrimitive = 0xFFFF / 4;

/// A texture coordinate as the vertex carries it.
struct ShortUV {
    s16 s;
    s16 t;
};
constexpr s16 kShortUVOne = 1 << kVtxShortUVFractionBits;

// Clockwise from the top left, the order in which WriteQuads builds the corners.
constexpr ShortUV kWholeTexture[4] = {
    {0, 0}, {kShortUVOne, 0}, {kShortUVOne, kShortUVOne}, {0, kShortUVOne}};

s16 ToShort(float fCoordinate)
{
    return BUFloatToInt<s16>(std::round(fCoordinate * static_cast<float>(kShortUVOne)));
}

// Position takes 12 bytes, colour 4 and the two coordinates 2 each. WriteQuad's store offsets are
// written out by hand from this layout, so a change of format has to change them too.
constexpr size_t kVertexBytes = 20;
constexpr size_t kQuadBytes = 4 * kVertexBytes;
static_assert(CalculateStride(kParticleVertexFormat) == kVertexBytes);

/// Writes the four corners of a quad, with the pipe's room checked once for all of them.
void WriteQuad(const BUVector3 (&vCorners)[4], u32 uiColor, const ShortUV* pUVs)
{
    u8* pOut = gGXPipe.pNext;
    // With fewer than 80 bytes left, direct stores would run past pEnd, so the vertices go through
    // GXWrite instead.
    if (size_t(gGXPipe.pEnd - pOut) < kQuadBytes) [[unlikely]] {
        for (u32 k = 0; k < 4; ++k)
            GXWrite(vCorners[k].x, vCorners[k].y, vCorners[k].z, uiColor, pUVs[k].s, pUVs[k].t);
        return;
    }
    for (u32 k = 0; k < 4; ++k, pOut += kVertexBytes) {
        StoreBigEndian(pOut, vCorners[k].x);
        StoreBigEndian(pOut + 4, vCorners[k].y);
        StoreBigEndian(pOut + 8, vCorners[k].z);
        StoreBigEndian(pOut + 12, uiColor);
        StoreBigEndian(pOut + 16, pUVs[k].s);
        StoreBigEndian(pOut + 18, pUVs[k].t);
    }
    gGXPipe.pNext = pOut;
}

u8 ToByte(float fValue)
{
    // The clamp keeps the cast in range and the added half rounds to nearest: 0.5 gives 128, and
    // 1.0 gives 255.5, which is cut to 255.
    return static_cast<u8>(BUClamp(fValue, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// A vertex colour carries 0 to 1, so a type with brighter keys sends half of each and has the
/// combiner double it again: a key of 1.6 then brightens its texture instead of stopping at 1.
bool IsOverbright(const RZParticleType& type)
{
    return type.mPrecalc.uiFlags & GRParticlePrecalc::kFlag_Overbright;
}

// Red lands in the top byte and so comes first in the big-endian vertex. The colour scale leaves
// alpha alone: an overbright red of 1.6, scaled by 0.5, is sent as 0.8, or 204.
u32 ToRGBA(const BUVector4& vColor, float fColorScale, float fOpacity)
{
    return u32(ToByte(vColor.x * fColorScale)) << 24 | u32(ToByte(vColor.y * fColorScale)) << 16 |
           u32(ToByte(vColor.z * fColorScale)) << 8 | ToByte(vColor.w * fOpacity);
}

/// Lets through the vertices' colours, times the texture's if there is one.
void SetUpType(const RZParticleType& type, bool bNoDepthTest)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    GRTexture* pTexture = type.mpTexture ? type.mpTexture->GetTexture() : nullptr;
    // If SetTexture fails, the type is drawn as if it had no texture, in its plain vertex colours.
    const bool bTextured =
        pTexture && state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Clamp);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, bTextured ? GX_TEXMAP0 : GX_TEXMAP_NULL,
                      GX_COLOR0A0);
    // A camera with bloom draws its picture at half brightness and its composite doubles it
    // again, so the particles halve theirs too: else they come out twice as bright as their keys.
    const bool bBloom = gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom;
    // A key of 1.6 arrives here as 0.8. Without bloom it is doubled back to 1.6; with bloom it
    // stays 0.8, since the composite does the doubling. An ordinary 0.6 becomes 0.3 under bloom
    // and ends at 0.6 again.
    const GXTevScale scale = IsOverbright(type) ? (bBloom ? GX_CS_SCALE_1 : GX_CS_SCALE_2)
                             : bBloom           ? GX_CS_DIVIDE_2
                                                : GX_CS_SCALE_1;
    if (bTextured) {
        state.SetTevColorCalc(GX_TEVSTAGE0, {.b = GX_CC_TEXC, .c = GX_CC_RASC, .scale = scale});
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_RASA});
    } else {
        state.SetTevColorCalc(GX_TEVSTAGE0, {.d = GX_CC_RASC, .scale = scale});
        state.SetTevAlphaCalc(GX_TEVSTAGE0, {.d = GX_CA_RASA});
    }

    const u32 uiFlags = type.GetPartFlags();
    // Additive wins if a type has both flags.
    state.SetBlendMode(uiFlags & kParticleFlag_Additive      ? kBlendMode_Additive
                       : uiFlags & kParticleFlag_Subtractive ? kBlendMode_Subtractive
                                                             : kBlendMode_Alpha);
    state.SetAlphaRef(type.muiAlphaTestRef);
    // Depth is tested but not written, so that particles do not cut holes in those drawn after
    // them.
    state.SetZMode(!bNoDepthTest, GX_LEQUAL, false);
}

/// The corners of the animation frame that a particle shows, or of the whole texture.
const ShortUV* FrameCorners(const RZParticleType& type, const GOParticle& particle, float fLife,
                            ShortUV (&out)[4])
{
    const GOParticleType& data = type.mParticleTypeData;
    const u32 uiCount = type.mpAnimFrames.size();
    if (uiCount == 0)
        return kWholeTexture;
    // With a frame rate, the age picks the frame: 2 seconds at 10 a second is frame 20, which in a
    // set of 8 wraps to 4. Without one, the cycles are spread over the whole life: 2 cycles of 8
    // frames at 0.75 of it give 12, again frame 4.
    const float fFrame = data.mfAnimFramePerSecond > 0.0f
                             ? particle.fAge * data.mfAnimFramePerSecond
                             : fLife * data.mfAnimCycleCount * static_cast<float>(uiCount);
    const BUVector2* pCorners =
        type.mpAnimFrames[BUFloatToInt<u32>(fFrame) % uiCount].vTextureCoord;
    for (u32 k = 0; k < 4; ++k)
        out[k] = {ToShort(pCorners[k].x), ToShort(pCorners[k].y)};
    return out;
}

/// 1 when the particle's plane faces the viewer, fading out as it turns edge on.
float AngleFade(const GOParticleType& data, const BUVector3& vRight, const BUVector3& vUp,
                const BUVector3& vView)
{
    const float fStart = data.mf3dParticleAngleStartFade;
    const float fFaded = data.mf3dParticleAngleCompletelyFaded;
    // The limits are cosines, and fading is off unless the start is the larger. With a start of
    // 0.5 and an end of 0.1, a cosine of 0.3 gives an opacity factor of 0.5.
    if (!(fStart > fFaded))
        return 1.0f;
    // The absolute value treats both faces alike, as the quads are drawn without culling.
    const float fCos = BUAbs(Dot(NormalizedOr(Cross(vRight, vUp), kvAxisZ), vView));
    return BUClamp((fCos - fFaded) / (fStart - fFaded), 0.0f, 1.0f);
}

} // namespace

void GOEmitterImp::BeginRender(GRCamera* pCam)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Particles are written in world space.
    if (pCam)
        state.SetViewMatrix(pCam->mViewMatrix.InvertedAffine());
    else
        state.SetCurrentMtx(GX_PNMTX0);
    state.SetVtxDesc(kParticleVertexFormat, GX_DIRECT);
    state.SetNumChans(1);
    // With lighting off, the channel passes on its material colour, here the vertex's own.
    state.SetChanCtrl(GX_COLOR0A0, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetNumTevStages(1);
    state.SetCullMode(GX_CULL_NONE);
}

void GOEmitterImp::EndRender(GRCamera*)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetAlphaRef(0);
}

GOParticleLook GOEmitterImp::LookAt(const RZParticleType& type, float fLife)
{
    const GRParticlePrecalc& curves = type.mPrecalc;
    float fKeyTime = 0.0f;
    u32 uiKey = 0;
    // fTimes[k] is where key k's stretch ends and key k + 1 takes over. With times starting 0.25
    // and 0.5, a life of 0.3 stops at key 1 with fKeyTime 0.25, so its slopes are applied for
    // 0.05.
    while (uiKey < kParticleKeyCount - 1 && fLife > curves.fTimes[uiKey])
        fKeyTime = curves.fTimes[uiKey++];
    // The last key has no stretch to blend over, so its look is held to the end of life.
    if (uiKey == kParticleKeyCount - 1)
        return {curves.vColor[uiKey], curves.vScale[uiKey], curves.fRotation[uiKey]};
    const float fSince = fLife - fKeyTime;
    return {curves.vColor[uiKey] + curves.vColorSlope[uiKey] * fSince,
            curves.vScale[uiKey] + curves.vScaleSlope[uiKey] * fSince,
            curves.fRotation[uiKey] + curves.fRotationSlope[uiKey] * fSince};
}

void GOEmitterImp::Render(GRCamera* pCam, float fDistance, bool /*bRenderHeat*/)
{
    const BUVector3 vRight = pCam ? NormalizedOr(pCam->mViewMatrix.Right(), kvAxisX) : kvAxisX;
    const BUVector3 vUp = pCam ? NormalizedOr(pCam->mViewMatrix.Up(), kvAxisY) : kvAxisY;
    const BUVector3 vView = pCam ? NormalizedOr(pCam->mViewMatrix.At(), kvAxisZ) : kvAxisZ;
    const BUMatrix offset = GetInstanceOffset();
    for (u32 i = 0; i < muiNbTypes; ++i) {
        const GOEmitterData* pData = mppEmissionData[i];
        if (!pData || !pData->pType || pData->uiNbParts == 0)
            continue;
        const float fOpacity = pData->fOpacity * DistanceOpacity(pData->params, fDistance);
        if (fOpacity <= 0.0f)
            continue;
        // State is set before WriteQuads opens a primitive, because it cannot change between Begin
        // and End.
        SetUpType(*pData->pType, muiEmitterFlags & kEmitterFlag_NoDepthTest);
        WriteQuads(*pData, IsInstance() ? &offset : nullptr, vRight, vUp, vView, fOpacity);
    }
}

void GOEmitterImp::WriteQuads(const GOEmitterData& data, const BUMatrix* pOffset,
                              const BUVector3& vCamRight, const BUVector3& vCamUp,
                              const BUVector3& vView, float fOpacity) const
{
    const RZParticleType& type = *data.pType;
    const GOParticleType& typeData = type.mParticleTypeData;
    const bool bOriented = type.GetPartFlags() & kParticleFlag_Oriented;
    const BUVector3& vPlaneRight = bOriented ? typeData.mOrientRight : vCamRight;
    const BUVector3& vPlaneUp = bOriented ? typeData.mOrientUp : vCamUp;
    // The plane and the view axis are shared by the whole type, so one fade serves all its
    // particles.
    if (bOriented)
        fOpacity *= AngleFade(typeData, vPlaneRight, vPlaneUp, vView);
    // Corners lie half a side from the centre: a size of 2 with both scales at 1 reaches 1 each
    // way.
    const float fScale = 0.5f * data.params.fScale;
    const float fColorScale = IsOverbright(type) ? 0.5f : 1.0f;

    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Larger counts are split: 40000 particles go out as 16383, 16383 and 7234 quads.
    for (u32 uiFirst = 0; uiFirst < data.uiNbParts; uiFirst += kMaxQuadsPerPrimitive) {
        const u32 uiCount = BUMin(data.uiNbParts - uiFirst, kMaxQuadsPerPrimitive);
        // The GPU takes exactly the announced number of vertices. The loop below must therefore
        // write one quad for each particle; skipping one here would make later commands be read as
        // vertices.
        state.Begin(GX_QUADS, kGRVtxFmt_WorldShortUV, uiCount * 4);
        for (const GOParticle& particle : std::span(data.particles.data() + uiFirst, uiCount)) {
            const float fLife = particle.fAge / particle.fLife;
            const GOParticleLook look = LookAt(type, fLife);
            const float fAngle = look.fAngle + particle.fSpin;
            const float fCos = fAngle == 0.0f ? 1.0f : std::cos(fAngle);
            const float fSin = fAngle == 0.0f ? 0.0f : std::sin(fAngle);
            const float fHalfWidth = look.vSize.x * particle.fScale * fScale;
            const float fHalfHeight = look.vSize.y * particle.fScale * fScale;
            // Turns the two axes together before the half sizes are applied, so the quad keeps its
            // shape. At a quarter turn, right becomes the plane's up, and up becomes its left.
            const BUVector3 vRight = (vPlaneRight * fCos + vPlaneUp * fSin) * fHalfWidth;
            const BUVector3 vUp = (vPlaneUp * fCos - vPlaneRight * fSin) * fHalfHeight;
            const BUVector3 vCentre =
                pOffset ? pOffset->TransformPoint(particle.vPos) : particle.vPos;
            const u32 uiColor = ToRGBA(look.vColor, fColorScale, fOpacity);
            ShortUV uvs[4];
            const ShortUV* pCorners = FrameCorners(type, particle, fLife, uvs);

            const BUVector3 vCorners[4] = {vCentre - vRight + vUp, vCentre + vRight + vUp,
                                           vCentre + vRight - vUp, vCentre - vRight - vUp};
            WriteQuad(vCorners, uiColor, pCorners);
        }
        state.End();
    }
}
