/*
 * A single constexpr function builds the render modes that VI.h declares, so they differ only in
 * format, scan mode, line count and top line. The header has to be included here: its extern
 * declarations give these constants external linkage, which const would otherwise deny them.
 */
#include "Platform/Video/VI.h"

namespace {

constexpr u32 kSingleField = 0;
constexpr u32 kDoubleField = 1;

/// An interlaced mode softens its lines against flicker; a progressive one needs to less.
constexpr GXRenderModeObj MakeMode(VITvFormat format, VIScanMode scan, u16 uiLines, u16 uiTop)
{
    constexpr u8 kDeflicker[] = {8, 8, 10, 12, 10, 8, 8};
    constexpr u8 kSharp[] = {0, 0, 21, 22, 21, 0, 0};
    constexpr u8 kPixelCentre = 6; // In twelfths.

    const bool bProgressive = scan == VI_PROGRESSIVE;
    // VI.cpp takes viTVmode apart again with / 4 and % 4; progressive EURGB60 is 5 * 4 + 2 = 22.
    GXRenderModeObj mode = {.viTVmode = format * 4 + scan,
                            .fbWidth = 640,
                            .efbHeight = uiLines,
                            .xfbHeight = uiLines,
                            .viXOrigin = 40,
                            .viYOrigin = uiTop,
                            .viWidth = 640,
                            .viHeight = uiLines,
                            .xFBmode = bProgressive ? kSingleField : kDoubleField};
    // 6 of 12 is the middle both ways, and the same for every sample.
    for (auto& sample : mode.sample_pattern)
        sample[0] = sample[1] = kPixelCentre;
    // Either set of weights adds up to 64, so the choice does not change the total.
    for (size_t i = 0; i < sizeof(mode.vfilter); ++i)
        mode.vfilter[i] = bProgressive ? kSharp[i] : kDeflicker[i];
    return mode;
}

} // namespace

const GXRenderModeObj GXNtsc480IntDf = MakeMode(VI_NTSC, VI_INTERLACE, 480, 0);
const GXRenderModeObj GXNtsc480Prog = MakeMode(VI_NTSC, VI_PROGRESSIVE, 480, 0);
const GXRenderModeObj GXMpal480IntDf = MakeMode(VI_MPAL, VI_INTERLACE, 480, 0);
const GXRenderModeObj GXMpal480Prog = MakeMode(VI_MPAL, VI_PROGRESSIVE, 480, 0);
const GXRenderModeObj GXEurgb60Hz480IntDf = MakeMode(VI_EURGB60, VI_INTERLACE, 480, 0);
const GXRenderModeObj GXEurgb60Hz480Prog = MakeMode(VI_EURGB60, VI_PROGRESSIVE, 480, 0);
const GXRenderModeObj GXPal528IntDf = MakeMode(VI_PAL, VI_INTERLACE, 528, 23);
