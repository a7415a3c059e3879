// Start-up, synchronisation, and the calls that set the GPU to work.

#include "Platform/GX/GX.h"

#include "Platform/Assert.h"
#include "Platform/GX/GXDevice.h"
#include "Platform/Host/HostExit.h"
#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSCache.h"
#include "Platform/Video/VIWindow.h"

namespace {

constinit GXState sState;
constinit GXDevice* spDevice = nullptr;
constinit u16 suiDrawSyncToken = 0;
constinit GXDrawSyncCallback spDrawSyncCallback = nullptr;

void OnMemoryChanged(const void* pStart, size_t uiSize)
{
    const OSPlatformCall platformCall;
    // The observer is registered only after the device exists, so the pointer is set by the time
    // this runs.
    spDevice->NoteMemoryChange({static_cast<const u8*>(pStart), uiSize});
}

/// A forced restart stops rendering from a thread of its own, where OpenGL cannot be called. Its
/// flushes and waits do nothing, as the program is about to end.
bool IsOffDrawingThread()
{
    // False before GXInit, so that early use still reaches the fatal error in GXDeviceCall instead
    // of being dropped silently.
    return spDevice && !VIIsWindowThread();
}

/// Until told otherwise the pipeline draws the vertices' colours, untransformed.
void SetDefaults()
{
    constexpr float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(kIdentity, GX_PNMTX0);
    GXLoadNrmMtxImm(kIdentity, GX_PNMTX0);
    for (const GXChannelID channel : {GX_COLOR0A0, GX_COLOR1A1})
        GXSetChanMatColor(channel, {255, 255, 255, 255});
    for (u32 i = 0; i < GX_MAX_TEXCOORD; ++i)
        GXSetTexCoordGen2(GXTexCoordID(i), GX_TG_MTX2x4, GXTexGenSrc(GX_TG_TEX0 + i), GX_IDENTITY,
                          false, GX_PTIDENTITY);
    GXSetNumChans(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    // The stage gives d plus a blend of a and b by c. With the first three at zero, only d is
    // left, the rasterised colour.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
}

} // namespace

GXDeviceCall::GXDeviceCall() : mpDevice(spDevice)
{
    if (!mpDevice)
        HostFatal("graphics are used before GXInit");
    // OpenGL's context is current on the window's thread alone; other threads only flush.
    BUAssert(VIIsWindowThread());
    // Commands still in the pipe were written before this call, so they are carried out first.
    // That keeps the order for whatever is done through the device: a copy, for instance, contains
    // the draws written just before it.
    if (GXHasPipeCommands())
        mpDevice->Execute(GXTakePipeCommands());
}

GXState& GXChangeState()
{
    // Pending commands were written under the old state and have to be carried out with it, before
    // the caller changes anything through the reference.
    GXFlush();
    return sState;
}

void GXInit(void* /*pFifo*/, u32 /*uiFifoSize*/)
{
    const OSPlatformCall platformCall;
    // The window and device are made once. A later GXInit only carries out what is pending and
    // puts the state back to its defaults.
    if (!spDevice) {
        VIOpenWindow();
        spDevice = new GXDevice(sState);
        OSSetMemoryObserver(OnMemoryChanged);
    }
    // The reset comes before SetDefaults, as it would otherwise wipe the defaults again.
    GXChangeState() = {};
    SetDefaults();
}

void GXFlush()
{
    if (GXHasPipeCommands() && !IsOffDrawingThread())
        GXDeviceCall();
}

void GXSetDrawSync(u16 uiToken)
{
    GXFlush();
    // Stored before the callback runs, so that GXReadDrawSync already gives the new token inside
    // it.
    suiDrawSyncToken = uiToken;
    if (spDrawSyncCallback)
        spDrawSyncCallback(uiToken);
}

u16 GXReadDrawSync()
{
    return suiDrawSyncToken;
}

void GXSetDrawSyncCallback(GXDrawSyncCallback pCallback)
{
    spDrawSyncCallback = pCallback;
}

void GXSetDrawDone()
{
    if (IsOffDrawingThread())
        return;
    const GXDeviceCall device;
    glFlush();
}

void GXWaitDrawDone()
{
    if (IsOffDrawingThread())
        return;
    const GXDeviceCall device;
    // Begun only after the GXDeviceCall has carried out the pipe's commands, so it spans just the
    // blocking wait, during which other threads may run.
    const OSHostWork hostWork;
    glFinish();
}

void GXDrawDone()
{
    GXSetDrawDone();
    GXWaitDrawDone();
}

void GXBeginCapture()
{
    // Making the GXDeviceCall empties the pipe first, so commands written before this point are
    // carried out and not weighed.
    GXDeviceCall()->BeginCapture();
}

std::optional<GXDigest> GXEndCapture()
{
    // Commands still in the pipe belong to the capture, and are weighed before it ends.
    return GXDeviceCall()->EndCapture();
}

void GXRestoreCapturedState()
{
    GXDeviceCall()->RestoreCapturedState();
}

void GXBeginBounds(bool bDraw)
{
    GXDeviceCall()->BeginBounds(bDraw);
}

GXBounds GXEndBounds()
{
    const GXRect bounds = GXDeviceCall()->EndBounds();
    return {u32(bounds.iLeft), u32(bounds.iTop), u32(bounds.iWidth), u32(bounds.iHeight)};
}

bool GXHoldsCopy(const void* pDestination)
{
    return GXDeviceCall()->HoldsCopy(pDestination);
}

void GXCallDisplayList(const void* pList, u32 uiSize)
{
    GXDeviceCall()->CallList({static_cast<const u8*>(pList), uiSize});
}

void GXFastCallDisplayList(const void* pList, u32 uiSize)
{
    // The command has 32 bits for the address, which reach only the console's memory.
    if (!OSIsArenaAddress(pList))
        return GXCallDisplayList(pList, uiSize);
    // The address goes out as an offset from the arena's base: a list 0x1000 bytes into the arena
    // is written as 0x1000.
    GXWrite(GX_CALL_DL, u32(static_cast<const u8*>(pList) - gpOSArenaBase), uiSize);
    // Flushed at once, so the list is read before the caller can reuse its memory.
    GXFlush();
}

void GXCopyTex(void* pDestination, bool bClear)
{
    GXDeviceCall()->CopyToTexture(pDestination, bClear);
}

void GXClearDepth(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight)
{
    GXDeviceCall()->ClearDepth({uiLeft, uiTop, uiWidth, uiHeight});
}

void GXFillFrame(u16 uiLeft, u16 uiTop, u16 uiWidth, u16 uiHeight, GXColor color, u32 uiDepth)
{
    GXDeviceCall()->FillFrame({uiLeft, uiTop, uiWidth, uiHeight}, color, uiDepth);
}

void GXCopyDisp(void* pDisplayBuffer, bool bClear)
{
    GXDeviceCall()->CopyToDisplay(pDisplayBuffer, bClear);
}

void GXDiscardPixels(bool bDiscard)
{
    GXDeviceCall()->UseFrameBuffer().DiscardPixels(bDiscard);
}

GXImage GXReadFrameBuffer()
{
    // Held in a variable because the device is used twice, for the frame buffer and to tell
    // whether the pixels have alpha.
    const GXDeviceCall device;
    return device->UseFrameBuffer().ReadColor(device->HasAlpha());
}

u32 GXReadDepth(u32 uiX, u32 uiY)
{
    return GXDeviceCall()->UseFrameBuffer().ReadDepth(uiX, uiY);
}
