/*
 * Reads and writes the post-processing settings that each camera keeps in mPostFXParams. Most
 * effects share two templates: GetEffect copies a settings block out and reports whether its flag
 * is on, and SetEffect stores a block, then lets a finish function mend it and decide the flag.
 * Null settings switch an effect off. Grain and colorization also hold textures, which their
 * finish functions swap and release. The remaining entries, such as those for heat vision and
 * stereo rendering, store nothing in the camera and just resolve or walk the cameras named.
 */
#include "Engine/GameLogic/common/GLAPICamera.h"

#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOCamera.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

namespace {

// A pointer to a member of GOPostFX_Params. It lets one template serve all the blocks:
// &GOPostFX_Params::Bloom picks the bloom settings and fixes the type of Settings with them.
template <class Settings>
using Effect = Settings GOPostFX_Params::*;

template <class Settings>
bool GetEffect(GameObjHandle hObj, GetObjParams* pParams, Effect<Settings> effect,
               PostFxFlags_e eFlag, Settings& out)
{
    const GOCamera* pCam = GLAPIResolveObj<GOCamera>(hObj, pParams);
    // The block is copied even while the effect is off, so a caller can get stored values along
    // with false. Without a camera `out` is left alone.
    if (pCam)
        out = pCam->mPostFXParams.*effect;
    return pCam && (pCam->mPostFXParams.uiPostFxFlags & eFlag);
}

/// Stores the settings, if there are any. `finish` may then mend them, and says whether the effect
/// is on.
template <class Settings>
void SetEffect(GameObjHandle hObj, GetObjParams* pParams, Effect<Settings> effect,
               PostFxFlags_e eFlag, const Settings* pSettings, auto finish)
{
    // The body runs once per camera, and so does `finish`, which means each camera takes its own
    // reference to any texture involved.
    GLAPIForEachLockedObj<GOCamera>(hObj, pParams, [&](GOCamera& cam) {
        GOPostFX_Params& fx = cam.mPostFXParams;
        if (pSettings)
            fx.*effect = *pSettings;
        // The flag is cleared first, so the effect stays off unless the lines below turn it on
        // again. With flags 101 and an effect bit of 100, null settings leave 001.
        fx.uiPostFxFlags = PostFxFlags_e(fx.uiPostFxFlags & ~eFlag);
        // `finish` must stay on the left of the &&. It has to run for null settings as well, since
        // that is when grain and colorization let go of their textures.
        if (finish(fx) && pSettings)
            fx.uiPostFxFlags = PostFxFlags_e(fx.uiPostFxFlags | eFlag);
    });
}

// The finish function for effects that need no mending and are on whenever settings are given.
bool Always(const GOPostFX_Params&)
{
    return true;
}

RZTexture* TakeTexture(ResourceHandle hTexture)
{
    // Checks that the handle names a texture before GetRes is called, which makes the cast below
    // valid. The caller keeps the result as a reference of its own and must release it later.
    if (!RZFromHandle<RZTexture>(hTexture))
        return nullptr;
    return static_cast<RZTexture*>(gpResourceMgrPtr->GetRes(hTexture));
}

/// The new one is taken first, so that setting the same table again keeps it loaded.
void ReplaceColorTable(RZTexture*& pHeld, ResourceHandle hTexture)
{
    RZTexture* pOld = std::exchange(pHeld, TakeTexture(hTexture));
    // Each table held has its discardable data acquired here and given back when it is replaced,
    // so the two calls must stay paired.
    if (pHeld)
        gpResourceMgrPtr->AcquireDiscardableData(pHeld, kResDiscardablePriority_Medium, false);
    // This has to come before the release below, which may give up the last reference to the old
    // table.
    if (pOld)
        gpResourceMgrPtr->ReleaseDiscardableData(pOld, false);
    RZSafeRelease(pOld);
}

/// All that an entry of another console does here is to move the query on.
void WalkCameras(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj<GOCamera>(hObj, pParams, [](GOCamera&) {});
}

} // namespace

bool GLAPICamera::PostFxGetBloom(GameObjHandle hObj, GetObjParams* pParams, PostFx_HDR& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::Bloom, kPostFxFlag_Bloom, settings);
}

void GLAPICamera::PostFxSetBloom(GameObjHandle hObj, GetObjParams* pParams,
                                 const PostFx_HDR* pSettings)
{
    SetEffect(hObj, pParams, &GOPostFX_Params::Bloom, kPostFxFlag_Bloom, pSettings, Always);
}

bool GLAPICamera::PostFxGetDOF(GameObjHandle hObj, GetObjParams* pParams, PostFx_DOF& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::DepthOfField, kPostFxFlag_DepthOfField,
                     settings);
}

void GLAPICamera::PostFxSetDOF(GameObjHandle hObj, GetObjParams* pParams,
                               const PostFx_DOF* pSettings)
{
    SetEffect(hObj, pParams, &GOPostFX_Params::DepthOfField, kPostFxFlag_DepthOfField, pSettings,
              Always);
}

bool GLAPICamera::PostFxGetMotionBlur(GameObjHandle hObj, GetObjParams* pParams,
                                      PostFx_MotionBlur& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::MotionBlur, kPostFxFlag_MotionBlur, settings);
}

void GLAPICamera::PostFxSetMotionBlur(GameObjHandle hObj, GetObjParams* pParams,
                                      const PostFx_MotionBlur* pSettings)
{
    SetEffect(hObj, pParams, &GOPostFX_Params::MotionBlur, kPostFxFlag_MotionBlur, pSettings,
              Always);
}

bool GLAPICamera::PostFxGetRadialBlur(GameObjHandle hObj, GetObjParams* pParams,
                                      PostFx_RadialBlur& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::RadialBlur, kPostFxFlag_RadialBlur, settings);
}

void GLAPICamera::PostFxSetRadialBlur(GameObjHandle hObj, GetObjParams* pParams,
                                      const PostFx_RadialBlur* pSettings)
{
    SetEffect(hObj, pParams, &GOPostFX_Params::RadialBlur, kPostFxFlag_RadialBlur, pSettings,
              Always);
}

bool GLAPICamera::PostFxGetFog(GameObjHandle hObj, GetObjParams* pParams, PostFx_Fog& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::Fog, kPostFxFlag_Fog, settings);
}

void GLAPICamera::PostFxSetFog(GameObjHandle hObj, GetObjParams* pParams,
                               const PostFx_Fog* pSettings)
{
    // The change is made to the camera's copy and not to the caller's settings, so PostFxGetFog
    // later returns the adjusted end distance.
    const auto Finish = [=](GOPostFX_Params& fx) {
        // The fog's slope divides by the difference.
        if (pSettings && fx.Fog.fEndDistance == fx.Fog.fStartDistance)
            fx.Fog.fEndDistance += 0.0001f;
        return true;
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::Fog, kPostFxFlag_Fog, pSettings, Finish);
}

bool GLAPICamera::PostFxGetHeatHaze(GameObjHandle hObj, GetObjParams* pParams,
                                    PostFx_HeatHaze& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::HeatHaze, kPostFxFlag_HeatHaze, settings);
}

void GLAPICamera::PostFxSetHeatHaze(GameObjHandle hObj, GetObjParams* pParams,
                                    const PostFx_HeatHaze* pSettings)
{
    const auto Finish = [](GOPostFX_Params& fx) {
        // Walks pointers to the two vectors, so both are changed in place. The upper limit stays
        // just short of 1: a component of 1 becomes 0.999, while -2 becomes -1.
        for (BUVector2* p : {&fx.HeatHaze.SampleOffset, &fx.HeatHaze.DispScale})
            *p = {BUClamp(p->x, -1.0f, 0.999f), BUClamp(p->y, -1.0f, 0.999f)};
        return true;
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::HeatHaze, kPostFxFlag_HeatHaze, pSettings, Finish);
}

bool GLAPICamera::PostFxGetEdgeFilter(GameObjHandle hObj, GetObjParams* pParams,
                                      PostFx_EdgeFilter& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::EdgeFilter, kPostFxFlag_EdgeFilter, settings);
}

void GLAPICamera::PostFxSetEdgeFilter(GameObjHandle hObj, GetObjParams* pParams,
                                      const PostFx_EdgeFilter* pSettings)
{
    const auto Finish = [](GOPostFX_Params& fx) {
        // The settings are stored either way; this decides only the flag. A width of 1 with a
        // tolerance of 100 leaves the effect off, and the getter then returns those values
        // together with false.
        return fx.EdgeFilter.fEdgeWidth > 0.0f && fx.EdgeFilter.fEdgeTolerance < 100.0f;
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::EdgeFilter, kPostFxFlag_EdgeFilter, pSettings,
              Finish);
}

bool GLAPICamera::PostFxGetHalo(GameObjHandle hObj, GetObjParams* pParams, PostFx_Halo& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::Halo, kPostFxFlag_Halo, settings);
}

void GLAPICamera::PostFxSetHalo(GameObjHandle hObj, GetObjParams* pParams,
                                const PostFx_Halo* pSettings)
{
    const auto Finish = [](GOPostFX_Params& fx) {
        // Both values must be above 0, or the halo stays off with its settings kept.
        return fx.Halo.fFactor > 0.0f && fx.Halo.fRadiance > 0.0f;
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::Halo, kPostFxFlag_Halo, pSettings, Finish);
}

bool GLAPICamera::PostFxGetGrain(GameObjHandle hObj, GetObjParams* pParams, PostFx_Grain& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::Grain, kPostFxFlag_Grain, settings);
}

void GLAPICamera::PostFxSetGrain(GameObjHandle hObj, GetObjParams* pParams,
                                 const PostFx_Grain* pSettings)
{
    const auto Finish = [=](GOPostFX_Params& fx) {
        // The new texture is taken before the old one is released, so setting the same texture
        // again never drops its last reference in between. Null settings put null in pGrainTex and
        // release the old texture, while fx.Grain keeps its last values.
        RZTexture* pOld =
            std::exchange(fx.pGrainTex, pSettings ? TakeTexture(pSettings->hResTexture) : nullptr);
        RZSafeRelease(pOld);
        // A handle that names no texture leaves the grain off, whatever the factor.
        return fx.pGrainTex && fx.Grain.fFactor > 0.0f;
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::Grain, kPostFxFlag_Grain, pSettings, Finish);
}

bool GLAPICamera::PostFxGetColorization(GameObjHandle hObj, GetObjParams* pParams,
                                        PostFx_Colorization& settings)
{
    return GetEffect(hObj, pParams, &GOPostFX_Params::Colorization, kPostFxFlag_Colorization,
                     settings);
}

void GLAPICamera::PostFxSetColorization(GameObjHandle hObj, GetObjParams* pParams,
                                        const PostFx_Colorization* pSettings)
{
    const auto Finish = [=](GOPostFX_Params& fx) {
        // Unlike the other effects, null settings replace the stored block here, with a factor of
        // 1 and defaults for the rest. The swaps below then work from the handles of that block.
        if (!pSettings)
            fx.Colorization = {.fFactor = 1.0f};
        const ResourceHandle hSecond = fx.Colorization.hResInterpolTexture;
        ReplaceColorTable(fx.pColorizationTex, fx.Colorization.hResTexture);
        ReplaceColorTable(fx.pColorizationTex2, hSecond);

        // Both 0 and the invalid handle mean that no second table is asked for. If one is asked
        // for and cannot be taken, the effect stays off and does not run on the first table alone.
        const bool bWantsSecond = hSecond != 0 && hSecond != kResourceHandleInvalid;
        return fx.Colorization.fFactor > 0.0f && fx.pColorizationTex &&
               (fx.pColorizationTex2 || !bWantsSecond);
    };
    SetEffect(hObj, pParams, &GOPostFX_Params::Colorization, kPostFxFlag_Colorization, pSettings,
              Finish);
}

bool GLAPICamera::PostFxGetHeatVision(GameObjHandle hObj, GetObjParams* pParams,
                                      PostFx_HeatVision& settings)
{
    // With a camera present the output is reset to default values; without one it is left as it
    // was. The answer is false in both cases.
    if (GLAPIResolveObj<GOCamera>(hObj, pParams))
        settings = {};
    return false;
}

void GLAPICamera::ShadowMapGetParams(GameObjHandle hObj, GetObjParams* pParams, ShadowMapParams&)
{
    // The camera is resolved just for the effect of the query, and the pointer is dropped. The
    // output parameter has no name because nothing is written to it.
    static_cast<void>(GLAPIResolveObj<GOCamera>(hObj, pParams));
}

void GLAPICamera::QueryVisibility(const VisibilityQueryParams& query)
{
    // The handle and its parameters come from the query itself; the rest of the query is not read.
    WalkCameras(query.hCamera, query.pCamParams);
}

void GLAPICamera::PostFxSetHeatVision(GameObjHandle hObj, GetObjParams* pParams,
                                      const PostFx_HeatVision*)
{
    // The settings are not read, so passing null or a filled block makes no difference, here and
    // in the similar setters below.
    WalkCameras(hObj, pParams);
}

void GLAPICamera::PostFxSetFishEye(GameObjHandle hObj, GetObjParams* pParams, const PostFx_FishEye*)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::PostFxSetBokeh(GameObjHandle hObj, GetObjParams* pParams, const PostFx_Bokeh*)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::PostFxSetSSAO(GameObjHandle hObj, GetObjParams* pParams, const PostFx_SSAO*)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::PostFxSetGodRays(GameObjHandle hObj, GetObjParams* pParams, const PostFx_GodRays*)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::ShadowMapSetParams(GameObjHandle hObj, GetObjParams* pParams,
                                     const ShadowMapParams*)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::SetLODTransitionResetDistance(GameObjHandle hObj, GetObjParams* pParams, float)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::StereoRenderingSetParams(GameObjHandle hObj, GetObjParams* pParams, float, float,
                                           float)
{
    WalkCameras(hObj, pParams);
}

void GLAPICamera::StereoRenderingGetParams(GameObjHandle hObj, GetObjParams* pParams, float&,
                                           float&, float&)
{
    // None of the three outputs is written, so a caller must give them values beforehand.
    WalkCameras(hObj, pParams);
}

void GLAPICamera::SetRenderingMode(GameObjHandle hObj, GetObjParams* pParams, CameraRenderingMode_e)
{
    WalkCameras(hObj, pParams);
}
