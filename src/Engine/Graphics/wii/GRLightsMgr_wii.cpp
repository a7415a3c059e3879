/*
 * Turns the lights around a draw into settings for the GPU's two colour channels. SortLights
 * scores the camera's lights against a sphere and keeps the strongest in a small table, with the
 * ambient lights and a brightness scale beside it. ApplySelectedLights reads that selection and
 * shares out the channels between vertex colours and lighting. Channel state goes through
 * gpRSMgrPtr, whose view matrix must be set by then, because the lights are loaded in view space.
 */
#include "Engine/Graphics/wii/GRLightsMgr_wii.h"

#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include <bit>

namespace {

constexpr u32 kWhite = 0xFFFFFFFF;
constexpr u32 kMaxCellShadingLights = 3;
constexpr float kfMaxIntensity = 4.0f;
constexpr float kfFarAway = 1e18f; ///< The GPU knows no directional lights, only distant ones.

/// From components of 0 to 1 to 0xRRGGBBAA.
u32 PackColor(const BUVector4& vColor)
{
    const auto byte = [](float fValue) { return u32(BUUnitToByte(fValue)); };
    return byte(vColor.x) << 24 | byte(vColor.y) << 16 | byte(vColor.z) << 8 | byte(vColor.w);
}

void SetUnlit(u32 uiChannel, GXColorSrc source, GXDiffuseFn diffuse, GXAttnFn attenuation)
{
    gpRSMgrPtr->SetChanCtrl(uiChannel, false, GX_SRC_REG, source, GX_LIGHT_NULL, diffuse,
                            attenuation);
}

void ActivateVtxColChanFromVtx(u32 uiChannel)
{
    SetUnlit(GX_COLOR0A0 + uiChannel, GX_SRC_VTX, GX_DF_CLAMP, GX_AF_NONE);
}

void ActivateVtxColChanFromConst(u32 uiChannel, u32 uiColor)
{
    gpRSMgrPtr->SetChanMatColor(GX_COLOR0A0 + uiChannel, uiColor);
    SetUnlit(GX_COLOR0A0 + uiChannel, GX_SRC_REG, GX_DF_CLAMP, GX_AF_NONE);
}

void DeactivateColChan(u32 uiChannel)
{
    gpRSMgrPtr->SetChanMatColor(GX_COLOR0A0 + uiChannel, kWhite);
    SetUnlit(GX_COLOR0A0 + uiChannel, GX_SRC_REG, GX_DF_NONE, GX_AF_NONE);
}

void ProcessVtxColor(const GRLightApplicationRunTimeParams& params, u32 uiChannel)
{
    if (params.uiFlags & kLightApply_ConstantColor)
        ActivateVtxColChanFromConst(uiChannel, params.uiDiffConst);
    else
        ActivateVtxColChanFromVtx(uiChannel);
}

/// Returns how many channels they took.
u32 ProcessVtxColors(const GRLightApplicationRunTimeParams& params)
{
    // Multiplying by constant white changes nothing, so such a draw needs no channel for its
    // colour.
    const bool bPlainWhite =
        (params.uiFlags & kLightApply_ConstantColor) && params.uiDiffConst == kWhite;
    if (!(params.uiFlags & kLightApply_VertexColor) || bPlainWhite)
        return 0;
    ProcessVtxColor(params, 0);
    // A lit draw stops at one colour, because the second channel has to stay free for
    // ApplySelectedLights to put the light in.
    if (!(params.uiFlags & kLightApply_VertexColor1) || !(params.uiFlags & kLightApply_Unlit))
        return 1;
    ProcessVtxColor(params, 1);
    return 2;
}

/// Switches off what the colours left of an unlit draw's channels, and returns how many it needs.
u32 FinishUnlitChannels(u32 uiFlags, u32 uiColored)
{
    if (uiColored == 0) {
        DeactivateColChan(0);
        // The GPU cannot draw with neither a channel nor a texture coordinate.
        if (!(uiFlags & kLightApply_Textured))
            return 1;
    }
    if (uiColored < 2)
        DeactivateColChan(1);
    return uiColored;
}

void SetPosition(GXLightObj& gpuLight, const BUVector3& vWorldPos)
{
    const BUVector3 vPos = gpRSMgrPtr->mViewMat.TransformPoint(vWorldPos);
    // What is not finite is replaced by the origin of view space, so no NaN or infinity reaches
    // the GPU.
    if (IsFinite(vPos))
        GXInitLightPos(&gpuLight, vPos.x, vPos.y, vPos.z);
    else
        GXInitLightPos(&gpuLight, 0.0f, 0.0f, 0.0f);
}

void SetDirection(GXLightObj& gpuLight, const BUVector3& vWorldDir)
{
    // Directions go by the inverse transpose, as normals do, which keeps them right under a view
    // that scales unevenly.
    const BUMatrix normalMat = gpRSMgrPtr->mViewMat.InvertedAffine().Transposed();
    BUVector3 vDir = NormalizedOr(normalMat.TransformVector(vWorldDir), kvAxisZ);
    if (!IsFinite(vDir))
        vDir = kvAxisZ;
    GXInitLightDir(&gpuLight, vDir.x, vDir.y, vDir.z);
}

void LoadLight(const GOLight& light, u32 uiColor, GXLightID id)
{
    GXLightObj gpuLight{};
    GXInitLightColor(&gpuLight, GXColor::FromRGBA(uiColor));

    const BUMatrix& world = light.GetWorldMat();
    if (light.muiLightFlags & kLightFlag_Directional) {
        // The light shines along At, so it is placed the other way: for (0, 0, 1) it sits at z =
        // -1e18. Attenuation is off, or that distance would leave it dark.
        SetPosition(gpuLight, world.At() * -kfFarAway);
        GXInitLightDistAttn(&gpuLight, 0.0f, 0.0f, GX_DA_OFF);
    } else {
        SetPosition(gpuLight, world.Trans());
        // GX wants a distance and the brightness left there. The middle of the fade gets one half:
        // from 10 to 30, that is at 20.
        GXInitLightDistAttn(&gpuLight, Lerp(light.mfAttStart, light.mfAttEnd, 0.5f), 0.5f,
                            GX_DA_GENTLE);
    }
    if (light.muiLightFlags & kLightFlag_Spot) {
        SetDirection(gpuLight, world.At());
        GXInitLightSpot(&gpuLight, BURadToDeg(light.mfFallOff), GX_SP_COS);
    } else {
        GXInitLightSpot(&gpuLight, 0.0f, GX_SP_OFF);
    }
    GXLoadLightObjImm(&gpuLight, id);
}

} // namespace

void GRLightsMgrImp::Init()
{
    SetUnlit(GX_COLOR0A0, GX_SRC_VTX, GX_DF_NONE, GX_AF_NONE);
    SetUnlit(GX_COLOR1A1, GX_SRC_REG, GX_DF_NONE, GX_AF_NONE);
}

// Rebuilds the selection from nothing. Directional lights are offered with their plain intensity,
// as place means nothing to them, while point and spot lights must reach the sphere. Ambient
// lights take no slot and do not count for HasSelectedLights.
void GRLightsMgrImp::SortLights(GRCamera* pCam, u32 uiLightMask, u32 uiMustHaveFlags,
                                const BUVector3& vLocation, float fRadius)
{
    for (Light& slot : mpLightsToApply)
        slot = {};
    muiMinIntensityIndex = muiLightCount = 0;
    mppAmbientsToApply.Clear();
    muiLightScale = 1;

    const auto isCandidate = [&](const GRLight& entry) {
        return (entry.uiMask & uiLightMask) &&
               (entry.pLight->muiLightFlags & uiMustHaveFlags) == uiMustHaveFlags;
    };
    // Most lights are out of range, which their entries tell without a visit to the objects.
    const auto isInRange = [&](const GRLight& entry) {
        const BUVector3 vOffset = vLocation - entry.position;
        return Dot(vOffset, vOffset) < BUSqr(entry.fRange + fRadius);
    };

    for (const GRLight& entry : pCam->mActiveDirLights) {
        if (isCandidate(entry))
            OfferLight(entry, entry.pLight->mfIntensity);
    }
    for (const GRLight& entry : pCam->mActivePointLigthts) {
        if (isInRange(entry) && isCandidate(entry))
            OfferRangedLight(entry, vLocation, fRadius);
    }
    for (const GRLight& entry : pCam->mActiveSpotLights) {
        if (!isInRange(entry) || !isCandidate(entry))
            continue;
        // The range is a ball around the lamp, of which the cone fills only a part. Its own
        // bounding sphere rules out lamps that point elsewhere.
        const BUSphere cone = entry.pLight->GRClippableObjSphere::GetBoundingVolume();
        if (Distance(cone.mOrigin, vLocation) <= fRadius + cone.mfRadius)
            OfferRangedLight(entry, vLocation, fRadius);
    }

    float fAmbient = 0.0f;
    for (const GRLight& entry : pCam->mActiveAmbientLights) {
        if (isCandidate(entry) && !mppAmbientsToApply.IsFull()) {
            mppAmbientsToApply.Append(entry.pLight);
            fAmbient += entry.pLight->mfIntensity;
        }
    }
    // The ambient lights end up in one register, so their sum decides: 0.6 and 0.7 make 1.3, which
    // needs a scale of 2.
    RaiseLightScale(fAmbient);
}

void GRLightsMgrImp::OfferRangedLight(const GRLight& entry, const BUVector3& vLocation,
                                      float fRadius)
{
    const GOLight& light = *entry.pLight;
    // Measured from the sphere's nearest point: 7 away with a radius of 3 counts as 4, and a light
    // inside counts as 0.
    const float fDistance = BUMax(Distance(vLocation, entry.position) - fRadius, 0.0f);
    if (fDistance < entry.fRange) {
        OfferLight(entry, Falloff(fDistance, light.mfAttStart, light.mfAttEnd) * light.mfIntensity *
                              entry.fFadeIntensity);
    }
}

void GRLightsMgrImp::OfferLight(const GRLight& entry, float fScore)
{
    Light& weakest = mpLightsToApply[muiMinIntensityIndex];
    // An empty slot has intensity 0, so a light needs more than that to enter. The negated test
    // turns away NaN as well.
    if (!(fScore > weakest.fIntensity))
        return;
    if (!weakest.pLight)
        ++muiLightCount;
    weakest = {entry.pLight, fScore, entry.fFadeIntensity};
    RaiseLightScale(entry.fFadeIntensity * entry.pLight->mfIntensity);

    // The search starts from the slot just filled. As only a smaller score moves the index, the
    // first of several empty slots wins, and the slots fill in order before any light is
    // displaced.
    for (u32 i = 0; i < kMaxLights; ++i) {
        if (mpLightsToApply[i].fIntensity < mpLightsToApply[muiMinIntensityIndex].fIntensity)
            muiMinIntensityIndex = i;
    }
}

void GRLightsMgrImp::RaiseLightScale(float fIntensity)
{
    // 0.9 gives 1, 1.5 gives 2 and 2.5 gives 4. The scale never falls within a selection, so a
    // light that is displaced later still leaves its mark on it.
    muiLightScale = BUMax<u8>(muiLightScale, fIntensity > 2.0f ? 4 : fIntensity > 1.0f ? 2 : 1);
}

GXTevScale GRLightsMgrImp::ApplySelectedLights(GRLightApplicationRunTimeParams& params)
{
    constexpr u32 kPremultiplied = kLightApply_Premultiplied | kLightApply_VertexColor;
    const u32 uiFlags = params.uiFlags;

    u32 uiChannels = 1;
    u32 uiColored = 1;
    if (uiFlags & kLightApply_Unlit) {
        uiColored = ProcessVtxColors(params);
        uiChannels = FinishUnlitChannels(uiFlags, uiColored);
    } else if ((uiFlags & kPremultiplied) == kPremultiplied) {
        ProcessPremultLighting(uiFlags, 0);
    } else {
        const u32 uiChannel = ProcessVtxColors(params);
        uiChannels = uiChannel + 1;
        uiColored = ProcessLights(uiFlags, uiChannel) ? uiChannels : 0;
    }
    gpRSMgrPtr->SetNumChans(uiChannels);

    params.uiLightingColChanIdx = uiColored ? uiColored - 1 : params.kNoChannel;
    // Scales of 1, 2 and 4 become 0, 1 and 2, the values of the GX constants. Cel-shaded and unlit
    // channels were not divided, so they stay at 1.
    params.uiLightingScale = uiFlags & (kLightApply_CellShading | kLightApply_Unlit)
                                 ? GX_CS_SCALE_1
                                 : GXTevScale(std::countr_zero(muiLightScale));
    return params.uiLightingScale;
}

/// False if the ambient light alone is white, so that the channel has nothing to say.
bool GRLightsMgrImp::ProcessLights(u32 uiFlags, u32 uiChannel) const
{
    const auto [uiLightMask, uiAmbient] = ProcessHardwareLights(uiFlags);

    // Cel shading carries the light's red in alpha, so both halves are lit alike. Otherwise only
    // the colour half is lit, and alpha comes from its register.
    u32 uiLitChannel = GX_COLOR0A0 + uiChannel;
    if (!(uiFlags & kLightApply_CellShading)) {
        uiLitChannel = GX_COLOR0 + uiChannel;
        SetUnlit(GX_ALPHA0 + uiChannel, GX_SRC_REG, GX_DF_CLAMP, GX_AF_SPOT);
    }

    // With lighting off a channel gives its material colour, so the ambient light goes there.
    const bool bLit = uiAmbient != kWhite && uiLightMask != 0;
    // White ambient light already fills the channel, so lights could add nothing, and without
    // lights the result is one constant. Both cases do without lighting.
    gpRSMgrPtr->SetChanAmbColor(uiLitChannel, bLit ? uiAmbient : kWhite);
    gpRSMgrPtr->SetChanMatColor(uiLitChannel, bLit ? kWhite : uiAmbient);
    gpRSMgrPtr->SetChanCtrl(uiLitChannel, bLit, GX_SRC_REG, GX_SRC_REG, uiLightMask, GX_DF_CLAMP,
                            GX_AF_SPOT);
    return uiAmbient != kWhite;
}

// The vertex colour is the material, so the GPU multiplies it by the light. With white ambient
// light that factor is 1 and lighting is switched off. With dimmer ambient light it stays on even
// without any lights, since the product is still needed.
void GRLightsMgrImp::ProcessPremultLighting(u32 uiFlags, u32 uiChannel) const
{
    const auto [uiLightMask, uiAmbient] = ProcessHardwareLights(uiFlags);
    SetUnlit(GX_ALPHA0 + uiChannel, GX_SRC_REG, GX_DF_CLAMP, GX_AF_SPOT);
    gpRSMgrPtr->SetChanAmbColor(GX_COLOR0 + uiChannel, uiAmbient);
    gpRSMgrPtr->SetChanCtrl(GX_COLOR0 + uiChannel, uiAmbient != kWhite, GX_SRC_REG, GX_SRC_VTX,
                            uiLightMask, GX_DF_CLAMP, GX_AF_SPOT);
}

GRLightsMgrImp::Lighting GRLightsMgrImp::ProcessHardwareLights(u32 uiFlags) const
{
    const u32 uiSlots = uiFlags & kLightApply_CellShading ? kMaxCellShadingLights : kMaxLights;
    u32 uiNextLight = GX_LIGHT0;
    for (const Light& slot : std::span(mpLightsToApply, uiSlots)) {
        if (!slot.pLight)
            continue;
        // The scale was chosen for the faded intensity, so the fade must come in before packing: 3
        // at a fade of 0.3 fits a scale of 1 only as 0.9.
        const BUVector4 vColor = GetChannelColor(*slot.pLight, uiFlags) * slot.fFadeIntensity;
        LoadLight(*slot.pLight, PackColor(vColor), GXLightID(uiNextLight));
        uiNextLight <<= 1;
    }
    // Each light takes the next bit: after three, uiNextLight is 8 and the mask 7. After none the
    // mask is 0.
    return {uiNextLight - 1, ProcessAmbientLight(uiFlags)};
}

u32 GRLightsMgrImp::ProcessAmbientLight(u32 uiFlags) const
{
    BUVector4 vSum{};
    for (const GOLight* pLight : mppAmbientsToApply)
        vSum += GetChannelColor(*pLight, uiFlags);
    // GetChannelColor leaves alpha at 0 here, and without this the packed sum could never equal
    // kWhite, for which the callers test.
    if (!(uiFlags & kLightApply_CellShading))
        vSum.w = 1.0f;
    return PackColor(vSum);
}

BUVector4 GRLightsMgrImp::GetChannelColor(const GOLight& light, u32 uiFlags) const
{
    const BUVector3& vColor = light.mColor;
    // A colour of (0.8, 0.6, 0.2) at intensity 0.5 becomes (0.5, 0.3, 0.1, 0.4). Intensity stops
    // at 1, as no scale restores it later.
    if (uiFlags & kLightApply_CellShading)
        return BUVector4(1.0f, vColor.y, vColor.z, vColor.x) * BUMin(light.mfIntensity, 1.0f);
    // Intensity 3 under a scale of 4 is sent as 0.75 of the colour.
    return {vColor * (BUMin(light.mfIntensity, kfMaxIntensity) / float(muiLightScale)), 0.0f};
}
