/*
 * Loads a light, keeps its textures and its places with the shadow managers in step with its
 * registration, and fits its clip sphere. A flag that is set between Register and Unregister
 * decides whether a changed texture or shadow flag takes effect outside the light at once. Outside
 * that time the setters just record the change, and SetInService later applies the lot. Usages of
 * the textures are held for the light's whole life, but their texels just while it is in service.
 */
#include "Engine/GameObj/GOLight.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Shadows/GRProjShadowCache.h"
#include "Engine/Graphics/Shadows/GRProjShadowCasterInfos.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <cmath>
#include <utility>

namespace {

// Takes a usage and passes the pointer on, so that the copy constructor can do both in its
// initialisers. Null stays null.
RZTexture* Share(RZTexture* pTexture)
{
    if (pTexture)
        pTexture->Get();
    return pTexture;
}

void HoldTexels(RZTexture* pTexture, bool bHold)
{
    if (pTexture && bHold)
        gpResourceMgrPtr->AcquireDiscardableData(pTexture, kResDiscardablePriority_Medium, false);
    else if (pTexture)
        gpResourceMgrPtr->ReleaseDiscardableData(pTexture, false);
}

/// With the managers of the shadows that those flags name.
void ListAsCaster(GOLight* pLight, u32 uiFlags, bool bListed)
{
    // Acts on the flags it is given, not on the light's own, so SetLightFlag can pass the one that
    // changed and SetInService all of them.
    const auto tell = [&](auto& mgr) { bListed ? mgr.AddLight(pLight) : mgr.RemoveLight(pLight); };
    if (uiFlags & kLightFlag_Cast3dObjShadow)
        tell(gpGraphicsMgrPtr->m3dObjShadowsMgr);
    if (uiFlags & kLightFlag_CastLightShadow)
        tell(gpGraphicsMgrPtr->mLightShadowsMgr);
}

} // namespace

// The copy starts out of service, with no shadow cache or caster infos of its own yet. It takes
// its own usage of each texture, which its destructor gives back.
GOLight::GOLight(const GOLight& source)
    : GOGameObj(source), GRClippableObjSphere(source), GOLightSettings(source),
      muiLightShaftTextureID(source.muiLightShaftTextureID),
      mpLightShaftTexture(Share(source.mpLightShaftTexture)), muiIrrEnvMapID(source.muiIrrEnvMapID),
      mpIrrEnvMap(Share(source.mpIrrEnvMap))
{
}

GOLight::GOLight() : GOGameObj(kType) {}

GRProjShadowCache* GOLight::GetShadowCache()
{
    if (!mpShadowCache)
        mpShadowCache = BUMakeOwned<GRProjShadowCache>();
    return mpShadowCache.Get();
}

GOLight::~GOLight()
{
    RZSafeRelease(mpLightShaftTexture);
    RZSafeRelease(mpIrrEnvMap);
}

bool GOLight::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GO_Light)
        return GOGameObj::LoadSubChunk(chunk, stream);

    LDPayload in = chunk.ReadPayload(stream);
    muiLightFlags = in.U32();
    muiRenderCamMask = in.U32();
    muiObjEffectMask = in.U32();
    muiIrrEnvMapCRC = in.U32();
    mColor = ReadVector3(in);
    // The flags have to be read before this, because the intensity has the last word on
    // kLightFlag_CastLight: a stored intensity of 0 clears the bit whatever the record says.
    SetIntensity(in.F32());
    mfAttStart = in.F32();
    mfAttEnd = in.F32();
    mfAttPower = in.F32();
    mfAngleAttPower = in.F32();
    // Read in a statement of its own, because the order in which a call's arguments are evaluated
    // is not fixed and the two angles could swap.
    const float fHotSpot = in.F32();
    SetCone(fHotSpot, in.F32());
    mfFadeDistance = in.F32();
    mfCullDistance = in.F32();
    mvAreaLightSizes = ReadVector4(in);
    mf3dObjShadowOpacity = in.F32();
    mfLightShadowOpacity = in.F32();
    in.Array(mpfLightShadowTexLOD);
    mfLightShadowCamFadeDist = in.F32();
    mfLightShadowCamClipDist = in.F32();

    // Exactly one type bit must be set, so a light that is both point and spot fails, and so does
    // one with no type.
    in.Require(std::has_single_bit(muiLightFlags & kLightFlags_Type));
    in.Require(IsFinite(mColor) && IsFinite(mvAreaLightSizes) && mfAttEnd >= 0.0f);
    in.Require(IsFinite(BUVector4(mfIntensity, mfAttEnd, mfHotSpot, mfFallOff)));
    return in.Ok() || BUFail("a light's record is malformed");
}

void GOLight::ResolveCRC()
{
    GOGameObj::ResolveCRC();
    // Nothing to look up, or a map is already in place, which is kept.
    if (muiIrrEnvMapCRC == kNoCRC || mpIrrEnvMap)
        return;
    SetIrrEnvMap(gpResourceMgrPtr->GetResourceHandleByCRC(RZTexture::kType, muiIrrEnvMapCRC));
}

void GOLight::SetLightShaftTexture(ResourceHandle hTexture)
{
    ReplaceTexture(mpLightShaftTexture, muiLightShaftTextureID, hTexture);
}

void GOLight::SetIrrEnvMap(ResourceHandle hTexture)
{
    ReplaceTexture(mpIrrEnvMap, muiIrrEnvMapID, hTexture);
}

void GOLight::ReplaceTexture(RZTexture*& pHeld, ResourceHandle& hHeld, ResourceHandle hNew) const
{
    // The same handle again changes nothing, so the usage and the texels stay balanced.
    if (std::exchange(hHeld, hNew) == hNew)
        return;
    // The texels go back while the usage still keeps the texture alive.
    if (mbInService)
        HoldTexels(pHeld, false);
    RZSafeRelease(pHeld);
    pHeld = Share(RZFromHandle<RZTexture>(hNew));
    if (mbInService)
        HoldTexels(pHeld, true);
}

void GOLight::SetLightFlag(GOLightFlags_e eFlag, bool bOn)
{
    // The managers hear of real changes only, so a light is not added or removed twice. It also
    // makes the toggle below correct, as the bit is known to differ.
    if (bool(muiLightFlags & eFlag) == bOn)
        return;
    muiLightFlags ^= eFlag;
    if (mbInService)
        ListAsCaster(this, eFlag, bOn);
}

void GOLight::SetInService(bool bInService)
{
    // A repeated call has no effect, which pairs each taking of the texels with one release.
    if (std::exchange(mbInService, bInService) == bInService)
        return;
    HoldTexels(mpLightShaftTexture, bInService);
    HoldTexels(mpIrrEnvMap, bInService);
    ListAsCaster(this, muiLightFlags, bInService);
}

void GOLight::SetIntensity(float fIntensity)
{
    mfIntensity = fIntensity;
    // Zero, a negative value and NaN all switch the light off.
    SetLightFlag(kLightFlag_CastLight, fIntensity > 0.0f);
}

void GOLight::SetCone(float fHotSpot, float fFallOff)
{
    mfHotSpot = fHotSpot;
    mfFallOff = fFallOff;
    // The cosines are stored beside their angles and UpdateBoundingSphere relies on them, so the
    // angles should change through here.
    mfCosHotSpot = std::cos(fHotSpot);
    mfCosFallOff = std::cos(fFallOff);
}

void GOLight::Register(u32 uiFlags)
{
    // Has to come before UpdateBoundingSphere, which returns early for a light that is not in the
    // clip tree.
    if (muiLightFlags & kLightFlag_Point)
        GRClippableObjSphere::Register(GRClipObjType_PointLight);
    else if (muiLightFlags & kLightFlag_Spot)
        GRClippableObjSphere::Register(GRClipObjType_SpotLight);
    else if (muiLightFlags & kLightFlag_Area)
        GRClippableObjSphere::Register(GRClipObjType_AreaLight);
    UpdateBoundingSphere();
    SetInService(true);
    // A light of the HUD also lights what the HUD's camera shows.
    if (muiLightFlags & kLightFlag_HUD)
        gpHUDMgrPtr->AddHUDLight(this);
    GOGameObj::Register(uiFlags);
}

void GOLight::Unregister(u32 uiFlags)
{
    GRClippableObjSphere::Unregister();
    SetInService(false);
    // Its flags may have changed since it registered.
    gpHUDMgrPtr->RemoveHUDLight(this);
    GOGameObj::Unregister(uiFlags);
}

void GOLight::UpdateBoundingSphere()
{
    if (!IsRegisteredToClippingMgr())
        return;

    BUSphere sphere{GetWorldPos(), mfAttEnd};
    // A cosine above 0.5 means less than 60 degrees from the axis. At 30 degrees and a range of 10
    // the radius is 10 / 1.732 = 5.77, with the centre as far along the axis. At 60 degrees it
    // would reach 10 and gain nothing.
    if ((muiLightFlags & kLightFlag_Spot) && mfCosFallOff > 0.5f) {
        // A narrow cone fits the smaller sphere through its tip and its rim.
        sphere.mfRadius = mfAttEnd / (2.0f * mfCosFallOff);
        sphere.mOrigin += NormalizedOr(GetWorldMat().At(), kvAxisZ) * sphere.mfRadius;
    } else if (muiLightFlags & kLightFlag_Area) {
        // The length of all four sizes together widens the range, so sizes of 3, 4, 0 and 0 add 5.
        sphere.mfRadius += std::sqrt(Dot(mvAreaLightSizes, mvAreaLightSizes));
    }
    SetBoundingVolume(sphere);
}

GOGameObj::ViewState GOLight::GetViewState() const
{
    if (!IsRegisteredToClippingMgr())
        return {};
    return {GetDist(), IsVisibleByClipMask(muiRenderCamMask)};
}
