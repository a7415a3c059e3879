/*
 * Tests retrace timing, the picture shown, the window and the saved screenshot. Show carries a
 * drawn frame to the display, and the picture is then read back and compared. Cases that end the
 * process run in a child through EXPECT_EXIT, so the parent goes on.
 */
#include "Platform/Video/VI.h"

#include "Platform/Host/Host.h"
#include "Platform/OS/OSReset.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Video/VIWindow.h"
#include "Support/PixelMatchers.h"
#include "Support/ReadPNG.h"
#include "Support/TempDir.h"
#include "Support/TestGPU.h"

#include <SDL.h>
#include <ctime>
#include <epoxy/gl.h>

namespace {

// GXDrawDone waits until the copy has finished, so the buffer is whole when VI gets it; VIFlush
// comes last as it hands over the settings before it.
void Show(TestGPU& gpu)
{
    gpu.CopyToDisplay();
    GXDrawDone();
    VISetNextFrameBuffer(gpu.GetDisplayBuffer());
    VISetBlack(false);
    VIFlush();
}

s64 MillisecondsForRetraces(u32 uiCount)
{
    // Starts the clock on a retrace, so that only whole periods are counted; the result is rounded
    // to the nearest millisecond.
    VIWaitForRetrace();
    const OSTime iStart = OSGetTime();
    for (const u32 uiFirst = VIGetRetraceCount(); VIGetRetraceCount() - uiFirst < uiCount;)
        VIWaitForRetrace();
    return (OSTicksToMicroseconds(OSGetTime() - iStart) + 500) / 1000;
}

TEST(Video, RetracesComeAtTheRateOfTheMode)
{
    HostSwitchOn({.eTVFormat = kHostTVFormat_PAL});
    VIInit();
    EXPECT_EQ(MillisecondsForRetraces(50), 1000);

    const u32 uiCount = VIGetRetraceCount();
    VIConfigure(&GXEurgb60Hz480Prog);
    VIFlush();
    EXPECT_EQ(VIGetScanMode(), VI_PROGRESSIVE);
    VIWaitForRetrace();
    EXPECT_EQ(VIGetRetraceCount(), uiCount + 1);
    EXPECT_EQ(MillisecondsForRetraces(60), 1000);
}

TEST(Video, WaitingForTheRetraceUsesNoProcessorTime)
{
    HostSwitchOn({.bVirtualClock = false});
    VIInit();
    const std::clock_t iStart = std::clock();
    EXPECT_GE(MillisecondsForRetraces(18), 250);
    // At 60 a second, 18 retraces take 300 ms; a wait that spun would use about that much
    // processor time, ten times the 30 ms allowed.
    EXPECT_LT(std::clock() - iStart, CLOCKS_PER_SEC * 30 / 1000);
}

TEST(Video, ThePictureTakesBrightnessAndGammaAndOutlastsBlanking)
{
    TestGPU gpu;
    EXPECT_TRUE(VIReadPicture().pixels.empty());

    // Weights are in 64ths: 31 + 34 + 31 = 96 scales by 1.5, so 100 becomes 150, and 200 becomes
    // 300 and stops at 255.
    const u8 brighter[7] = {0, 0, 31, 34, 31, 0, 0};
    GXSetCopyFilter(false, nullptr, true, brighter);
    gpu.DrawQuad({0, 0, 640, 10}, {100, 200, 0, 0});
    Show(gpu);
    const GXImage picture = VIReadPicture();
    EXPECT_EQ(picture.uiWidth, 640u);
    EXPECT_EQ(picture.uiHeight, 480u);
    EXPECT_THAT(picture.At(639, 9), IsRGB(150, 255, 0));
    EXPECT_EQ(picture.At(639, 10), kBlack);
    EXPECT_EQ(PixelAt(639, 9), kBlack);

    GXSetCopyFilter(false, nullptr, true, GXNtsc480IntDf.vfilter);
    // Gamma is in tenths: at 2.0, 64 becomes 255 * sqrt(64 / 255) = 128.
    VISetGamma(20);
    gpu.DrawQuad({}, {64, 255, 0, 0});
    Show(gpu);
    VISetBlack(true);
    VISetGamma(10);
    VIFlush();
    EXPECT_THAT(VIReadPicture().At(0, 0), IsRGB(128, 255, 0));
}

TEST(Video, AWindowKeepsTheAspectRatioAndClosesWithThePowerButton)
{
    setenv("SDL_VIDEODRIVER", "offscreen", true);
    TestGPU gpu({.bWidescreen = true, .bHeadless = false});
    const auto fit = [](s32 iWidth, s32 iHeight) {
        const VIPictureArea area = VIFitPicture(iWidth, iHeight);
        return std::array{area.iLeft, area.iTop, area.iWidth, area.iHeight};
    };
    // At 16:9, a width of 1600 needs 900 rows and leaves 50 above and below; 900 rows need 1600
    // columns and leave 200 at each side.
    EXPECT_THAT(fit(1600, 1000), testing::ElementsAre(0, 50, 1600, 900));
    EXPECT_THAT(fit(2000, 900), testing::ElementsAre(200, 0, 1600, 900));

    gpu.DrawQuad({0, 0, 640, 10}, kRed);
    Show(gpu);
    // The window is still the target, and its rows count from the bottom.
    GXColor topRight = {};
    const VIPictureArea area = VIGetPictureArea();
    glReadPixels(area.iWidth - 1, area.iHeight - 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &topRight);
    EXPECT_EQ(topRight, kRed);

    static bool sbPressed = false;
    OSSetPowerCallback([] { sbPressed = true; });
    SDL_Event close = {.type = SDL_QUIT};
    SDL_PushEvent(&close);
    VIFlush();
    VIWaitForRetrace();
    EXPECT_TRUE(sbPressed);
}

TEST(Video, WithoutADisplayItNamesTheOptionThatNeedsNone)
{
    for (const char* pszVariable : {"DISPLAY", "SDL_VIDEODRIVER"})
        unsetenv(pszVariable);
    // Set to a path that isn't there, not unset, since Wayland clients fall back to a default
    // socket name without it.
    setenv("WAYLAND_DISPLAY", "/nonexistent", true);
    EXPECT_EXIT(TestGPU({.bHeadless = false}), testing::ExitedWithCode(1),
                "no display.*--headless");
}

TEST(Video, TheScreenshotIsWrittenWhenTheConsoleIsSwitchedOff)
{
    // The child runs this test again, and must use its parent's file.
    std::optional<TempDir> dir;
    // The child inherits the variable and so makes no directory of its own; dir lives to the end
    // of the test, so the file can still be read below.
    if (!getenv("SCREENSHOT_FILE"))
        setenv("SCREENSHOT_FILE", (dir.emplace().Path() / "last.png").c_str(), false);
    const std::string file = getenv("SCREENSHOT_FILE");

    const auto play = [](const std::string& screenshotFile) {
        TestGPU gpu({.screenshotFile = screenshotFile});
        gpu.DrawQuad({0, 0, 1, 1}, kGreen);
        Show(gpu);
        HostSwitchOff();
    };
    EXPECT_EXIT(play(file), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(play("/nonexistent/a.png"), testing::ExitedWithCode(1),
                "cannot write /nonexistent");

    const std::vector<GXColor> pixels = ReadPNG(file).pixels;
    ASSERT_EQ(pixels.size(), 640u * 480);
    EXPECT_EQ(pixels[0], kGreen);
    EXPECT_EQ(pixels[1], kBlack);
}

} // namespace
