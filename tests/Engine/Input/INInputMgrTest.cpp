/*
 * Drives an engine through pad states, set by hand or read from a script file, and checks the
 * values that the logic receives. A test changes `pad`, runs a frame with Next() and reads `last`,
 * into which the tester's callback copies each input message. A change to `pad` therefore shows no
 * earlier than the next frame's message. The last test needs no engine: it feeds PadScript faulty
 * lines and compares its complaints.
 */
#include "API/APIInput.h"
#include "API/APIMessages.h"
#include "Platform/Pad/PadScript.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <fstream>
#include <gmock/gmock.h>
#include <optional>

using testing::ElementsAre;

namespace {

/// An engine at 30 frames a second whose tester receives the input message.
class Input : public testing::Test {
protected:
    void Start(HostOptions options = {})
    {
        engine.emplace(disc, options);
        logic.onMessage = [this](const std::string&, u32 uiMessage, void* pData) {
            if (uiMessage == kMessage_InputUpdate)
                last = *static_cast<InputUpdate_MsgData*>(pData);
            uiRefusals += uiMessage == kMessage_HomeMenuRefused;
            return 0u;
        };
        logic.Run([] { gpAPIInput->SetLogicInputMgr(kGameObjHandleCurrent, nullptr); });
    }

    void StartWithRemote()
    {
        Start();
        pad.eDevice = kWPADDevice_Nunchuk;
        engine->RunFrames(3);
    }

    // Runs the engine on and copies `uiCount` values of one pad's row, so that later messages
    // cannot change the result.
    std::vector<float> Next(u32 uiFirst, u32 uiCount = 1, u32 uiPad = 0)
    {
        engine->RunFrames();
        const float* pfFirst = last.pfHWGamePadInput[uiPad] + uiFirst;
        return {pfFirst, pfFirst + uiCount};
    }

    PadState& pad = PadGetState(0);
    InputUpdate_MsgData last = {};
    u32 uiRefusals = 0;
    DWDisc disc;
    // Declared after the disc it uses and before the engine: the engine is destroyed first, while
    // the logic and the fields that the callback writes still exist.
    TestLogic logic{disc};
    std::optional<TestEngine> engine;
};

TEST_F(Input, SticksAreInvertedSnappedAndMirrored)
{
    StartWithRemote();
    // Near the centre 0.05 and 0.07 snap to 0, near the edge 0.95 and -0.93 snap to full
    // deflection, and 0.5 passes. The vertical value also changes sign.
    pad.stick = {0.05f, 0.95f};
    EXPECT_THAT(Next(31, 2), ElementsAre(0, -1));
    pad.stick = {-0.93f, 0.07f};
    EXPECT_THAT(Next(31, 2), ElementsAre(-1, 0));
    pad.stick = {0.5f, 0.5f};
    EXPECT_THAT(Next(31, 2), ElementsAre(0.5f, -0.5f));

    gpAPIInput->SetFlipX(true);
    pad.uiButtons = kWPADButton_Left | kWPADButton_Up | kWPADButton_Down;
    EXPECT_THAT(Next(7, 2), ElementsAre(1, 1));
    EXPECT_THAT(Next(31, 2), ElementsAre(-0.5f, -0.5f));
}

TEST_F(Input, ALostPadHoldsItsStateForATenthOfASecond)
{
    StartWithRemote();
    pad.uiButtons = kWPADButton_A;
    engine->RunFrames();
    pad = {};
    // A tenth of a second is 3 frames at 30 a second. The fourth frame runs unchecked; by the
    // fifth the button and the plugged bit must be gone.
    for (int i = 0; i < 3; ++i) {
        EXPECT_THAT(Next(0), ElementsAre(1));
        EXPECT_EQ(last.uiPlugged, 1u);
    }
    engine->RunFrames();
    EXPECT_THAT(Next(0), ElementsAre(0));
    EXPECT_EQ(last.uiPlugged, 0u);
    EXPECT_EQ(last.uiNbGamePad, 0u);
}

TEST_F(Input, APadThatTheLogicDoesNotAcceptIsSentAway)
{
    StartWithRemote();
    PadGetState(1).eDevice = kWPADDevice_Remote;
    engine->RunFrames();
    EXPECT_EQ(last.uiPlugged, 0b11u);

    gpAPIInput->SetEnabledPads(0b10);
    pad.uiButtons = kWPADButton_A;
    EXPECT_THAT(Next(0), ElementsAre(0));
    EXPECT_EQ(last.uiPlugged, 0b10u);
}

TEST_F(Input, TheMotorRunsAsLongAsARequestWithForce)
{
    StartWithRemote();
    const auto CountFramesOn = [&](VibrationTypes_e eType, float fForce) {
        // 0.15 seconds are 4.5 frames, and the motor is seen on in 4 of them. Ten frames outlast
        // the request, so the next count starts with the motor at rest.
        gpAPIInput->Vibrate(0, eType, {}, {.fTotalTime = 0.15f, .fSustainForce = fForce});
        int iFrames = 0;
        for (int i = 0; i < 10; ++i) {
            engine->RunFrames();
            iFrames += PadIsMotorOn(0);
        }
        return iFrames;
    };
    EXPECT_EQ(CountFramesOn(kVibrationType_Hit, 1.0f), 4);
    EXPECT_EQ(CountFramesOn(kVibrationType_Hit, 0.0f), 0);
    // A continuous request holds for one frame, despite the same total time.
    EXPECT_EQ(CountFramesOn(kVibrationType_Continuous, 1.0f), 1);
}

TEST_F(Input, HomeIsRefusedOnceForTwoQuickPresses)
{
    StartWithRemote();
    engine->RunFrames(50);
    for (int i = 0; i < 4; ++i) {
        // Toggling gives press, release, press, release: two presses in four frames.
        pad.uiButtons ^= kWPADButton_Home;
        engine->RunFrames();
    }
    EXPECT_EQ(uiRefusals, 1u);
}

TEST_F(Input, AFileDrivesThePadsByFrame)
{
    const TempDir dir;
    // The release for frame 2 stands before the press for frame 1, yet the button must read 0, 1,
    // 0 over frames 0 to 2. The temporary stream closes with this statement, so the file is
    // complete before Start() passes its path on.
    std::ofstream(dir.Path() / "in") << "2 0 release b\n1 0 press b # fire\n\n"
                                        "0 2 device classic\n3 2 press zr\n3 2 triggers 0.5 1\n"
                                        "4 0 pointer 0.25 -0.5";
    Start({.inputFile = dir.Path() / "in"});
    for (const float fHeld : {0, 1, 0})
        EXPECT_THAT(Next(1), ElementsAre(fHeld));
    EXPECT_THAT(Next(65, 3, 2), ElementsAre(1, 0.5f, 1));
    EXPECT_THAT(Next(14, 2), ElementsAre(0.25f, -0.5f));
    // Pad 0 counts as plugged although no line of the file gives it a device.
    EXPECT_EQ(last.uiPlugged, 0b101u);
}

TEST(PadScript, NamesTheLineThatIsWrongAndWhatIsWrongWithIt)
{
    const struct {
        const char* pszLine;
        const char* pszSaid;
    } cases[] = {
        {"x 0 press a", "a frame number must come first"},
        {"-1 0 press a", "a frame number must come first"},
        {"1 4 press a", "a pad from 0 to 3 must follow the frame"},
        {"1 0", "an action must follow the pad"},
        {"1 0 dance", "unknown action \"dance\""},
        {"1 0 press q", "press takes a button: a, b, plus, minus, home, left, right, up, down, 1, "
                        "2, c, z, x, y, l, r, zl or zr, not \"q\""},
        {"1 0 release", "release takes a button: a, b, plus, minus, home, left, right, up, down, "
                        "1, 2, c, z, x, y, l, r, zl or zr, not nothing"},
        {"1 0 stick 0", "stick takes two numbers from -1 to 1"},
        {"1 0 pointer 0 2", "pointer takes two numbers from -1 to 1"},
        {"1 0 acceleration 0 -1", "acceleration takes three numbers, in g"},
        {"1 0 disc ajar", "disc takes in, out, wrong, unreadable or broken, not \"ajar\""},
        {"1 0 device wheel", "device takes none, remote, nunchuk or classic, not \"wheel\""},
        {"1 0 press a b", "\"b\" follows the action's values, which are complete without it"},
    };
    for (const auto& [pszLine, pszSaid] : cases) {
        // Spaces about it and a comment after it are not part of what is quoted.
        std::istringstream text(std::string("# fine\n0 0 press a\n  ") + pszLine + "  # why\n");
        EXPECT_EQ(PadScript().Parse(text), std::string("line 3 (\"") + pszLine + "\"): " + pszSaid);
    }
}

} // namespace
