#include "API/API3dObj.h"
#include "API/APIEngine.h"
#include "API/APIGameObj.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "Logic/LogicClass.h"

#include <cstdio>
#include <utility>

namespace {

/// Looks after the pavilion, a package of its own: asks for it to be kept in the cache and loaded,
/// activates it when it has come, slows its time to half, and sends it away with a reload, which
/// brings it back fresh. The second time it hides the lamp from every camera a moment, then lets
/// the package go for good. Its arguments "Pavilion": the package's ID.
class Pavilion final : public BaseObject {
public:
    explicit Pavilion(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "Pavilion"_crc);
        muiPackageID = in.U32();
        if (!in.Ok())
            muiPackageID = kPackageID_Invalid;
        SetStateFn(kState_Coming, StateFn(&Pavilion::WaitForIt), StateFn(&Pavilion::Ask));
        SetStateFn(kState_Shown, StateFn(&Pavilion::Show));
        SetStateFn(kState_Gone, StateFn(&Pavilion::Idle));
        SetNextState(kState_Coming);
    }

private:
    enum States_e : u32 { kState_Coming, kState_Shown, kState_Gone, kState_Count };
    static constexpr PKLoadFlags_e kLoadFlags = kPKLoadFlag_HiResTexturesWanted;
    static constexpr u32 kCachePriority = 10; ///< Low: it is a small package.
    static constexpr u32 kEveryCamera = 0xFFFFFFFF;
    static constexpr float kSlowAt = 3.0f; ///< Seconds into the first visit.
    static constexpr float kSlowScale = 0.5f;
    static constexpr float kReloadAt = 6.0f; ///< Seconds into the first visit.
    static constexpr float kHideAt = 1.0f;   ///< Seconds into the second visit, for half a second.
    static constexpr float kShowAt = 1.5f;
    static constexpr float kLeaveAt = 3.0f; ///< Seconds into the second visit.

    void Ask(u32)
    {
        // A reload brings the package back by itself.
        if (muiPackageID == kPackageID_Invalid || muiVisits > 0)
            return;
        gpAPIPackage->SetCachePriority(muiPackageID, kCachePriority);
        gpAPIPackage->Cache(muiPackageID);
        gpAPIPackage->Load(muiPackageID, kLoadFlags, kLoadingPriority_Low);
        TellFrame("is asked for", gpAPIPackage->IsLoading(muiPackageID) ? "loading" : "waiting");
    }

    void WaitForIt(float)
    {
        if (muiPackageID == kPackageID_Invalid || !gpAPIPackage->IsLoaded(muiPackageID))
            return;
        gpAPIPackage->EnableHiResTextureLoading(muiPackageID);
        mbActivating = gpAPIPackage->Activate(muiPackageID, true, false);
        mfTime = 0.0f;
        SetNextState(kState_Shown);
    }

    void Show(float fDeltaT)
    {
        const float fBefore = mfTime;
        mfTime += fDeltaT;
        const auto due = [&](float fAt) { return fBefore < fAt && mfTime >= fAt; };
        // The package activates in its own update, after the frame that asked.
        if (std::exchange(mbActivating, false)) {
            Tell("The pavilion has come in frame %u: active %s, time scale %.2f.\n",
                 gpAPIEngine->GetFrameCount(),
                 gpAPIPackage->IsActivated(muiPackageID) ? "yes" : "no",
                 static_cast<double>(gpAPIPackage->GetTimeScale(muiPackageID)));
        }
        if (muiVisits == 0) {
            if (due(kSlowAt)) {
                gpAPIPackage->SetTimeScale(muiPackageID, kSlowScale);
                Tell("The pavilion slows to %.2f in frame %u.\n",
                     static_cast<double>(gpAPIPackage->GetTimeScale(muiPackageID)),
                     gpAPIEngine->GetFrameCount());
            }
            if (due(kReloadAt)) {
                (void)gpAPIPackage->Activate(muiPackageID, false, false);
                gpAPIPackage->Reload(muiPackageID, kLoadFlags, kLoadingPriority_Low);
                TellFrame("goes to come back",
                          gpAPIPackage->IsUnloading(muiPackageID) ? "unloading" : "still here");
                ++muiVisits;
                SetNextState(kState_Coming);
            }
            return;
        }
        if (due(kHideAt))
            gpAPIPackage->SetRenderCamMask(muiPackageID, 0);
        // What the camera drew shows a frame later.
        if (due(kHideAt + 0.1f) || due(kShowAt + 0.1f))
            TellFrame("lamp", LampDrawn() ? "drawn" : "hidden");
        if (due(kShowAt))
            gpAPIPackage->SetRenderCamMask(muiPackageID, kEveryCamera);
        if (due(kLeaveAt)) {
            (void)gpAPIPackage->Activate(muiPackageID, false, false);
            gpAPIPackage->SetLoadFlags(muiPackageID, kPKLoadFlag_CloseStream);
            gpAPIPackage->Unload(muiPackageID);
            TellFrame("goes for good",
                      gpAPIPackage->IsLoaded(muiPackageID) ? "still loaded" : "gone");
            SetNextState(kState_Gone);
        }
    }

    void Idle(float) {}

    static bool LampDrawn()
    {
        const GameObjHandle hLamp =
            gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "PavilionLamp"_crc);
        return hLamp != kGameObjHandleInvalid && gpAPI3dObj->IsVisible(hLamp, nullptr);
    }

    static void TellFrame(const char* pszWhat, const char* pszHow)
    {
        Tell("The pavilion %s in frame %u: %s.\n", pszWhat, gpAPIEngine->GetFrameCount(), pszHow);
    }

    u32 muiPackageID = kPackageID_Invalid;
    u32 muiVisits = 0;
    bool mbActivating = false;
    float mfTime = 0.0f; ///< Seconds of this visit, in the scene's time.
};

} // namespace

LOGIC_CLASS(Pavilion);
