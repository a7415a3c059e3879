/*
 * Display settings are gathered in a pending copy and take effect together in VIFlush, which also
 * draws them if it runs on the window's thread. Retrace counts are computed on demand from a known
 * retrace, its time and the current period, so nothing ticks in the background. A further copy
 * keeps the last settings that were not black, from which a picture can still be read back after
 * the screen is blanked.
 */
#include "Platform/Video/VI.h"

#include "Platform/Assert.h"
#include "Platform/GX/GXDevice.h"
#include "Platform/Host/Host.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSThread.h"
#include "Platform/Video/VIWindow.h"

#include <png.h>

namespace {

constexpr u32 kNeutralGamma = 10;
constexpr u32 kMaxGamma = 30;

struct Settings {
    u32 uiTvMode = 0;
    const void* pDisplayBuffer = nullptr;
    bool bBlack = true;
    u32 uiGamma = kNeutralGamma;

    [[nodiscard]] float Gamma() const { return float(uiGamma) / kNeutralGamma; }
    [[nodiscard]] OSTime RetracePeriod() const
    {
        // A TV mode is format * 4 + scan mode, so the division drops the scan mode: interlaced PAL
        // is 1 * 4 + 0 = 4, and 4 / 4 = 1.
        return kOSTimerClock / (uiTvMode / 4 == VI_PAL ? 50 : 60);
    }
};

constinit Settings sNext, sCurrent, sLastVisible;

// Retraces are worked out from the time. A standing alarm for them would hide every deadlock.
constinit OSTime siKnownRetraceTime = 0;
constinit u32 suiKnownRetrace = 0;

u32 RetraceCountAt(OSTime iTime)
{
    // The clock does not run back, and the known retrace is never in the future.
    BUAssert(iTime >= siKnownRetraceTime);
    // The division drops the period still under way: 2.5 periods after known retrace 100, the
    // count is 102.
    return suiKnownRetrace + (iTime - siKnownRetraceTime) / sCurrent.RetracePeriod();
}

OSTime TimeOfRetrace(u32 uiRetrace)
{
    return siKnownRetraceTime + (uiRetrace - suiKnownRetrace) * sCurrent.RetracePeriod();
}

void ShowInWindow()
{
    const auto [iLeft, iTop, iWidth, iHeight] = VIGetPictureArea();
    GXDeviceCall()->UseFrameBuffer().Show(sCurrent.bBlack ? nullptr : sCurrent.pDisplayBuffer,
                                          sCurrent.Gamma(), {iLeft, iTop, iWidth, iHeight});
    VISwapWindow();
}

void WriteScreenshot()
{
    const char* const pszFile = HostGetOptions().screenshotFile.c_str();
    const GXImage picture = VIReadPicture();
    // The picture is also empty when this runs on a thread other than the window's.
    if (picture.pixels.empty())
        return HostReportFailure("cannot write %s: there is no picture to take", pszFile);

    png_image png = {.version = PNG_IMAGE_VERSION,
                     .width = picture.uiWidth,
                     .height = picture.uiHeight,
                     .format = PNG_FORMAT_RGBA};
    // A row stride of 0 tells libpng that the rows lie without gaps.
    if (!png_image_write_to_file(&png, pszFile, false, picture.pixels.data(), 0, nullptr))
        HostReportFailure("cannot write %s: %s", pszFile, png.message);
}

} // namespace

void VIInit()
{
    static constinit bool sbStarted = false;
    if (std::exchange(sbStarted, true))
        return;

    // Both copies are set, so the period is right even before the first VIFlush.
    sNext.uiTvMode = sCurrent.uiTvMode = VIGetTvFormat() * 4 + VI_INTERLACE;
    siKnownRetraceTime = OSPeekTime();
    if (!HostGetOptions().screenshotFile.empty())
        HostAtSwitchOff(WriteScreenshot);
}

u32 VIGetTvFormat()
{
    return HostGetOptions().eTVFormat;
}

u32 VIGetScanMode()
{
    return sCurrent.uiTvMode % 4;
}

u32 VIGetDTVStatus()
{
    return 1;
}

void VIConfigure(const GXRenderModeObj* pMode)
{
    sNext.uiTvMode = pMode->viTVmode;
}

void VISetNextFrameBuffer(void* pDisplayBuffer)
{
    sNext.pDisplayBuffer = pDisplayBuffer;
}

void VISetBlack(bool bBlack)
{
    sNext.bBlack = bBlack;
}

void VISetGamma(u32 uiGamma)
{
    // The lower limit keeps Gamma() above zero; the range comes out as 0.1 to 3.0.
    sNext.uiGamma = std::clamp(uiGamma, 1u, kMaxGamma);
}

void VIFlush()
{
    // The period may change, so the count goes on from the latest retrace.
    const u32 uiRetrace = RetraceCountAt(OSPeekTime());
    // This must come before sCurrent changes, since it needs the old period, and before
    // suiKnownRetrace changes, since it counts from the old one. Taking the retrace's own time,
    // not the present, keeps the part period already elapsed; otherwise each flush would delay the
    // next retrace.
    siKnownRetraceTime = TimeOfRetrace(uiRetrace);
    suiKnownRetrace = uiRetrace;

    sCurrent = sNext;
    if (!sCurrent.bBlack)
        sLastVisible = sCurrent;

    if (VIIsWindowThread()) {
        const OSPlatformCall platformCall;
        VIPumpEvents();
        if (VIIsWindowVisible())
            ShowInWindow();
    }
}

u32 VIGetRetraceCount()
{
    return RetraceCountAt(OSGetTime());
}

void VIWaitForRetrace()
{
    // The next retrace is strictly later than now, so a call made exactly on a retrace waits a
    // whole period.
    OSSleepUntil(TimeOfRetrace(RetraceCountAt(OSPeekTime()) + 1));
}

GXImage VIReadPicture()
{
    if (!VIIsWindowThread())
        return {};
    return GXDeviceCall()->UseFrameBuffer().ReadDisplay(sLastVisible.pDisplayBuffer,
                                                        sLastVisible.Gamma());
}
