#include "API/APIAudio2.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOZone.h"
#include "Support/LogicRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kHalfSide = 10.0f;
constexpr float kFade = 10.0f;

/// A level with a square hall of reverb 20 units wide that fades in over its first 10 units, and a
/// positioned event to place sounds with.
class ReverbSend : public LogicRig {
protected:
    void SetUp() override
    {
        disc.Main().Add(
            DWSoundBankResource("Steps", {{.name = "Step", .uiFlags = kRZAudioEvent_3D}}, {}));
        level.Add(DWGameObj{.name = "Hall"}.Resource(DWZone{.points = {{-kHalfSide, -kHalfSide},
                                                                       {kHalfSide, -kHalfSide},
                                                                       {kHalfSide, kHalfSide},
                                                                       {-kHalfSide, kHalfSide}},
                                                            .fHeight = 5.0f,
                                                            .reverb = "HallReverb",
                                                            .fReverbFadeDistance = kFade}));
        Start();
        LoadLevel();
        // Positioned sounds are placed only for someone to hear them.
        logic.Run([] { gpAPIAudio2->SetListener(0, kGameObjHandleCurrent, nullptr); });
        hStep = gpAPIResource->GetResourceHandleByCRC(kCMResourceType_AudioEvent, "Step"_crc);
        ASSERT_NE(hStep, kResourceHandleInvalid);
    }

    /// The send of a sound started at that place, once the manager has placed it.
    ADObjectReverbInfos SendAt(const BUVector3& vPos)
    {
        AudioHandle hHandle = kAudioHandleInvalid;
        logic.Run([&] {
            hHandle =
                gpAPIAudio2->TriggerEventAtPos(vPos, BUVector3(0.0f, 0.0f, 1.0f), hStep,
                                               kGameObjHandleCurrent, nullptr, kADTrigger_None);
        });
        EXPECT_NE(hHandle, kAudioHandleInvalid);
        const ADAudioHandle* pHandle = gpAudio2MgrPtr->GetHandle(hHandle);
        if (!pHandle)
            return {};
        const AudioObjectHandle hObject = pHandle->mpAudioObject->GetHandle();
        engine->RunFrames(2);
        const ADAudioObject* pObject = gpAudio2MgrPtr->GetObject(hObject);
        EXPECT_NE(pObject, nullptr);
        return pObject ? pObject->mReverbs[0] : ADObjectReverbInfos{};
    }

    ResourceHandle hStep = kResourceHandleInvalid;
};

} // namespace

TEST_F(ReverbSend, FadesInFromTheZonesEdge)
{
    // Distances to the nearest edge of the outline: 5 of 10 is half the send, 10 or more is all
    // of it.
    const struct {
        BUVector3 vPos;
        float fLevel;
    } cases[] = {
        {{0.0f, 0.0f, kHalfSide - 5.0f}, 0.5f},
        {{kHalfSide - 2.5f, 0.0f, 0.0f}, 0.25f},
        {{0.0f, 0.0f, 0.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        const ADObjectReverbInfos send = SendAt(c.vPos);
        EXPECT_EQ(send.reverb.auxBusID, "HallReverb"_crc) << c.vPos.x << " " << c.vPos.z;
        EXPECT_NEAR(send.reverb.fControlValue, c.fLevel, 1e-5f) << c.vPos.x << " " << c.vPos.z;
    }
    // Outside the hall nothing is sent.
    EXPECT_EQ(SendAt({kHalfSide + 3.0f, 0.0f, 0.0f}).reverb.auxBusID, 0xFFFFFFFFu);
}

namespace {

/// Five zones of reverb over one another, in this order: two of one reverb and three of others.
class ReverbZones : public LogicRig {
protected:
    void SetUp() override
    {
        disc.Main().Add(
            DWSoundBankResource("Steps", {{.name = "Step", .uiFlags = kRZAudioEvent_3D}}, {}));
        for (const auto& [name, reverb, uiPriority] : kZones) {
            level.Add(DWGameObj{.name = name}.Resource(
                DWZone{.points = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}},
                       .fHeight = 5.0f,
                       .reverb = reverb,
                       .uiReverbPriority = uiPriority}));
        }
        Start();
        LoadLevel();
    }

    GOZone* Zone(const char* pszName) const
    {
        return static_cast<GOZone*>(gpGameObjMgrPtr->GetObj(logic.Find(pszName)));
    }

    struct ZoneOf {
        const char* pszName;
        const char* pszReverb;
        u32 uiPriority;
    };
    static constexpr ZoneOf kZones[] = {
        {"HallLow", "Hall", 1}, {"HallHigh", "Hall", 5}, {"Cave", "Cave", 3},
        {"Room", "Room", 2},    {"Pit", "Pit", 4},
    };
};

} // namespace

TEST_F(ReverbZones, APointHearsItsHighestZonesOncePerReverb)
{
    // One zone per reverb, the higher of the two halls; of the four reverbs the three highest,
    // the last comer taking the place of the lowest.
    GOZone* ppZones[3] = {};
    gpAudio2MgrPtr->GetZonesReverbFromPos2(BUVector3(0.0f, 1.0f, 0.0f), ppZones, 3);
    EXPECT_EQ(ppZones[0], Zone("HallHigh"));
    EXPECT_EQ(ppZones[1], Zone("Cave"));
    EXPECT_EQ(ppZones[2], Zone("Pit"));

    GOZone* ppOne[1] = {};
    gpAudio2MgrPtr->GetZonesReverbFromPos2(BUVector3(0.0f, 1.0f, 0.0f), ppOne, 1);
    EXPECT_EQ(ppOne[0], Zone("HallHigh"));
    gpAudio2MgrPtr->GetZonesReverbFromPos2(BUVector3(20.0f, 1.0f, 0.0f), ppZones, 3);
    EXPECT_EQ(ppZones[0], nullptr);
}

TEST_F(ReverbZones, ABusOutlivesItsLastUserByTenSecondsOrByAFrameWithReverbsOff)
{
    const u32 uiCave = "Cave"_crc;
    const auto Unused = [&](float fSeconds) {
        const u32 uiFrames = static_cast<u32>(std::ceil(fSeconds / FrameTime()));
        engine->RunFrames(uiFrames);
    };
    ASSERT_TRUE(gpAudio2MgrPtr->ActivateReverb(uiCave));
    gpAudio2MgrPtr->DeActivateReverb(uiCave);
    Unused(9.0f);
    // Taken again within ten seconds, it is the same bus, and its time starts again.
    const ADWwiseReverbRef* pBus = gpAudio2MgrPtr->FindReverbBus(uiCave);
    ASSERT_NE(pBus, nullptr);
    EXPECT_EQ(pBus->pZoneList->pZone, Zone("Cave"));
    ASSERT_TRUE(gpAudio2MgrPtr->ActivateReverb(uiCave));
    EXPECT_EQ(gpAudio2MgrPtr->FindReverbBus(uiCave), pBus);
    gpAudio2MgrPtr->DeActivateReverb(uiCave);
    Unused(9.0f);
    EXPECT_NE(gpAudio2MgrPtr->FindReverbBus(uiCave), nullptr);
    Unused(1.5f);
    EXPECT_EQ(gpAudio2MgrPtr->FindReverbBus(uiCave), nullptr);

    // With reverbs off an unused bus goes in the next frame, and a used one stays.
    const u32 uiPit = "Pit"_crc;
    ASSERT_TRUE(gpAudio2MgrPtr->ActivateReverb(uiCave));
    ASSERT_TRUE(gpAudio2MgrPtr->ActivateReverb(uiPit));
    gpAudio2MgrPtr->DeActivateReverb(uiCave);
    engine->RunFrames();
    gpAudio2MgrPtr->SetReverbActive(false);
    engine->RunFrames();
    EXPECT_EQ(gpAudio2MgrPtr->FindReverbBus(uiCave), nullptr);
    EXPECT_NE(gpAudio2MgrPtr->FindReverbBus(uiPit), nullptr);
    gpAudio2MgrPtr->SetReverbActive(true);
}
