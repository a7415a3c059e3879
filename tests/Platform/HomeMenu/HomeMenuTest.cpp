#include "Platform/HomeMenu/HBM.h"
#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// The menu over a white game, in the projection that the engine gives it on a 4:3 television.
class Menu : public testing::Test, protected TestGPU {
protected:
    bool Create(std::string_view layout = {}, std::string_view config = {}, s32 iOpaque = 0)
    {
        HBMDataInfo info = {.layoutBuf = layout.empty() ? nullptr : layout.data(),
                            .configBuf = config.empty() ? nullptr : config.data(),
                            .mem = memory.data(),
                            .sound_callback = [](HBMSound_e eSound) { sSounds.push_back(eSound); },
                            .backFlag = iOpaque,
                            .configBufSize = u32(config.size()),
                            .memSize = u32(memory.size()),
                            .frameDelta = 2.0f,
                            .adjust = {1.0f, 1.0f},
                            .layoutBufSize = u32(layout.size())};
        return HBMCreate(&info);
    }

    /// Shows the menu for a frame past its fade.
    GXImage Show(const HBMControllerData& remotes = {})
    {
        HBMInit();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(HBMCalc(&remotes), kHBMSelect_None);
        DrawQuad({}, kWhite);
        float projection[4][4];
        C_MTXOrtho(projection, 240, -240, -304, 304, 0, 500);
        GXSetProjection(projection, GX_ORTHOGRAPHIC);
        HBMDraw();
        return GXReadFrameBuffer();
    }

    /// Remote 0 presses these buttons in one frame.
    static HBMSelection_e Press(u32 uiButtons)
    {
        static KPADStatus sSample;
        sSample = {.trig = uiButtons};
        HBMControllerData remotes = {};
        remotes.remotes[0] = {.pSample = &sSample, .eDevice = kWPADDevice_Remote};
        const HBMSelection_e eSelection = HBMCalc(&remotes);
        HBMUpdateSound();
        return eSelection;
    }

    std::vector<u8> memory = std::vector<u8>(0x80000);
    static inline std::vector<HBMSound_e> sSounds;
};

TEST_F(Menu, DimsTheGameAndDrawsItsBars)
{
    ASSERT_TRUE(Create());
    const GXImage image = Show();
    // Between the bars the game shows through the dimming: 255 (1 - 150/255).
    EXPECT_THAT(image.At(320, 120), IsRGB(105, 105, 105));
    // The top bar, 235/255 of its colour over that.
    EXPECT_THAT(image.At(20, 10), IsColorNear(GXColor{30, 34, 45, 255}, 2));
    // "Close" is under the cross, and highlit, at x 175, y 195 of the projection.
    EXPECT_THAT(image.At(504, 45), IsRGB(120, 200, 255));
}

TEST_F(Menu, AnOpaqueBackgroundHidesTheGame)
{
    ASSERT_TRUE(Create({}, {}, 1));
    EXPECT_THAT(Show().At(320, 120), IsRGB(0, 0, 0));
}

TEST_F(Menu, ASelectionComesOnceTheMenuHasFadedOut)
{
    ASSERT_TRUE(Create());
    Show();
    sSounds.clear();
    EXPECT_EQ(Press(kWPADButton_Down), kHBMSelect_None);
    EXPECT_EQ(HBMGetFocus(), 2u); // Reset
    EXPECT_EQ(Press(kWPADButton_A), kHBMSelect_None);
    EXPECT_EQ(sSounds, (std::vector{kHBMSound_Focus, kHBMSound_Select}));

    // 12 sixtieths of a second to fade, 2 in each call; nothing more is taken meanwhile.
    u32 uiCalls = 0;
    HBMSelection_e eSelection = kHBMSelect_None;
    while (eSelection == kHBMSelect_None && uiCalls < 20) {
        EXPECT_EQ(HBMGetSelectBtnNum(), kHBMSelect_None);
        eSelection = Press(kWPADButton_B | kWPADButton_Up);
        ++uiCalls;
    }
    EXPECT_EQ(eSelection, kHBMSelect_Reset);
    EXPECT_EQ(uiCalls, 6u);
    EXPECT_EQ(HBMGetSelectBtnNum(), kHBMSelect_Reset);
    EXPECT_EQ(Press(0), kHBMSelect_None);
    EXPECT_EQ(sSounds.size(), 2u);

    HBMInit();
    EXPECT_EQ(HBMGetSelectBtnNum(), kHBMSelect_None);
    EXPECT_EQ(Press(kWPADButton_Home), kHBMSelect_None);
    EXPECT_EQ(sSounds.back(), kHBMSound_Cancel);
}

TEST_F(Menu, TheBlackOutTakesNoInputAndEndsBlack)
{
    ASSERT_TRUE(Create());
    Show();
    HBMStartBlackOut();
    // 30 sixtieths of a second, 2 in each call.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Press(kWPADButton_A), kHBMSelect_None);
    EXPECT_EQ(HBMGetFocus(), 0u);
    HBMDraw();
    EXPECT_THAT(GXReadFrameBuffer().At(320, 120), IsRGB(0, 0, 0));
}

TEST_F(Menu, TheConfigurationLeavesSettingsOut)
{
    ASSERT_TRUE(Create({}, "# no speakers here\nvolume=0\n"));
    Show();
    Press(kWPADButton_Down);
    Press(kWPADButton_Down);
    EXPECT_EQ(HBMGetFocus(), 5u); // Rumble, below Reset, the volume being left out.
}

TEST_F(Menu, MalformedFilesAreRefusedWithAReason)
{
    const struct {
        std::string layout, config;
    } kCases[] = {
        {"close Fermer", ""},
        {"close=" + std::string(48, 'x'), ""},
        {"", "volume=2"},
        {"", "rumble"},
    };
    for (const auto& [layout, config] : kCases) {
        EXPECT_FALSE(Create(layout, config)) << layout << config;
        EXPECT_STRNE(HBMGetLastError(), "");
        EXPECT_EQ(HBMCalc(nullptr), kHBMSelect_None) << "nothing was created";
    }
    // Unknown keys, comments, blank lines and a missing last newline are no fault.
    EXPECT_TRUE(Create("# Texts\r\n\nlater=Later\nclose=Fermer", "rumble=1"));
}

} // namespace
