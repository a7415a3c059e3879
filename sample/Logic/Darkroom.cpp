#include "API/APIGameObj.h"
#include "API/APIGraphics.h"
#include "API/APILight.h"
#include "API/APIMessages.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// Takes pictures of the scene and develops them on a card. The card first shows the grain of
/// undeveloped film. The stand is set on whatever floor a ray finds under it, and a sphere about
/// the card says whether it is in view: only then, every few seconds, does the darkroom take a
/// picture of the screen, without the HUD, with a flash whose strength the light on the card
/// decides. A picture develops under the lamp turned to a red safelight that casts no shadows;
/// the lamp then comes back as it was. It shows a picture kept from an earlier game if it finds
/// one, and tries once to keep its first picture as a file. Its arguments: the name CRCs of the
/// stand, the card and the lamp.
class Darkroom final : public BaseObject {
public:
    explicit Darkroom(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader darkroom = ReadParams(pArgs, "Darkroom"_crc);
        muiStand = darkroom.U32();
        muiCard = darkroom.U32();
        muiLamp = darkroom.U32();
        SetStateFn(kState_Waiting, StateFn(&Darkroom::Wait), StateFn(&Darkroom::Find));
        SetStateFn(kState_Developing, StateFn(&Darkroom::Develop), StateFn(&Darkroom::Safelight),
                   StateFn(&Darkroom::Lamplight));
        SetNextState(kState_Waiting);
    }

    ~Darkroom() override
    {
        if (mhSphere != kClippableSphereHandleInvalid)
            gpAPIGraphics->ClippableSphereUnregister(mhSphere);
        if (mhPicture == kDynamicTextureHandleInvalid)
            return;
        gpAPIGraphics->DynamicTextureRestoreTexture(mhPicture, mhCardTexture);
        gpAPIGraphics->DynamicTextureDestroy(mhPicture);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (uiMessage != kMessage_ScreenshotTaken)
            return BaseObject::HandleMessage(uiMessage, pData);
        const auto& taken = *static_cast<const GRScreenshotTaken_MsgData*>(pData);
        if (taken.hTexture != mhPicture)
            return 0;
        mbAsked = false;
        if (taken.iResult == kScreenshotTakenResult_Success) {
            if (muiPictures++ == 0)
                ShowPictures();
            Tell("The darkroom has taken picture %u at %.2f s.\n", muiPictures, mfTime);
            SetNextState(kState_Developing);
        }
        return 0;
    }

private:
    enum States_e : u32 { kState_Waiting, kState_Developing, kState_Count };

    static constexpr float kEverySeconds = 4.0f;
    static constexpr float kDevelopSeconds = 1.5f;
    static constexpr u32 kFlashFrames = 2;
    static constexpr float kCardRadius = 0.8f;
    static constexpr float kCardHeight = 1.5f;

    void Find(u32)
    {
        if (mhPicture != kDynamicTextureHandleInvalid)
            return; // Back from developing.
        mhStand = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, muiStand);
        mhLamp = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Light, muiLamp);
        mhCardTexture = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, muiCard);
        const ResourceHandle hGrain =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, "FilmGrain"_crc);
        // A picture of the screen is as large as the screen.
        muiPictureWidth = gpAPIGraphics->GetScreenWidth(kScreen_Main);
        muiPictureHeight = gpAPIGraphics->GetScreenHeight(kScreen_Main);
        mhPicture = gpAPIGraphics->DynamicTextureCreate(static_cast<u16>(muiPictureWidth),
                                                        static_cast<u16>(muiPictureHeight));
        if (mhStand == kGameObjHandleInvalid || mhPicture == kDynamicTextureHandleInvalid)
            return;
        gpAPIGraphics->TextureReplace(mhCardTexture, hGrain);
        gpAPIGraphics->ClearScreen({0.86f, 0.9f, 0.95f, 1.0f}, kScreen_Main);
        // Objects fade in and out at their fade distances over half a second, and their distances
        // are those authored for the camera's field of view.
        gpAPIGraphics->SetTimeOfDistanceFadeTransition(0.5f);
        gpAPIGraphics->SetFovMultiplierReference(kfPi / 3.0f);

        const BUVector3 vCard = StandOnFloor() + kvAxisY * kCardHeight;
        mhSphere = gpAPIGraphics->ClippableSphereRegister(vCard, kCardRadius);
        gpAPIGraphics->ClippableSphereSetSphere(mhSphere, vCard, kCardRadius);
        gpAPIGraphics->ClippableSphereSetRenderCamMask(mhSphere, 1);
        BUVector3 vCentre{};
        float fRadius = 0.0f;
        gpAPIGraphics->ClippableSphereGetSphere(mhSphere, vCentre, fRadius);
        mvCard = vCentre;

        Tell("The screen is %u by %u, %.2f wide to high%s, one of %u; the card stands at "
             "(%.2f, %.2f, %.2f) within %.1f m, seen by cameras %#x.\n",
             muiPictureWidth, muiPictureHeight, gpAPIGraphics->GetAspectRatio(kScreen_Main),
             gpAPIGraphics->IsWidescreen(kScreen_Main) ? ", wide" : "",
             gpAPIGraphics->GetScreenCount(), vCentre.x, vCentre.y, vCentre.z, fRadius,
             gpAPIGraphics->ClippableSphereGetRenderCamMask(mhSphere));
        Tell("Objects fade over %.2f s, at distances set for a view %.0f degrees wide.\n",
             gpAPIGraphics->GetTimeOfDistanceFadeTransition(),
             gpAPIGraphics->GetFovMultiplierReference() * 180.0f / kfPi);
        FindLamp();
        // A picture kept from an earlier game would be shown until the first of this one.
        char szFile[] = "darkroom.png";
        if (gpAPIGraphics->DynamicTextureLoadFromFile(kGameObjHandleCurrent, nullptr,
                                                      GRImageFormat_PNG, szFile,
                                                      mhPicture) == kImageCodecResult_Success)
            gpAPIGraphics->DynamicTextureReplaceTexture(mhPicture, mhCardTexture);
        mfSince = kEverySeconds - 1.0f; // The first picture a second in.
    }

    /// Sets the stand on the drawn floor under it, if a ray down finds one; its foot's place.
    BUVector3 StandOnFloor()
    {
        BUVector3 vFoot{};
        gpAPIGameObj->GetPos(mhStand, nullptr, nullptr, nullptr, nullptr, &vFoot);
        const BUVector3 vFrom = vFoot + kvAxisY * 1.0f;
        const BUVector3 vDown = -kvAxisY * 3.0f;
        GRRayIntersectionCache cache;
        gpAPIGraphics->RayIntersectBeginCache(vFrom, vDown, 0.2f, cache);
        GRRayIntersectionOut hit{};
        const bool bHit = gpAPIGraphics->RayIntersect(cache, {vFrom, vDown}, hit);
        gpAPIGraphics->RayIntersectEndCache(cache);
        if (!bHit)
            return vFoot;
        gpAPIGameObj->SetPos(mhStand, nullptr, nullptr, nullptr, &hit.vIntersectionPoint);
        return hit.vIntersectionPoint;
    }

    /// The lamp as it is authored, and the light on the card, which sets the flash.
    void FindLamp()
    {
        if (gpAPILight->GetCoffee() != 0x00C0FFEE || mhLamp == kGameObjHandleInvalid)
            return;
        gpAPILight->SetRenderCamMask(mhLamp, nullptr,
                                     gpAPILight->GetRenderCamMask(mhLamp, nullptr) | 1);
        gpAPILight->GetLightInfo(mhLamp, nullptr, mLamp);
        gpAPILight->GetColor(mhLamp, nullptr, mvLampColor);
        gpAPILight->GetShadow3dObjCast(mhLamp, nullptr, mLampShadows);
        gpAPILight->GetShadowMapCast(mhLamp, nullptr, mLampMap);

        // Facing the camera, where the card's face is.
        constexpr u32 kMostLights = 8;
        GameObjHandle hLights[kMostLights] = {};
        float fIntensities[kMostLights] = {};
        AffectingLightsElem point{.vPoint = mvCard,
                                  .vNormal = -kvAxisZ,
                                  .uiLightsToRetrieveCount = kMostLights,
                                  .pLightBuffer = hLights,
                                  .pfIntensityBuffer = fIntensities};
        AffectingLightsParams query{.uiFlags = kAffectingLights_Directional |
                                               kAffectingLights_Point | kAffectingLights_Spot |
                                               kAffectingLights_Ambient,
                                    .uiInputArraySize = 1,
                                    .pElemBuffer = &point};
        gpAPILight->GetAffectingLights(query);
        float fLight = 0.0f;
        bool bLampAmong = false;
        for (u32 i = 0; i < point.uiRetrievedLightCount && i < kMostLights; ++i) {
            fLight += fIntensities[i];
            bLampAmong = bLampAmong || hLights[i] == mhLamp;
        }
        mfFlash = 0.4f / (1.0f + fLight);
        Tell("%u lights reach the card, %.2f in all%s; the flash lifts the brightness by "
             "%.2f.\n",
             point.uiRetrievedLightCount, fLight, bLampAmong ? ", its lamp among them" : "",
             mfFlash);
    }

    void Wait(float fDeltaT)
    {
        mfTime += fDeltaT;
        mfSince += fDeltaT;
        Flash();
        if (mhPicture == kDynamicTextureHandleInvalid || mbAsked)
            return;
        // The clipping pass of the last frame said whether the card was seen.
        if (mfSince < kEverySeconds || !gpAPIGraphics->ClippableSphereIsValid(mhSphere) ||
            !gpAPIGraphics->ClippableSphereIsVisible(mhSphere))
            return;
        mfSince = 0.0f;
        mbAsked = gpAPIGraphics->DynamicTextureGrabScreenshot(mhPicture, kGameObjHandleCurrent,
                                                              nullptr, true, kScreen_Main);
        if (!mbAsked)
            return;
        DisplayParams display;
        gpAPIGraphics->GetDisplayParameters(display);
        mfBrightness = display.fBrightness;
        display.fBrightness = mfBrightness + mfFlash;
        gpAPIGraphics->SetDisplayParameters(display);
        muiFlashLeft = kFlashFrames;
    }

    void Flash()
    {
        if (muiFlashLeft == 0 || --muiFlashLeft > 0)
            return;
        DisplayParams display;
        gpAPIGraphics->GetDisplayParameters(display);
        display.fBrightness = mfBrightness;
        gpAPIGraphics->SetDisplayParameters(display);
    }

    /// The card shows the pictures from the first on, and the first is kept if it can be.
    void ShowPictures()
    {
        gpAPIGraphics->TextureReplace(mhCardTexture, mhCardTexture);
        TextureInfo card{};
        gpAPIGraphics->TextureGetInfo(mhCardTexture, card);
        Tell("The card of %u by %u texels shows pictures of %u by %u.\n", card.uiWidth,
             card.uiHeight, muiPictureWidth, muiPictureHeight);
        gpAPIGraphics->DynamicTextureReplaceTexture(mhPicture, mhCardTexture);
        char szFile[] = "darkroom.png";
        if (gpAPIGraphics->DynamicTextureFileExists(kGameObjHandleCurrent, nullptr, szFile) ==
            kImageCodecResult_Success)
            gpAPIGraphics->DynamicTextureDeleteFile(kGameObjHandleCurrent, nullptr, szFile);
        ImageCodecResults_e eResult = gpAPIGraphics->DynamicTextureSaveToFile(
            kGameObjHandleCurrent, nullptr, mhPicture, GRImageFormat_PNG, szFile);
        if (eResult != kImageCodecResult_Success) {
            // Through memory: the texels out, then encoded.
            u8 texels[64];
            GRImageData image{static_cast<u16>(muiPictureWidth), static_cast<u16>(muiPictureHeight),
                              texels, sizeof(texels), GRImageFormat_RAW};
            eResult = gpAPIGraphics->DynamicTextureLoadImage(kGameObjHandleCurrent, nullptr, image,
                                                             mhPicture);
            if (eResult == kImageCodecResult_Success)
                eResult =
                    gpAPIGraphics->ImageCodecEncode(kGameObjHandleCurrent, nullptr, image,
                                                    GRImageFormat_PNG, texels, sizeof(texels));
        }
        Tell("The darkroom %s its first picture.\n",
             eResult == kImageCodecResult_Success ? "keeps" : "cannot keep");
    }

    /// A red light that casts no shadows.
    void Safelight(u32)
    {
        mfDeveloping = 0.0f;
        mbAsked = false;
        if (mhLamp == kGameObjHandleInvalid)
            return;
        LightInfo red = mLamp;
        red.mfRange = 2.5f;
        red.mfAttStart = red.mfAttEnd = 0.0f; // Only the range, then.
        gpAPILight->SetLightInfo(mhLamp, nullptr, red);
        gpAPILight->SetColor(mhLamp, nullptr, {0.9f, 0.12f, 0.05f});
        gpAPILight->SetShadow3dObjCast(mhLamp, nullptr, {.bCastShadows = false});
        gpAPILight->SetShadowMapCast(mhLamp, nullptr, {.bCastShadows = false});
    }

    void Develop(float fDeltaT)
    {
        mfTime += fDeltaT;
        mfSince += fDeltaT;
        Flash();
        mfDeveloping += fDeltaT;
        if (mfDeveloping >= kDevelopSeconds)
            SetNextState(kState_Waiting);
    }

    /// The lamp as it was.
    void Lamplight(u32)
    {
        if (mhLamp == kGameObjHandleInvalid)
            return;
        gpAPILight->SetLightInfo(mhLamp, nullptr, mLamp);
        gpAPILight->SetRange(mhLamp, nullptr, mLamp.mfAttEnd);
        gpAPILight->SetColor(mhLamp, nullptr, mvLampColor);
        gpAPILight->SetShadow3dObjCast(mhLamp, nullptr, mLampShadows);
        gpAPILight->SetShadowMapCast(mhLamp, nullptr, mLampMap);
        if (muiPictures == 1) {
            BUVector3 vColor{};
            gpAPILight->GetColor(mhLamp, nullptr, vColor);
            Shadow3dObjCast shadows;
            gpAPILight->GetShadow3dObjCast(mhLamp, nullptr, shadows);
            Tell("The darkroom's lamp is back to (%.2f, %.2f, %.2f)%s.\n", vColor.x, vColor.y,
                 vColor.z, shadows.bCastShadows ? ", casting shadows" : "");
        }
    }

    u32 muiStand = 0, muiCard = 0, muiLamp = 0;
    GameObjHandle mhStand = kGameObjHandleInvalid, mhLamp = kGameObjHandleInvalid;
    ResourceHandle mhCardTexture = kResourceHandleInvalid;
    DynamicTextureHandle mhPicture = kDynamicTextureHandleInvalid;
    ClippableSphereHandle mhSphere = kClippableSphereHandleInvalid;
    BUVector3 mvCard{};
    LightInfo mLamp{};
    BUVector3 mvLampColor{};
    Shadow3dObjCast mLampShadows{};
    ShadowMapCast mLampMap{};
    float mfFlash = 0.0f, mfBrightness = 0.0f;
    float mfTime = 0.0f, mfSince = 0.0f, mfDeveloping = 0.0f;
    u32 muiFlashLeft = 0, muiPictures = 0;
    u32 muiPictureWidth = 0, muiPictureHeight = 0;
    bool mbAsked = false;
};

} // namespace

LOGIC_CLASS(Darkroom);
