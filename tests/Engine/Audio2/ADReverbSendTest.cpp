#include "API/APIAudio2.h"
#include "API/APIResource.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Support/LogicRig.h"

#include <gtest/gtest.h>

namespace {

constexpr float kHalfSide = 10.0f;
constexpr float kFade = 10.0f;

/// A level with a square hall of reverb 20 units wide that fades in over its first 10 units, and a
/// positioned event to place sounds with.
class ReverbSend : public LogicRig {
protected:
    void SetUp() override
    {
        disc.Main().Add(DWSoundBankResource("Steps", {{.name = "Step", .uiFlags = 0x10}}, {}));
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
            hHandle = gpAPIAudio2->TriggerEventAtPos(vPos, BUVector3(0.0f, 0.0f, 1.0f), hStep,
                                                     kGameObjHandleCurrent, nullptr, 0);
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
