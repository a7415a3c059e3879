// What the logic's subtitle manager hears when a sound or a movie with a subtitle starts.

#include "API/APIHUD.h"
#include "API/APITextTypes.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Hud/HUDTxtMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Subtitles, TheManagerHearsTheCountAndTheFirstLinesTimes)
{
    DWDisc disc;
    disc.Main().Add(DWStringTable(
        "Texts", {{"Voice", {{u"one", 0.5f, 1.25f}, {u"two", 1.25f, 2.0f}, {u"three", 2.0f, 3.0f}}},
                  {"Plain", {{u"plain"}}}}));
    TestLogic logic(disc);
    TestEngine engine(disc);

    std::vector<AudioSubTitle_MsgData> heard;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        if (uiMessage == kMessage_SubTitle && name == "Tester")
            heard.push_back(*static_cast<const AudioSubTitle_MsgData*>(pData));
        return 0u;
    };
    const StringHandle hVoice = gpHUDMgrPtr->FindString(kPackageID_Main, "Voice"_crc);
    const StringHandle hPlain = gpHUDMgrPtr->FindString(kPackageID_Main, "Plain"_crc);

    // The engine reads none of a movie's subtitle flags and passes on whatever bits were set.
    constexpr auto kFlags = SubtitleFlags_e(0x5);

    // Without a manager nothing is sent.
    HUDTxtMgr::CheckForSubtitleInMovie(hVoice, kFlags, 9.0f);
    logic.Run([] { gpAPIHUD->SubTitleSetManager(kGameObjHandleCurrent, nullptr); });

    // A movie's is delivered at once; a sound's after the logic's next update.
    HUDTxtMgr::CheckForSubtitleInMovie(hVoice, kFlags, 9.0f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].hAudioHandle, 0xFFFFFFFFu);
    EXPECT_EQ(heard[0].hResSubTitleString, hVoice);
    EXPECT_EQ(heard[0].uiSubTitleSubStringCount, 3u);
    EXPECT_EQ(heard[0].uiSubTitleFlags, kFlags);
    EXPECT_EQ(heard[0].fFirstSubStringStartTime, 0.5f);
    EXPECT_EQ(heard[0].fFirstSubStringEndTime, 1.25f);
    EXPECT_EQ(heard[0].fTotalDuration, 9.0f);

    constexpr ResourceHandle kCue = 0x00420001;
    HUDTxtMgr::CheckForSubtitle2(hPlain, 2.5f, 17, kCue, 3);
    EXPECT_EQ(heard.size(), 1u);
    engine.RunFrames(2);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].hAudioHandle, 17u);
    EXPECT_EQ(heard[1].hResCue, kCue);
    EXPECT_EQ(heard[1].uiSubTitleSubStringCount, 1u);
    EXPECT_EQ(heard[1].uiSubTitleFlags, kSubtitleFlag_None);
    EXPECT_EQ(heard[1].fTotalDuration, 2.5f);
    EXPECT_EQ(heard[1].uiSamplePlayed, 3u);
    EXPECT_EQ(heard[1].uiTotalLoops, 0u);

    // No string, string 0 for a movie, and a package that is not loaded send nothing.
    HUDTxtMgr::CheckForSubtitleInMovie(0, kSubtitleFlag_None, 1.0f);
    HUDTxtMgr::CheckForSubtitleInMovie(kStringHandleInvalid, kSubtitleFlag_None, 1.0f);
    HUDTxtMgr::CheckForSubtitle2(kStringHandleInvalid, 1.0f, 1, kCue, 0);
    HUDTxtMgr::CheckForSubtitle2(MakeStringHandle(40, 0, 0), 1.0f, 1, kCue, 0);
    engine.RunFrames(2);
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
