#include "API/APIAudio2.h"
#include "API/APIDebug.h"
#include "API/APIGameObj.h"
#include "API/APIMessages.h"
#include "API/APIPackage.h"
#include "API/APIParamBlock.h"
#include "BaseUtils/BUCRC.h"
#include "BaseUtils/BUMemory.h"
#include "Logic/LogicClass.h"
#include "Logic/SampleSound.h"

#include <cstdio>

namespace {

/// Streams in the package beyond a gate while the ball is out through it, and lets it go when the
/// ball comes back. Its arguments: the ID of that package; the line of the gate along z, whose sign
/// says which way is out; and the depth on either side of it that the ball must pass, which keeps a
/// ball that dawdles in the gateway from loading and unloading on every frame.
///
/// The gate chimes as the ball goes out, and the music knows whether the ball is in the garden
/// (the state "Place" is "Garden" or "Courtyard").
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
        if (muiPackageID == kPackageID_Invalid || BallDepth() < mfLine + mfMargin)
            return;
        (void)mChime.PlayAt({0.0f, 2.5f, mfOutward * mfLine});
        gpAPIAudio2->SetGameState("Place"_crc, "Garden"_crc);
        gpAPIPackage->Load(muiPackageID, kPKLoadFlag_Activate, kLoadingPriority_High);
        SetNextState(kState_Outside);
    }

    void WatchForComingBack(float)
    {
        if (BallDepth() > mfLine - mfMargin)
            return;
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
        std::printf("Heaps:");
        for (s32 i = 0; i < kMemoryHeap_Count; ++i) {
            const auto heap = static_cast<MemoryHeaps_e>(i);
            if (const u32 uiSize = gpAPIDebug->GetHeapSize(heap))
                std::printf(" %s %u %u %u;", kNames[i], gpAPIDebug->GetHeapUsedSize(heap),
                            gpAPIDebug->GetHeapUsedSizePeak(heap), uiSize);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    u32 muiPackageID = kPackageID_Invalid;
    float mfOutward = 1.0f;
    float mfLine = 0.0f;
    float mfMargin = 0.0f;
    bool mbHeapReport = false;
    GameObjHandle mhBall = kGameObjHandleInvalid;
    SampleSound mChime{"PlayChime"_crc};
};

} // namespace

LOGIC_CLASS(GardenGate);
