#include "API/APIAudio2.h"
#include "API/APICamera.h"
#include "API/APIGameObj.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

namespace {

/// Shows a scene from where its arguments put it, with the post effects they ask for, and hears
/// it from there too. Its
/// arguments: the eye and the point it looks at, then the effects as bits (bloom and halos 1,
/// depth of field 2, film grain 4, haze 8, cyan ink along the scenery's marked edges 16).
class SceneCamera final : public BaseObject {
public:
    explicit SceneCamera(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader view = ReadParams(pArgs, "View"_crc);
        mvEye = ReadVector3(view);
        mvAt = ReadVector3(view);
        muiLooks = view.U32();
        SetStateFn(kState_Showing, nullptr, StateFn(&SceneCamera::Show));
        SetNextState(kState_Showing);
    }

private:
    enum States_e : u32 { kState_Showing, kState_Count };
    enum Looks_e : u32 {
        kLook_Bloom = 0x1,
        kLook_DepthOfField = 0x2,
        kLook_FilmGrain = 0x4,
        kLook_Haze = 0x8,
        kLook_EdgeLines = 0x10,
    };

    void Show(u32)
    {
        const BUVector3 vAt = mvAt - mvEye;
        gpAPIGameObj->SetPosAt(kGameObjHandleCurrent, nullptr, &kvAxisY, &vAt, &mvEye);
        gpAPICamera->SetRenderCam(kGameObjHandleCurrent, nullptr, 0);
        gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr);
        if (muiLooks & kLook_Bloom) {
            const PostFx_HDR bloom = {.fThreshold = 0.7f, .fFactor = 1.0f};
            gpAPICamera->PostFxSetBloom(kGameObjHandleCurrent, nullptr, &bloom);
            const PostFx_Halo glow = {.fFactor = 0.9f, .fRadiance = 4.0f};
            gpAPICamera->PostFxSetHalo(kGameObjHandleCurrent, nullptr, &glow);
        }
        if (muiLooks & kLook_DepthOfField) {
            // Sharp where it looks, soft far behind.
            const float fFocus = Length(vAt);
            const PostFx_DOF dof = {
                .fNear = 0.5f * fFocus, .fFar = 3.0f * fFocus, .fFocus = fFocus};
            gpAPICamera->PostFxSetDOF(kGameObjHandleCurrent, nullptr, &dof);
        }
        if (muiLooks & kLook_Haze) {
            // From a little beyond what the scene shows to the floor's far edge, in the pale blue
            // of the sky at the horizon; the sky itself is left clear.
            const float fFocus = Length(vAt);
            const PostFx_Fog haze = {.fStartDistance = 1.5f * fFocus,
                                     .fEndDistance = 4.0f * fFocus,
                                     .FogColor = {0.86f, 0.9f, 0.95f, 1.0f},
                                     .bFogDome = false};
            gpAPICamera->PostFxSetFog(kGameObjHandleCurrent, nullptr, &haze);
        }
        if (muiLooks & kLook_EdgeLines) {
            // Two pixels wide, and whole out to well beyond what the scene shows.
            const PostFx_EdgeFilter ink = {.fEdgeWidth = 2.0f,
                                           .fEdgeTolerance = 0.0f,
                                           .vEdgeColor = {0.0f, 1.0f, 1.0f, 1.0f},
                                           .fDepthBias = 0.05f,
                                           .fDepthFadeOutStart = 40.0f,
                                           .fDepthFadeOutEnd = 60.0f};
            gpAPICamera->PostFxSetEdgeFilter(kGameObjHandleCurrent, nullptr, &ink);
        }
        if (muiLooks & kLook_FilmGrain) {
            const PostFx_Grain grain = {.hResTexture = gpAPIResource->GetResourceHandleByCRC(
                                            kCMResourceType_Texture, "FilmGrain"_crc),
                                        .fFactor = 0.25f,
                                        .vLuminance = {0.3f, 0.59f, 0.11f},
                                        .vScale = {4.0f, 4.0f},
                                        .bPaused = false,
                                        .eBlend = kGrainBlendMode_Modulate};
            gpAPICamera->PostFxSetGrain(kGameObjHandleCurrent, nullptr, &grain);
        }
    }

    BUVector3 mvEye{}, mvAt{};
    u32 muiLooks = 0;
};

} // namespace

LOGIC_CLASS(SceneCamera);
