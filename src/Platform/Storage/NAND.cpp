/*
 * Splits each asynchronous call into three steps: the caller's side resolves paths and copies
 * inputs, the work goes to one shared OSDevice and calls NANDFiles, and a finishing step fills the
 * caller's memory and then the command block. SubmitRaw, directly or through Submit, starts them
 * all and takes any injected fault as the call is made, so faults follow calling order.
 * NANDAbandonCalls silences calls under way by changing the generation that their finishing steps
 * compare. NANDGetHomeDir and NANDGetAvailableArea bypass the device and do not count towards a
 * fault. The quota kept here limits moves; creating and writing do not check it.
 */
#include "Platform/Assert.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSDevice.h"
#include "Platform/OS/OSHostCall.h"
#include "Platform/Storage/NANDControl.h"
#include "Platform/Storage/NANDFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kHomeDir = "/home";
constexpr OSTime kCallTicks = OSMillisecondsToTicks(2);

// With uiCallsLeft at 0 no strike is pending, and bStruck tells whether one has happened.
struct Fault {
    u32 uiCallsLeft = 0;
    NANDResult_e eResult = kNANDResult_Ok;
    bool bLasts = false;
    bool bStruck = false;
};

constinit Fault sFault;
constinit NANDArea sQuota = {kNANDQuotaBlocks, kNANDQuotaFiles};
constinit u32 suiOpenFiles = 0;
constinit u32 suiGeneration = 0; ///< Calls of an earlier one have been abandoned.

NANDFiles::Path Resolve(const char* pszPath)
{
    return NANDFiles::Resolve(HostGetOptions().storageDir, pszPath);
}

// Counts the call as well as judging it, so it must run exactly once for each call submitted.
NANDResult_e TakeFault()
{
    // The test for 0 keeps an idle counter from wrapping. Armed with 3, it spares two calls while
    // falling to 1; the third takes it to 0 and is struck.
    const bool bStrikes = sFault.uiCallsLeft != 0 && --sFault.uiCallsLeft == 0;
    sFault.bStruck |= bStrikes;
    return bStrikes || (sFault.bStruck && sFault.bLasts) ? sFault.eResult : kNANDResult_Ok;
}

/// Turns a count that the work returned into the call's result, and fills the caller's memory.
using Deliver = std::function<s32(s32 iCount)>;

/// `work` is told of the fault that it is to suffer, if any.
void SubmitRaw(NANDCommandBlock* pBlock, std::function<s32(NANDResult_e)> work,
               Deliver deliver = {})
{
    static OSDevice* const spDevice = new OSDevice;
    BUAssert(!pBlock->bBusy); // A block carries one call at a time: a second would lose its result.
    const auto piResult = std::make_shared<s32>();
    // deliver runs while the new block is being built, before the assignment clears bBusy, so a
    // caller that sees it cleared finds its memory already filled. A negative result skips
    // deliver. An abandoned call leaves its block alone, with bBusy still set, so the block must
    // be reset before it can pass the assertion above.
    const auto Finish = [=, uiGeneration = suiGeneration] {
        if (uiGeneration == suiGeneration)
            *pBlock = {.iResult = deliver && *piResult >= 0 ? deliver(*piResult) : *piResult};
    };
    pBlock->bBusy = true;
    spDevice->Submit([=, eFault = TakeFault()] { *piResult = work(eFault); }, Finish, kCallTicks);
}

/// For work that a fault prevents altogether.
void Submit(NANDCommandBlock* pBlock, std::function<s32()> work, Deliver deliver = {})
{
    SubmitRaw(
        pBlock, [=](NANDResult_e eFault) { return eFault ? eFault : work(); }, deliver);
}

// For work whose non-negative result is the value asked for: when GetType returns 2, *pValue
// becomes kNANDType_Directory and the call itself ends with kNANDResult_Ok.
template <class T>
Deliver StoreIn(T* pValue)
{
    return [=](s32 iCount) {
        *pValue = static_cast<T>(iCount);
        return kNANDResult_Ok;
    };
}

} // namespace

// Stops at the first directory that fails, and then leaves szPath unwritten.
NANDResult_e NANDGetHomeDir(char (&szPath)[kNANDMaxPath])
{
    const OSPlatformCall platformCall;
    for (const char* pszDirectory : {"/tmp", kHomeDir}) {
        if (const s32 iResult = NANDFiles::MakeDirectory(Resolve(pszDirectory)); iResult < 0)
            return NANDResult_e{iResult};
    }
    std::strcpy(szPath, kHomeDir);
    return kNANDResult_Ok;
}

NANDResult_e NANDGetAvailableArea(NANDArea* pFree)
{
    const OSPlatformCall platformCall;
    NANDArea used = {};
    // Measure fills `used` even when it fails, so *pFree counts only if the result is
    // kNANDResult_Ok. The min keeps the unsigned subtraction from wrapping: with a quota of 10
    // blocks and 12 in use, 10 - 10 leaves 0.
    const s32 iResult = NANDFiles::Measure(Resolve(kHomeDir), {}, used);
    *pFree = {sQuota.uiBlocks - std::min(used.uiBlocks, sQuota.uiBlocks),
              sQuota.uiFiles - std::min(used.uiFiles, sQuota.uiFiles)};
    return NANDResult_e{iResult};
}

void NANDCreateAsync(const char* pszPath, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    Submit(pBlock, [path = Resolve(pszPath)] { return NANDFiles::Create(path); });
}

void NANDOpenAsync(const char* pszPath, NANDFileInfo* pFile, NANDAccess_e eAccess,
                   NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    BUAssert(!pFile->IsOpen()); // Its host file would stay open, and counted, for good.
    // Runs only on success, so until then, or after a failure, pFile still reads as closed.
    const auto Adopt = [=](s32 iHostFile) {
        pFile->iHostFile = iHostFile;
        pFile->bWrites = eAccess == kNANDAccess_Write;
        ++suiOpenFiles;
        return kNANDResult_Ok;
    };
    Submit(
        pBlock, [=, path = Resolve(pszPath)] { return NANDFiles::Open(path, eAccess); }, Adopt);
}

// The descriptor is copied from pFile now, so the open must have ended before this is called.
void NANDReadAsync(NANDFileInfo* pFile, void* pDest, u32 uiLength, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    // The work fills this buffer instead of pDest, which is touched only on delivery. If 64 bytes
    // are asked for and 20 are left, CopyOut copies 20 and the rest of pDest keeps its contents.
    const auto pBytes = std::make_shared<std::vector<u8>>(uiLength);
    const auto CopyOut = [=](s32 iCount) {
        BUAssert(static_cast<u32>(iCount) <= uiLength); // A read fills no more than it was given.
        std::copy_n(pBytes->begin(), iCount, static_cast<u8*>(pDest));
        return iCount;
    };
    Submit(
        pBlock, [=, file = *pFile] { return NANDFiles::Read(file.iHostFile, *pBytes); }, CopyOut);
}

void NANDWriteAsync(NANDFileInfo* pFile, const void* pData, u32 uiLength, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    const u8* pFirst = static_cast<const u8*>(pData);
    const auto pBytes = std::make_shared<std::vector<u8>>(pFirst, pFirst + uiLength);
    // Uses SubmitRaw because a fault must still store something: of 100 bytes the first 50 are
    // written, and the fault replaces whatever that write returned.
    SubmitRaw(pBlock, [=, file = *pFile](NANDResult_e eFault) {
        const u32 uiStored = eFault ? uiLength / 2 : uiLength;
        const s32 iResult = NANDFiles::Write(file.iHostFile, {pBytes->data(), uiStored});
        return eFault ? eFault : iResult;
    });
}

void NANDGetLengthAsync(NANDFileInfo* pFile, u32* puiLength, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    const int iFile = pFile->iHostFile;
    Submit(
        pBlock, [=] { return NANDFiles::GetLength(iFile); }, StoreIn(puiLength));
}

void NANDCloseAsync(NANDFileInfo* pFile, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    BUAssert(suiOpenFiles >= u32{pFile->IsOpen()});
    // Must come before iHostFile is exchanged for -1, after which IsOpen() is false and nothing
    // would be subtracted.
    suiOpenFiles -= pFile->IsOpen();
    const bool bWrites = std::exchange(pFile->bWrites, false);
    // A fault may skip the flush but not close(), or the descriptor would leak; hence SubmitRaw.
    // pFile already reads as closed when this returns.
    SubmitRaw(pBlock, [=, iFile = std::exchange(pFile->iHostFile, -1)](NANDResult_e eFault) {
        // What was only read has nothing to flush.
        const s32 iResult = eFault ? eFault : bWrites ? NANDFiles::Sync(iFile) : kNANDResult_Ok;
        close(iFile);
        return iResult;
    });
}

void NANDMoveAsync(const char* pszPath, const char* pszDirectory, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    // A fault strikes once the file is renamed, while the folder is flushed; after a loss of
    // power nothing is renamed.
    const bool bPowerLost = sFault.bStruck && sFault.bLasts;
    // bPowerLost has to be read before this, since TakeFault sets bStruck for the very call that
    // it strikes. The quota is copied, so a later NANDSetQuota does not affect this move.
    SubmitRaw(pBlock, [=, path = Resolve(pszPath), directory = Resolve(pszDirectory),
                       quota = sQuota](NANDResult_e eFault) {
        const s32 iResult = bPowerLost ? eFault : NANDFiles::Move(path, directory, quota);
        return eFault ? eFault : iResult;
    });
}

void NANDDeleteAsync(const char* pszPath, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    Submit(pBlock, [path = Resolve(pszPath)] { return NANDFiles::Delete(path); });
}

void NANDGetTypeAsync(const char* pszPath, NANDType_e* peType, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    Submit(
        pBlock, [path = Resolve(pszPath)] { return NANDFiles::GetType(path); }, StoreIn(peType));
}

void NANDReadDirAsync(const char* pszPath, NANDListing* pListing, NANDCommandBlock* pBlock)
{
    const OSPlatformCall platformCall;
    // Filled by the work in place of *pListing, which therefore keeps its contents if the call
    // fails or is abandoned.
    const auto pFound = std::make_shared<NANDListing>();
    const auto CopyOut = [=](s32) {
        *pListing = *pFound;
        return kNANDResult_Ok;
    };
    Submit(
        pBlock, [=, path = Resolve(pszPath)] { return NANDFiles::List(path, *pFound); }, CopyOut);
}

void NANDAbandonCalls()
{
    // This only suppresses the reports; nothing here recalls work already submitted.
    ++suiGeneration;
}

// Replaces any earlier fault, struck or not. A uiNth of 1 strikes the next asynchronous call, and
// 0 arms nothing.
void NANDFailCall(u32 uiNth, NANDResult_e eResult)
{
    sFault = {.uiCallsLeft = uiNth, .eResult = eResult};
}

void NANDLosePower(u32 uiNth)
{
    sFault = {.uiCallsLeft = uiNth, .eResult = kNANDResult_Unknown, .bLasts = true};
}

bool NANDEndFault()
{
    return std::exchange(sFault, {}).bStruck;
}

void NANDFailFlushes(bool bFail)
{
    NANDFiles::FailFlushes(bFail);
}

// Applies to moves submitted from now on. Files already beyond a smaller quota stay, and the
// available area then reads 0.
void NANDSetQuota(NANDArea quota)
{
    sQuota = quota;
}

// The count rises when an open is delivered, but falls as soon as a close is submitted.
u32 NANDGetOpenFileCount()
{
    return suiOpenFiles;
}
