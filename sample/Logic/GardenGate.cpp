#include "API/APIAudio2.h"
#include "API/APICamera.h"
#include "API/APICutscene.h"
#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIGameObj.h"
#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/BUMemory.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

#include <cstdio>
#include <utility>

namespace {

/// Streams in the package beyond a gate while the ball is out through it, and lets it go when the
/// ball comes back. Its arguments: the ID of that package; the line of the gate along z, whose sign
/// says which way is out; and the depth on either side of it that the ball must pass, which keeps a
/// ball that dawdles in the gateway from loading and unloading on every frame.
///
/// The gate chimes as the ball goes out, and the music knows whether the ball is in the garden
/// (the state "Place" is "Garden" or "Courtyard").
///
/// The first time the ball goes out, the garden's cutscene plays, seen through its own camera;
/// button B skips it, and it stops if the ball comes back before it has ended. Its actors go back
/// to where they were when it ends. A game saved before then and loaded plays it again on the next
/// visit.
///
/// With "-HeapReport" it also says how full the engine's heaps are each time the garden has gone.
class GardenGate final : public BaseObject {
public:
    explicit GardenGate(const BaseArgs* pArgs) : BaseObject(kState_Count)
    {
        BUByteReader in = ReadParams(pArgs, "GardenGate"_crc);
        muiPackageID = in.U32();
        const float fLine = in.F32();
        mfOutward = fLine < 0.0f ? -1.0f : 1.0f;
        mfLine = mfOutward * fLine;
        mfMargin = in.F32();
        if (!in.Ok())
            muiPackageID = kPackageID_Invalid;
        gpAPIDebug->GetCmdLineBoolOption("HeapReport", &mbHeapReport);
        SetStateFn(kState_Inside, StateFn(&GardenGate::WatchForLeaving),
                   StateFn(&GardenGate::Find));
        SetStateFn(kState_Outside, StateFn(&GardenGate::WatchForComingBack));
        SetNextState(kState_Inside);
    }

    u32 HandleMessage(u32 uiMessage, void* pData) override
    {
        if (mScene.HandleMessage(uiMessage, pData))
            return 1;
        if (!pData || *static_cast<u32*>(pData) != muiPackageID)
            return 0;
        if (uiMessage == kMessage_PackageActivated)
            Say("The garden beyond the gate has come in.");
        else if (uiMessage == kMessage_PackageUnloaded) {
            Say("The garden beyond the gate has gone.");
            if (mbHeapReport)
                ReportHeaps();
        } else
            return 0;
        return 1;
    }

private:
    enum States_e : u32 { kState_Inside, kState_Outside, kState_Count };

    /// The garden's cutscene: played once a game, through its own camera, until it ends or B
    /// skips it.
    class FirstVisitScene {
    public:
        void Start()
        {
            // A scene still under way is left to finish, even when a load has made it unseen.
            if (GardenSceneSeen() || mhScene != kCutsceneHandleInvalid)
                return;
            SetGardenSceneSeen(true);
            CutscenePlayParams params;
            mhResource =
                gpAPIResource->GetResourceHandleByCRC(kCMResourceType_CutScene, "GardenScene"_crc);
            params.hResCutscene = mhResource;
            params.hNotifyObj = kGameObjHandleCurrent;
            params.uiCutsceneFlags = kCutsceneFlag_FollowSoundtracks;
            mhScene = gpAPICutscene->Prepare(params);
        }

        /// The scene's actors and camera are the garden's, which is about to go: the scene ends
        /// now, and only what its soundtrack still has to say is heard out.
        void Leave() const
        {
            if (mhScene != kCutsceneHandleInvalid && mbShowing)
                gpAPICutscene->Stop(mhScene);
        }

        void WatchForSkip() const
        {
            if (mhScene == kCutsceneHandleInvalid || !mbShowing)
                return;
            if (gpAPIInput->GetPadInput(0)[kPadInput_B] > 0.5f &&
                gpAPIInput->GetLastPadInput(0)[kPadInput_B] <= 0.5f) {
                CutsceneSkipParams skip;
                skip.hCutsceneHandle = mhScene;
                gpAPICutscene->Skip(skip);
            }
        }

        /// Whether the message was the cutscene's.
        bool HandleMessage(u32 uiMessage, void* pData)
        {
            if (mhScene == kCutsceneHandleInvalid || !pData)
                return false;
            const auto& data = *static_cast<const Cutscene_MsgData*>(pData);
            const bool bOurs = IsCutsceneMessage(uiMessage) && data.hCutsceneHandle == mhScene;
            if (!bOurs)
                return false;
            switch (uiMessage) {
            case kMessage_CutscenePrepared:
                static_cast<CutscenePrepared_MsgData*>(pData)->bPlayNow = true;
                Show();
                break;
            case kMessage_CutsceneObjectStart: {
                // The actors' keys are their own: each plays where it stands.
                auto& start = *static_cast<CutSceneObjectStart_MsgData*>(pData);
                BUVector3 vRight{}, vUp{}, vAt{};
                gpAPIGameObj->GetPos(start.hObjectHandle, nullptr, &vRight, &vUp, &vAt,
                                     &start.vStartPos);
                start.matStartOri = {
                    {vRight.x, vRight.y, vRight.z, vUp.x, vUp.y, vUp.z, vAt.x, vAt.y, vAt.z}};
                break;
            }
            case kMessage_CutsceneObjectStop: {
                // Back to where it stood before the scene took it.
                auto& stop = *static_cast<CutSceneObjectStop_MsgData*>(pData);
                stop.vEndPos = stop.vObjStartPos;
                stop.matEndOri = stop.matObjStartOri;
                break;
            }
            case kMessage_CutsceneWaitsForData: TellScene("waits for the disc"); break;
            case kMessage_CutsceneDataArrived: TellScene("goes on"); break;
            case kMessage_CutsceneAllDataLoaded: TellScene("has all its data"); break;
            case kMessage_CutsceneEnd: Hide(); break;
            case kMessage_CutsceneFreed: mhScene = kCutsceneHandleInvalid; break;
            default: break;
            }
            return true;
        }

    private:
        static bool IsCutsceneMessage(u32 uiMessage)
        {
            switch (uiMessage) {
            case kMessage_CutsceneEnd:
            case kMessage_CutsceneWaitsForData:
            case kMessage_CutsceneDataArrived:
            case kMessage_CutsceneAllDataLoaded:
            case kMessage_CutsceneObjectStart:
            case kMessage_CutsceneObjectStop:
            case kMessage_CutscenePrepared:
            case kMessage_CutsceneFreed: return true;
            default: return false;
            }
        }

        void Show()
        {
            mhGameCamera = gpAPICamera->GetRenderCam(0);
            const GameObjHandle hCamera =
                gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "SceneCamera"_crc);
            // The camera rides the rig, whose keys also say what lens the scene is seen through.
            float fFOV = 0.0f;
            if (gpAPICutscene->GetFirstFrameFOV(
                    gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_3dObj, "SceneRig"_crc),
                    nullptr, mhResource, fFOV) &&
                fFOV > 0.0f) {
                gpAPICamera->SetFOVAngle(hCamera, nullptr, fFOV);
                Tell("The garden's cutscene is seen through a lens %.1f degrees high.\n",
                     fFOV * 180.0f / kfPi);
            }
            gpAPICamera->SetRenderCam(hCamera, nullptr, 0);
            mbShowing = true;
            TellHud(kSampleMessage_CutsceneBegins);
            TellScene("begins");
        }

        void Hide()
        {
            if (!std::exchange(mbShowing, false))
                return;
            gpAPICamera->SetRenderCam(mhGameCamera, nullptr, 0);
            TellHud(kSampleMessage_CutsceneEnds);
            TellScene("ends");
        }

        static void TellScene(const char* pszWhat)
        {
            Tell("The garden's cutscene %s in frame %u.\n", pszWhat, gpAPIEngine->GetFrameCount());
        }

        bool mbShowing = false;
        CutsceneHandle mhScene = kCutsceneHandleInvalid;
        ResourceHandle mhResource = kResourceHandleInvalid;
        GameObjHandle mhGameCamera = kGameObjHandleInvalid;
    };

    void Find(u32) { mhBall = gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, "Ball"_crc); }

    [[nodiscard]] float BallDepth() const
    {
        BUVector3 vBall{};
        gpAPIGameObj->GetPos(mhBall, nullptr, nullptr, nullptr, nullptr, &vBall);
        return mfOutward * vBall.z;
    }

    void WatchForLeaving(float)
    {
        (void)mChime.Ready();
        mScene.WatchForSkip();
        if (muiPackageID == kPackageID_Invalid || BallDepth() < mfLine + mfMargin)
            return;
        (void)mChime.PlayAt({0.0f, 2.5f, mfOutward * mfLine});
        gpAPIAudio2->SetGameState("Place"_crc, "Garden"_crc);
        gpAPIPackage->Load(muiPackageID, kPKLoadFlag_Activate, kLoadingPriority_High);
        mScene.Start();
        SetNextState(kState_Outside);
    }

    void WatchForComingBack(float)
    {
        mScene.WatchForSkip();
        if (BallDepth() > mfLine - mfMargin)
            return;
        mScene.Leave();
        gpAPIPackage->Unload(muiPackageID);
        gpAPIAudio2->SetGameState("Place"_crc, "Courtyard"_crc);
        SetNextState(kState_Inside);
    }

    /// One line: for each heap that exists, its name, then the bytes in use, the most that have
    /// been in use, and its size.
    static void ReportHeaps()
    {
        static constexpr const char* kNames[kMemoryHeap_Count] = {
            "Main", "Small", "Medium", "Custom", "PostFX", "Debug", "Network"};
        Tell("Heaps:");
        for (s32 i = 0; i < kMemoryHeap_Count; ++i) {
            const auto heap = static_cast<MemoryHeaps_e>(i);
            if (const u32 uiSize = gpAPIDebug->GetHeapSize(heap))
                Tell(" %s %u %u %u;", kNames[i], gpAPIDebug->GetHeapUsedSize(heap),
                     gpAPIDebug->GetHeapUsedSizePeak(heap), uiSize);
        }
        Tell("\n");
    }

    u32 muiPackageID = kPackageID_Invalid;
    float mfOutward = 1.0f;
    float mfLine = 0.0f;
    float mfMargin = 0.0f;
    bool mbHeapReport = false;
    GameObjHandle mhBall = kGameObjHandleInvalid;
    SampleSound mChime{"PlayChime"_crc};
    FirstVisitScene mScene;
};

} // namespace

LOGIC_CLASS(GardenGate);
