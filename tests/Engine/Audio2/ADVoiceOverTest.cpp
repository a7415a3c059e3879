// A voice line that names an animation plays it on the 3D object that speaks it.

#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Animation/AnimRig.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Audio2/ADAudioHandle.h"
#include "Engine/Audio2/ADAudioObject.h"

namespace {

/// The figure with an emitter of its own, and a line "Line" whose extra header names "Wave".
class VoiceOver : public AnimRig {
protected:
    VoiceOver()
    {
        AddAnim("Wave", 1.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "WaveCue"}}});
        level.Add(DWSoundBankResource("Lines", {{.name = "Say"}, {.name = "Answer"}}, {}));
        StartFigure();
        mpEmitter = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(&Fig(), true, kBoneIDNone, true,
                                                                  true, false);
        const u8 kData[4] = {};
        BUMemStream stream(kData);
        EXPECT_TRUE(gpAudioBankMgrPtr->LoadExtraHeaderInfos(
            {.uiFileCRC = "Line"_crc, .uiAnimCRC = "Wave"_crc, .uiDataExtraHeaderSize = 4}, stream,
            0xFFFF));
    }
    ~VoiceOver() override { gpAudioBankMgrPtr->UnloadExtraHeaderInfos("Line"_crc); }

    ADAudioHandle* Line(const char* pszEvent)
    {
        const ResourceHandle hEvent = gpResourceMgrPtr->GetResourceHandleByCRC(
            kCMResourceType_AudioEvent, DWNameCRC(pszEvent));
        const AudioHandle h = gpAudio2MgrPtr->GetNewAudioHandle(mpEmitter, hEvent, 1e18f,
                                                                kGameObjHandleInvalid, nullptr);
        return gpAudio2MgrPtr->GetHandle(h);
    }

    ANAnimationHandler& Animation() { return *Fig().GetAnimHandler(); }

    ADAudioObject* mpEmitter = nullptr;
};

} // namespace

TEST_F(VoiceOver, ALinesAnimationPlaysOnItsSpeakerUntilTheLineEnds)
{
    // The figure animates already, so that its handler runs each frame.
    (void)Play("main", "Wave");
    engine->RunFrames();
    ADAudioHandle* pSay = Line("Say");
    ASSERT_NE(pSay, nullptr);
    mpEmitter->CallbackMarker(pSay, "Line[start]");
    EXPECT_EQ(Animation().muiDesiredVOAnimationFileCRC, "Wave"_crc);
    EXPECT_EQ(Animation().mhAudioHandle, pSay->mhHandle);
    engine->RunFrames();
    EXPECT_NE(Animation().mpVOAnimationBlendTree, nullptr) << "the animation plays over the tree";

    // A second line takes over; the end of the first leaves it be, its own end stops it.
    ADAudioHandle* pAnswer = Line("Answer");
    ASSERT_NE(pAnswer, nullptr);
    mpEmitter->CallbackMarker(pAnswer, "Line[again]");
    mpEmitter->CallbackEndOfEvent(pSay);
    EXPECT_EQ(Animation().muiDesiredVOAnimationFileCRC, "Wave"_crc);
    EXPECT_EQ(Animation().mhAudioHandle, pAnswer->mhHandle);
    mpEmitter->CallbackEndOfEvent(pAnswer);
    EXPECT_EQ(Animation().muiDesiredVOAnimationFileCRC, 0xFFFFFFFFu);
    engine->RunFrames(2);
    EXPECT_EQ(Animation().mpVOAnimationBlendTree, nullptr);
}

TEST_F(VoiceOver, ASpeakerThatStopsItsSoundsStopsTheLinesAnimation)
{
    (void)Play("main", "Wave");
    engine->RunFrames();
    ADAudioHandle* pSay = Line("Say");
    ASSERT_NE(pSay, nullptr);
    mpEmitter->CallbackMarker(pSay, "Line[start]");
    ASSERT_EQ(Animation().muiDesiredVOAnimationFileCRC, "Wave"_crc);
    // The emitter leaves its owner at once; the line's end comes later, to nobody.
    Fig().StopAllSounds();
    EXPECT_EQ(Animation().muiDesiredVOAnimationFileCRC, 0xFFFFFFFFu);
    engine->RunFrames(2);
    EXPECT_EQ(Animation().mpVOAnimationBlendTree, nullptr);
}

TEST_F(VoiceOver, ALineAlreadyUnderWayTakesItsAnimationAlongToWhereItIs)
{
    (void)Play("main", "Wave");
    engine->RunFrames();
    struct Case {
        float fSoundTime; // Seconds of the line already played when its animation starts.
        float fAnimTime;  // Where the animation then starts, before this frame's step.
    };
    u32 uiPlayingId = 0x5100;
    for (const Case& c : {Case{0.5f, 0.5f}, {0.005f, 0.0f}}) {
        ADAudioHandle* pSay = Line("Say");
        ASSERT_NE(pSay, nullptr);
        pSay->SetPlayingId(++uiPlayingId);
        engine->RunFrames(2);
        // Earlier sounds of the event make up the whole time: the kit knows no place in this one.
        pSay->AddSoundDuration(c.fSoundTime);
        pSay->AddSoundDuration(1.0f);
        ASSERT_NEAR(pSay->GetCumulTime(), c.fSoundTime, 1e-6f);

        mpEmitter->CallbackMarker(pSay, "Line[start]");
        engine->RunFrames();
        ASSERT_NE(Animation().mpVOAnimationBlendTree, nullptr);
        const ANAnimSlot* pSlot =
            Animation().mpVOAnimationBlendTree->AnimCueGet(1)->GetCurrentAnim();
        ASSERT_NE(pSlot, nullptr);
        EXPECT_NEAR(pSlot->GetTime() - gpEngineMgrPtr->mEngineTimer.mfDelta, c.fAnimTime, 1e-4f)
            << c.fSoundTime;

        mpEmitter->CallbackEndOfEvent(pSay);
        engine->RunFrames(2);
        ASSERT_EQ(Animation().mpVOAnimationBlendTree, nullptr);
    }
}

TEST_F(VoiceOver, AMarkerNamesItsFileWithoutItsLastBracketedPart)
{
    ADAudioHandle* pSay = Line("Say");
    ASSERT_NE(pSay, nullptr);
    const struct {
        const char* pszLabel;
        bool bNamesLine;
    } cases[] = {
        {"Line[start]", true}, {"Line", true},   {"Line[a][b]", false},
        {"Line[", false},      {"Line]", false}, {"Li[ne]", false},
    };
    for (const auto& c : cases) {
        Animation().muiDesiredVOAnimationFileCRC = 0xFFFFFFFF;
        mpEmitter->CallbackMarker(pSay, c.pszLabel);
        EXPECT_EQ(Animation().muiDesiredVOAnimationFileCRC == "Wave"_crc, c.bNamesLine)
            << c.pszLabel;
    }
}
