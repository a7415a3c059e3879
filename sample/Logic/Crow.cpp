#include "API/APICamera.h"
#include "API/APICutscene.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUMath.h"
#include "Logic/LogicClass.h"

#include <cstdio>

namespace {

/// A crow on a post beside the scarecrow, which flies in two cutscenes of its own: it takes off
/// when the circling ball comes near, at a speed that says how near, and comes back to land once
/// the ball has gone and the post is in the picture. A ball that comes near while it lands holds
/// the landing in the air; one that comes nearer still turns it about. Both flights are keyed from
/// the perch, and a take-off starts wherever the crow is.
class Crow final : public BaseObject {
public:
    explicit Crow(const BaseArgs*) : BaseObject(kState_Count)
    {
        SetStateFn(kState_Starting, StateFn(&Crow::Perch), StateFn(&Crow::Start));
        SetStateFn(kState_Perched, StateFn(&Crow::Perch));
        SetStateFn(kState_Flying, StateFn(&Crow::Fly));
        SetStateFn(kState_Away, StateFn(&Crow::Wait));
        SetNextState(kState_Starting);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (!pData)
            return 0;
        switch (uiMessage) {
        case kMessage_CutsceneObjectStart:
            Place(*static_cast<CutSceneObjectStart_MsgData*>(pData));
            break;
        case kMessage_CutsceneEnd: Ended(*static_cast<const CutsceneEnd_MsgData*>(pData)); break;
        default: return 0;
        }
        return 1;
    }

private:
    enum States_e : u32 {
        kState_Starting,
        kState_Perched,
        kState_Flying,
        kState_Away,
        kState_Count
    };

    static constexpr float kWary = 3.0f;    ///< Metres from the ball on the floor: it holds off.
    static constexpr float kFlees = 2.5f;   ///< And it flies.
    static constexpr float kSafe = 4.0f;    ///< It comes back only with the ball this far.
    static constexpr float kAwayFor = 2.0f; ///< Seconds at the least.
    static constexpr u32 kHeldByBall = 0x1; ///< Who holds the landing.
    static constexpr float kPostRadius = 0.6f;

    [[nodiscard]] static BUVector3 Where(GameObjHandle hObj)
    {
        BUVector3 vPlace{};
        gpAPIGameObj->GetPos(hObj, nullptr, nullptr, nullptr, nullptr, &vPlace);
        return vPlace;
    }

    [[nodiscard]] float BallDistance() const
    {
        return Length(ProjectOnPlane(Where(mhBall) - mvPerch, kvAxisY));
    }

    [[nodiscard]] CutscenePlayParams Params(ResourceHandle hScene) const
    {
        CutscenePlayParams params;
        params.hResCutscene = hScene;
        params.hNotifyObj = kGameObjHandleCurrent;
        return params;
    }

    void Start(u32)
    {
        mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc);
        mhLanding =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_CutScene, "CrowLanding"_crc);
        mhTakeOff =
            gpAPIResource->GetResourceHandleByCRC(kCMResourceType_CutScene, "CrowTakeOff"_crc);
        mvPerch = Where(kGameObjHandleCurrent);
        // It begins as a landing leaves it, on its post.
        if (!gpAPICutscene->ExecuteSkipData(Params(mhLanding)))
            return;
        // Both scenes must take this crow and nothing else.
        const GameObjHandle hSelf = gpAPIGameObj->GetGameObj(kGameObjHandleCurrent, nullptr);
        for (const ResourceHandle hScene : {mhLanding, mhTakeOff})
            mbOwn = mbOwn || (gpAPICutscene->GetObjCount(hScene) == 1 &&
                              gpAPICutscene->GetObjByIndex(hScene, 0) == hSelf);
        // Where the landing comes from, and whether the camera can see it there.
        BUVector3 vFrom{};
        gpAPICutscene->GetBoneFirstFramePosition(kGameObjHandleCurrent, nullptr, 0, mhLanding,
                                                 nullptr, nullptr, nullptr, &vFrom);
        float fAhead = 0.0f;
        const bool bUnseen = !InPicture(mvPerch + vFrom, fAhead);
        Tell("The crow sits on its post; it lands in %.1f s from %.1f m up and %.1f m ahead of "
             "the camera, %s, and takes off in %.1f s.\n",
             gpAPICutscene->GetDuration(mhLanding), vFrom.y, fAhead,
             bUnseen ? "out of the picture" : "in the picture",
             gpAPICutscene->GetDuration(mhTakeOff));
    }

    /// Whether the scene's camera shows a world point, within its view and between its planes;
    /// and how far ahead of the camera it lies, in metres.
    [[nodiscard]] static bool InPicture(const BUVector3& vPoint, float& fAhead)
    {
        const GameObjHandle hCamera = gpAPICamera->GetRenderCam(0);
        BUVector3 vSeen{};
        gpAPICamera->WorldToScreen(hCamera, nullptr, vPoint, kWorldToScreen_Unclamped, vSeen);
        // The depth runs from 0 at the near plane to 1 at the far, as d = (z − n) f / ((f − n) z).
        const float fNear = gpAPICamera->GetNearClipping(hCamera, nullptr);
        const float fFar = gpAPICamera->GetFarClipping(hCamera, nullptr);
        fAhead = fNear * fFar / (fFar - vSeen.z * (fFar - fNear));
        BURect view{};
        gpAPICamera->GetViewRect(hCamera, nullptr, view);
        const float fX = view.x + vSeen.x * view.w, fY = view.y + vSeen.y * view.h;
        return fX >= view.x && fX <= view.Right() && fY >= view.y && fY <= view.y + view.h &&
               vSeen.z >= 0.0f && vSeen.z <= 1.0f;
    }

    /// Each flight is keyed from the perch, facing the world's axes; a take-off starts where the
    /// crow is, so that one that turns a landing about does not jump.
    void Place(CutSceneObjectStart_MsgData& start) const
    {
        start.vStartPos = start.hCutsceneRes == mhTakeOff ? Where(kGameObjHandleCurrent) : mvPerch;
        start.matStartOri = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    }

    void Ended(const CutsceneEnd_MsgData& end)
    {
        if (end.hCutsceneHandle != mhScene)
            return;
        mhScene = kCutsceneHandleInvalid;
        mbPlaying = mbHeld = false;
        if (end.hCutsceneRes == mhLanding) {
            const BUVector3 vAt = Where(kGameObjHandleCurrent);
            Tell("The crow has landed on its post at (%.2f, %.2f, %.2f).\n", vAt.x, vAt.y, vAt.z);
            SetNextState(kState_Perched);
        } else {
            mfAway = 0.0f;
            SetNextState(kState_Away);
        }
    }

    void Perch(float)
    {
        // Only while no scene has it: a landing still holds it until its end is told.
        if (mbOwn &&
            gpAPICutscene->GetPlayingOnObj(kGameObjHandleCurrent, nullptr) ==
                kResourceHandleInvalid &&
            BallDistance() < kFlees)
            TakeOff();
    }

    /// Off at once if its flight is at hand, else as soon as it is, faster the nearer the ball.
    void TakeOff()
    {
        if (mhScene != kCutsceneHandleInvalid) {
            CutsceneStopParams stop;
            stop.hCutsceneHandle = mhScene;
            stop.bStopAudio = true;
            gpAPICutscene->StopNew(stop);
        }
        mhSceneRes = mhTakeOff;
        mbHeld = false;
        mhScene = gpAPICutscene->Play(Params(mhTakeOff));
        mbPlaying = mhScene != kCutsceneHandleInvalid;
        if (mbPlaying)
            Hurry();
        else
            mhScene = gpAPICutscene->Prepare(Params(mhTakeOff));
        SetNextState(kState_Flying);
    }

    void Hurry() const
    {
        const float fBall = BallDistance();
        gpAPICutscene->SetSpeed(mhScene, 1.0f + BUSaturate(kFlees - fBall));
        Tell("The crow takes off with the ball %.2f m away, at %.2f times its pace.\n", fBall,
             gpAPICutscene->GetSpeed(mhScene));
    }

    /// Back once it has been gone a while, the ball is well away and the post is in the picture.
    void Wait(float fDeltaT)
    {
        mfAway += fDeltaT;
        if (mhScene != kCutsceneHandleInvalid || mfAway < kAwayFor || BallDistance() < kSafe)
            return;
        if (!gpAPICamera->IsSphereInFrustum(gpAPICamera->GetRenderCam(0), nullptr, mvPerch,
                                            kPostRadius))
            return;
        mhSceneRes = mhLanding;
        mbPlaying = false;
        mhScene = gpAPICutscene->Prepare(Params(mhLanding));
        if (mhScene != kCutsceneHandleInvalid)
            SetNextState(kState_Flying);
    }

    void Fly(float)
    {
        if (mhScene == kCutsceneHandleInvalid)
            return;
        if (!mbPlaying) {
            CutscenePlayPreparedParams play;
            play.hCutsceneHandle = mhScene;
            mbPlaying = gpAPICutscene->IsPrepared(mhScene) && gpAPICutscene->PlayPrepared(play);
            if (mbPlaying && mhSceneRes == mhTakeOff)
                Hurry();
            else if (mbPlaying)
                Say("The crow comes in to land.");
            return;
        }
        if (mhSceneRes != mhLanding)
            return;
        const float fBall = BallDistance();
        if (fBall < kFlees) {
            TakeOff();
            return;
        }
        const bool bHold = fBall < kWary;
        if (bHold == mbHeld)
            return;
        mbHeld = bHold;
        gpAPICutscene->Pause(mhScene, bHold, kHeldByBall);
        if (bHold) {
            Tell("The crow holds off %.2f s into its landing.\n", gpAPICutscene->GetTime(mhScene));
        }
    }

    GameObjHandle mhBall = kGameObjHandleInvalid;
    ResourceHandle mhLanding = kResourceHandleInvalid, mhTakeOff = kResourceHandleInvalid;
    CutsceneHandle mhScene = kCutsceneHandleInvalid;
    ResourceHandle mhSceneRes = kResourceHandleInvalid; ///< What it plays.
    BUVector3 mvPerch{};
    bool mbOwn = false, mbPlaying = false, mbHeld = false;
    float mfAway = 0.0f;
};

} // namespace

LOGIC_CLASS(Crow);
