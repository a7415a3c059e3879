/*
 * Reads the logic module from the disc into memory and links it during start-up. InitGL runs
 * ReadModule and then LinkModule; a step that fails leaves its reason with BUFail, and InitGL
 * reports that and quits. A disc without the module is accepted, and mGLGetLogicFn then stays
 * null. The waits go through WaitUntil, so that a disc error can be shown meanwhile.
 */
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUFileStream.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Engine/wii/GEEngineMgr_wii.h"
#include "Platform/Host/HostCrash.h"
#include "Platform/Host/HostExit.h"
#include "Platform/Module/RSO.h"

namespace {

constexpr const char* kModulePath = "L:/gamelogic.rso";
constexpr u32 kMaxModuleSize = 64 << 20;
constexpr u32 kImageAlignment = 32;
constexpr u32 kStreamBufferCount = 2;
constexpr s64 kPollMs = 50;

template <class Condition>
void WaitUntil(Condition condition)
{
    // UpdateErrorBeforeMainloop does not return while a disc error is on show, so the condition is
    // tested again only after the error is over, and otherwise about every 50 ms.
    while (!condition()) {
        gpEngineMgrPtr->UpdateErrorBeforeMainloop();
        OSSleepMilliseconds(kPollMs);
    }
}

/// Leaves the image empty if the disc has no module, which is no failure.
bool ReadModule(BUHeapArray<u8>& image)
{
    constexpr u32 kOpenFlags = BUStream::kR | BUStream::kFetchFirstData | BUStream::kOptional;
    STIOStream stream(STIOStream::kPriority_Uninterruptible, kStreamBufferCount);
    if (!stream.OpenStream(kModulePath, kOpenFlags, false))
        return true;
    WaitUntil([&] { return stream.IsOpen() || stream.Fail(); });
    // Opening reads the file's first bytes, so it also fails on a damaged disc.
    if (stream.Fail() && BUFileStream::Exists(kModulePath, true))
        return BUFail("the disc cannot be read");
    // A failed open of an existing file has returned above, so an unknown size means here that
    // there is no module.
    if (stream.muiSize == kSTUnknown)
        return true;
    if (stream.muiSize == 0)
        return BUFail("the file is empty");
    if (stream.muiSize > kMaxModuleSize)
        return BUFail("it is larger than %u bytes", kMaxModuleSize);

    const u32 uiSize = static_cast<u32>(stream.muiSize);
    image.Allocate(uiSize, kMemoryHeap_Main, kImageAlignment);
    // The read fills the image in the background. Its result counts only once the operation has
    // completed, and the image must stay in place until then.
    const bool bAccepted = stream.ReadAsync(image.data(), uiSize, 0, false) == uiSize;
    WaitUntil([&] { return stream.IsOperationCompleted(); });
    return (bAccepted && !stream.Fail()) || BUFail("the disc cannot be read");
}

bool LinkModule(std::span<const u8> image, GLGetLogicFn& pfnGetLogic)
{
    const RSOLinkResult result = RSOLink(image, "GLStartModule", kModulePath);
    if (!result.pStart)
        return BUFail("%s", result.pszError);

    HostNoteLogicModule(kModulePath, result.pStart);
    u32 uiAPIMajor = ~0u;
    u32 uiAPIMinor = ~0u;
    const auto pfnStart = reinterpret_cast<decltype(&GLStartModule)>(result.pStart);
    pfnGetLogic = pfnStart(&uiAPIMajor, &uiAPIMinor, image.data());
    return true;
}

} // namespace

void GEEngineMgrImp::InitGL()
{
    BUHeapArray<u8> image;
    // An empty image skips the link. A false result from either step falls through to the report.
    if (ReadModule(image) && (image.IsEmpty() || LinkModule(image.Span(), mGLGetLogicFn)))
        return;
    HostReportFailure("cannot load the logic module %s: %s", kModulePath, BUTakeFailure());
    Quit();
}
