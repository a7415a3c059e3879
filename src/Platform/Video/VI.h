#pragma once

// The video interface: it counts retraces and shows a display buffer in the window.
// VIFlush and VIReadPicture belong to the drawing thread; the rest suits any engine thread.

#include "Platform/GX/GXTypes.h"

struct GXImage;

enum VITvFormat : u32 { VI_NTSC = 0, VI_PAL = 1, VI_MPAL = 2, VI_EURGB60 = 5 };
enum VIScanMode : u32 { VI_INTERLACE = 0, VI_PROGRESSIVE = 2 };

extern const GXRenderModeObj GXNtsc480IntDf, GXNtsc480Prog;
extern const GXRenderModeObj GXMpal480IntDf, GXMpal480Prog;
extern const GXRenderModeObj GXEurgb60Hz480IntDf, GXEurgb60Hz480Prog;
extern const GXRenderModeObj GXPal528IntDf;

/// Starts counting retraces, with the screen blanked. The window opens later, in GXInit.
void VIInit();

[[nodiscard]] u32 VIGetTvFormat();
[[nodiscard]] u32 VIGetScanMode();
/// 1: a window is as good as a cable that can carry a progressive picture.
[[nodiscard]] u32 VIGetDTVStatus();

// These take effect at the next VIFlush.
void VIConfigure(const GXRenderModeObj* pMode);
void VISetNextFrameBuffer(void* pDisplayBuffer);
void VISetBlack(bool bBlack);
/// In tenths, from 1 to 30; 10 is neutral and more is brighter.
void VISetGamma(u32 uiGamma);
/// The filter is for composite cables, so it changes nothing here.
inline void VISetTrapFilter(bool /*bEnable*/) {}

/// Shows the picture, and serves the window's events.
void VIFlush();

/// 50 a second in the PAL mode, and 60 in all others.
[[nodiscard]] u32 VIGetRetraceCount();
/// Sleeps until the count has gone up.
void VIWaitForRetrace();

/// The last picture shown while the screen was not blanked, with its brightness and gamma.
/// Empty if there has been none.
[[nodiscard]] GXImage VIReadPicture();
