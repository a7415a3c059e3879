// The passes that make shadows and lay them on their receivers: once a frame before the cameras
// draw, which casters and lights are live and their textures; then, in each camera, the shadows
// on the environment and on the objects that receive them.

#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"

#include "BaseUtils/Multithread/BUScopedLock.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GO3dObjShadow.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"

#include <algorithm>

namespace {

constexpr u32 kTexLevelCount = GRProjShadowsMgrImp::kTexLevels;

/// 1 up to the fade distance, falling to 0 at the clip distance.
float CameraFade(float fDistance, float fFade, float fClip)
{
    if (fDistance >= fClip)
        return 0.0f;
    if (fDistance <= fFade)
        return 1.0f;
    // The tests above leave only distances strictly between the two, so the divisor is positive.
    // With a fade distance of 20 and a clip distance of 40, 25 gives 0.75.
    return 1.0f - (fDistance - fFade) / (fClip - fFade);
}

u32 ChooseLightTexLevel(const GOLight& light)
{
    const float fDistance = light.GetDist();
    // The first limit that holds wins, so the limits have to ascend. The last level has no limit
    // and takes all that is farther.
    for (u32 i = 0; i + 1 < kTexLevelCount; ++i) {
        if (fDistance <= light.mpfLightShadowTexLOD[i])
            return i;
    }
    return kTexLevelCount - 1;
}

// Made on first use and then kept by the light.
GRLightShadowCasterInfos& CasterInfosOf(GOLight& light)
{
    if (!light.mpShadowCasterInfos)
        light.mpShadowCasterInfos = BUMakeOwned<GRLightShadowCasterInfos>();
    return *light.mpShadowCasterInfos;
}

/// Whether the clip camera saw the light in this frame's pass. Cameras that share a render mask
/// are told apart only by the bit that the pass keeps for each of them.
bool IsSeenBy(const GOLight& light, const GRClipCam* pClipCam)
{
    const GRClipEntrySphereObj* pEntry = light.GetClippingEntry();
    return pClipCam && pEntry && (pEntry->uiSeenByClipCams & (1u << pClipCam->muiIdx));
}

/// In memory that lasts until the next flip.
template <class T>
T* CopyToFrame(MMBuffer& buffer, std::span<T> items)
{
    // An empty list takes no memory; its null pointer goes with a count of zero.
    if (items.empty())
        return nullptr;
    auto* pOut = static_cast<T*>(buffer.Get(static_cast<u32>(items.size_bytes())));
    std::ranges::copy(items, pOut);
    return pOut;
}

} // namespace

// For each camera, collects the objects whose shadows it will draw, then has the shadow textures
// made once for all cameras. RenderShadows reads the lists later in the same frame.
void GRGraphicsMgrImp::Setup3dObjShadows()
{
    const u32 uiFrame = gpEngineMgrPtr->muiFrameCount;
    const auto& cameras = gpCameraMgrPtr->mpSortedCams[kScreen_Main];
    for (GRCamera* pCamera : cameras) {
        auto& cam = static_cast<GRMainCamera&>(*pCamera);
        const int iSlot = gpCameraMgrPtr->GetRenderCamIdx(cam.muiHandle);
        const std::span results =
            mClipMgr.GetVisibleClippableObjs(GRClipObjType_3dObjShadow, cam.muiClipCamHandle);
        m3dObjShadowsMgr.ProcessVisible3dObjShadow(results);

        MMAutoWorkBuffer<GO3dObj*> list(static_cast<u32>(results.size()));
        u32 uiCount = 0;
        for (const auto& [pClippable, fDistance] : results) {
            GO3dObj& obj = *static_cast<GO3dObjShadow*>(pClippable)->Get3dObj();
            const GOShadowSourceParams& settings = obj.GetShadowSourceParams();
            // A negative slot must be turned away here, as the slot indexes the opacity array
            // below.
            if (!(obj.GetRenderCamMask() & cam.muiRenderMask) ||
                (obj.mui3dObjFlags & k3dObjFlag_NoOwnShadow) ||
                fDistance > settings.f3dObjShadowCamClipDistance || iSlot < 0)
                continue;
            GR3dObjShadowCasterInfos& caster = obj.GetObjShadow()->GetShadowCasterInfo();
            // The matrices do not depend on the camera, so the frame stamp lets the first camera
            // that sees the caster set them up and the others skip it.
            if (caster.muiLastFrameGenerated != uiFrame) {
                caster.muiLastFrameGenerated = uiFrame;
                m3dObjShadowsMgr.SetupShadowMatrices(obj, caster);
            }
            GR3dObjShadowsMgr::ProcessShadowLOD(obj, static_cast<u32>(iSlot));
            // Scales the opacity already in this camera's slot and does not replace it, so it must
            // run only once for each camera and frame.
            caster.mfShadowOpacity[iSlot] *=
                CameraFade(fDistance, settings.f3dObjShadowCamFadeDistance,
                           settings.f3dObjShadowCamClipDistance);
            list[uiCount++] = &obj;
        }
        // The work buffer is gone at the end of this pass of the loop, but the camera needs its
        // list until it draws.
        cam.mpp3dObjShadowCasters = CopyToFrame(mMEM1RenderBuf, std::span(list.data(), uiCount));
        cam.muiNum3dObjShadowCasters = uiCount;
    }
    m3dObjShadowsMgr.GenerateRenderedShadows(cameras.Span());
}

void GRGraphicsMgrImp::SetupLightShadows()
{
    GRLightShadowsMgr& mgr = mLightShadowsMgr;
    mgr.mppCurFrameCastingLights = nullptr;
    mgr.muiCurFrameCastingLightCount = 0;

    // Both lists stay locked to the end, since the table below holds plain pointers to their
    // items. Code that takes both locks must take them in this order to avoid a deadlock.
    BUScopedLock lightLock(mgr.mLights.mLock);
    BUScopedLock casterLock(mgr.mCasters.mLock);
    const u32 uiCasters = mgr.mCasters.mItems.GetCount();
    MMAutoWorkBuffer<GOLight*> visible(mgr.mLights.mItems.GetCount());
    u32 uiVisible = 0;
    for (GOLight* pLight : mgr.mLights.mItems) {
        if (!pLight->IsVisibleByClipMask(0xFFFFFFFF))
            continue;
        // The argument also creates the caster infos, which the loops below use without a check.
        GRLightShadowsMgr::SetupShadowMatrices(*pLight, CasterInfosOf(*pLight), mpOctree.GetHead());
        visible[uiVisible++] = pLight;
    }

    // One row of uiCasters places for each visible light, enough if every object casts in every
    // light. Row i starts at i * uiCasters: with 10 casters, row 2 starts at 20.
    MMAutoWorkBuffer<GO3dObj*> table(uiVisible * uiCasters);
    MMAutoWorkBuffer<u32> counts(uiVisible);
    MMAutoWorkBuffer<GOLight*> casting(uiVisible);
    u32 uiCasting = 0;
    u32 puiNeeded[kTexLevelCount] = {};
    for (u32 i = 0; i < uiVisible; ++i) {
        GOLight& light = *visible[i];
        GRLightShadowCasterInfos& caster = *light.mpShadowCasterInfos;
        counts[i] = 0;
        for (GO3dObj* pObj : mgr.mCasters.mItems) {
            if (GRLightShadowsMgr::Is3dObjCastingShadow(*pObj, caster))
                table[i * uiCasters + counts[i]++] = pObj;
        }
        if (counts[i] == 0)
            continue;
        const u32 uiLevel = ChooseLightTexLevel(light);
        caster.muiRenderTexLODToUse = static_cast<u8>(uiLevel);
        ++puiNeeded[uiLevel];
        mgr.ProcessCache(*light.GetShadowCache(), light.GetBoundingVolume(), caster,
                         GRLightShadowsMgr::kL2Ratio);
        // The casting lights' rows move up to their places among the casting.
        if (uiCasting != i) {
            // uiCasting is less than i here, so the rows cannot overlap. If light 1 of lights 0, 1
            // and 2 has no caster, the row of light 2 moves to row 1 and overwrites nothing still
            // needed.
            std::copy_n(&table[i * uiCasters], counts[i], &table[uiCasting * uiCasters]);
            counts[uiCasting] = counts[i];
        }
        casting[uiCasting++] = &light;
    }
    mgr.mppCurFrameCastingLights =
        CopyToFrame(mMEM1RenderBuf, std::span(casting.data(), uiCasting));
    mgr.muiCurFrameCastingLightCount = uiCasting;
    // Told how many lights need each level before any texture is rendered below.
    mgr.TrimRenderedShadows(puiNeeded);

    for (u32 i = 0; i < uiCasting; ++i) {
        GOLight& light = *casting[i];
        const u32 uiBlur = (light.muiLightFlags & kLightFlags_BlurLevel) >> kLightBlurLevelShift;
        mgr.RenderObjsToTexture(*light.mpShadowCasterInfos,
                                std::span(&table[i * uiCasters], counts[i]), GX_PERSPECTIVE, false,
                                uiBlur);
        GRLightShadowsMgr::GenerateFallOffTexture(light);
    }
}

void GRGraphicsMgrImp::RenderShadows(GRCamera* pCam)
{
    const int iSlot = gpCameraMgrPtr->GetRenderCamIdx(pCam->muiHandle);
    // Without a slot the camera has no place in the per-camera opacities.
    if (iSlot < 0)
        return;
    const u32 uiSlot = static_cast<u32>(iSlot);
    auto& cam = static_cast<GRMainCamera&>(*pCam);
    GRLightShadowsMgr& lights = mLightShadowsMgr;

    // Without a shadow in view the state of the GPU is left as the other passes had it.
    if (cam.muiNum3dObjShadowCasters == 0 && lights.muiCurFrameCastingLightCount == 0)
        return;
    // One unlit lighting state serves both kinds of shadow.
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit | kLightApply_Textured;
    gpLightsMgr->ApplySelectedLights(lighting);
    if (cam.muiNum3dObjShadowCasters > 0)
        Render3dObjShadows(cam, uiSlot);
    if (lights.muiCurFrameCastingLightCount > 0)
        RenderLightShadows(cam, uiSlot);
}

void GRGraphicsMgrImp::Render3dObjShadows(GRMainCamera& cam, u32 uiSlot)
{
    // The receivers are asked for only after all casters have been projected; both rounds must lie
    // between BeginReceiverFrame and EndReceiverFrame.
    m3dObjShadowsMgr.BeginReceiverFrame();
    for (GO3dObj* pObj : std::span(cam.mpp3dObjShadowCasters, cam.muiNum3dObjShadowCasters)) {
        // The object may have lost its shadow since the list was made.
        if (GO3dObjShadow* pShadow = pObj->GetObjShadow())
            m3dObjShadowsMgr.ProjectInEnv(*pObj, uiSlot, *pShadow->GetShadowCache());
    }
    for (GO3dObj* pReceiver : m3dObjShadowsMgr.GetReceivers())
        pReceiver->RenderShadowReceiver(uiSlot, &cam);
    m3dObjShadowsMgr.EndReceiverFrame();
}

void GRGraphicsMgrImp::RenderLightShadows(const GRMainCamera& cam, u32 uiSlot)
{
    GRLightShadowsMgr& lights = mLightShadowsMgr;
    lights.BeginReceiverFrame();
    const BUVector3& vEye = cam.mViewMatrix.Trans();
    const GRClipCam* pClipCam = mClipMgr.GetClipCam(cam.muiClipCamHandle);
    for (GOLight* pLight :
         std::span(lights.mppCurFrameCastingLights, lights.muiCurFrameCastingLightCount)) {
        GOLight& light = *pLight;
        const float fDistance = Distance(vEye, light.GetWorldPos());
        // The list holds lights that any camera sees, so each camera has to sort out its own.
        if (!IsSeenBy(light, pClipCam) || fDistance > light.mfLightShadowCamClipDist)
            continue;
        GRLightShadowCasterInfos& caster = CasterInfosOf(light);
        // Has to be scaled before BeginReceiver, which is given the same slot.
        caster.mfShadowOpacity[uiSlot] *=
            CameraFade(fDistance, light.mfLightShadowCamFadeDist, light.mfLightShadowCamClipDist);
        GRLightShadowsMgr::BeginReceiver(light, uiSlot);
        lights.ProjectInEnv(light, *light.GetShadowCache());
        lights.EndReceiver();
    }
    lights.EndReceiverFrame();
}
