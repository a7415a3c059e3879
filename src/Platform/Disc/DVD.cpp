/*
 * Turns disc paths into entry numbers, entry numbers into open handles, and handles into reads
 * that one shared DVDDrive serves. A caller looks a path up, opens the number it gets, reads
 * through the handle and then closes it. Requests are checked here, and the drive relies on that.
 * Whatever touches the drive goes through a DriveAccess, so its state changes only with interrupts
 * masked.
 */
#include "Platform/Disc/DVD.h"

#include "Platform/Assert.h"
#include "Platform/Disc/DVDDirectory.h"
#include "Platform/Disc/DVDDrive.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSHostCall.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

/// Every file that has been looked up; an entry number is an index into this.
std::vector<std::filesystem::path> gEntries;

/// Gives one call the drive to itself.
class DriveAccess {
public:
    DVDDrive* operator->() const { return &DVDDrive::Get(); }

private:
    // Built in this order and torn down in reverse, so interrupts are masked before the platform
    // call begins and until it has ended.
    OSInterruptLock mLock;
    OSPlatformCall mPlatformCall;
};

bool IsValidRead(const DVDFileInfo& file, const void* pDest, u32 uiLength, u64 uiOffset)
{
    const bool bAligned = reinterpret_cast<std::uintptr_t>(pDest) % kDVDAlignment == 0 &&
                          uiLength % kDVDAlignment == 0;
    // The length may pass the file's end by at most 31 bytes. With a file of 100 bytes and an
    // offset of 64, 36 are left, so a length of 64 passes (64 < 68) and 96 does not. The offset is
    // tested first, as the subtraction would wrap round if it lay beyond the end.
    const bool bInFile = uiOffset <= file.uiLength &&
                         uiLength < file.uiLength - uiOffset + kDVDAlignment &&
                         uiLength <= std::numeric_limits<s32>::max();
    return file.iHostFile >= 0 && !file.bReading && bAligned && bInFile;
}

} // namespace

s32 DVDConvertPathToEntrynum(const char* pszPath)
{
    const OSPlatformCall platformCall;
    const auto file = DVDFindFile(HostGetOptions().discDir, pszPath);
    if (!file)
        return kDVDNoEntry;

    // The lookup gives a canonical path, so two spellings of one file share an entry. Entries are
    // only appended, which keeps numbers already handed out valid.
    auto entry = std::ranges::find(gEntries, *file);
    if (entry == gEntries.end())
        entry = gEntries.insert(entry, *file);
    return static_cast<s32>(entry - gEntries.begin());
}

s32 DVDReadBeforeStart(const char* pszPath, void* pDest, u32 uiSize)
{
    const OSPlatformCall platformCall;
    const auto file = DVDFindFile(HostGetOptions().discDir, pszPath);
    if (!file)
        return -1;
    const int iHostFile = open(file->c_str(), O_RDONLY | O_CLOEXEC);
    if (iHostFile < 0)
        return -2;
    // One byte more than the room, so that a file too large is told from one that just fits.
    std::vector<char> bytes(size_t(uiSize) + 1);
    size_t uiRead = 0;
    ssize_t iRead = 0;
    while (uiRead < bytes.size() &&
           (iRead = read(iHostFile, bytes.data() + uiRead, bytes.size() - uiRead)) > 0)
        uiRead += size_t(iRead);
    close(iHostFile);
    // With room for 10 bytes, 11 are asked for; a file that fills all 11 ends here, with pDest
    // untouched.
    if (iRead < 0 || uiRead > uiSize)
        return -2;
    std::copy_n(bytes.data(), uiRead, static_cast<char*>(pDest));
    return static_cast<s32>(uiRead);
}

void DVDDescribeMissingFile(const char* pszPath, char* pszReason, u32 uiSize)
{
    const OSPlatformCall platformCall;
    const std::filesystem::path& root = HostGetOptions().discDir;
    std::error_code error;
    const std::string reason = std::filesystem::is_directory(root, error)
                                   ? "there is no " +
                                         std::filesystem::path(pszPath).relative_path().string() +
                                         " in " + root.string()
                                   : "the disc's folder " + root.string() + " does not exist";
    if (uiSize > 0)
        std::snprintf(pszReason, uiSize, "%s", reason.c_str());
}

bool DVDFastOpen(s32 iEntry, DVDFileInfo* pFileInfo)
{
    const DriveAccess drive;
    if (iEntry < 0 || std::cmp_greater_equal(iEntry, gEntries.size()))
        return false;

    const int iHostFile = open(gEntries[iEntry].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (iHostFile < 0)
        return false;
    // The length is taken once, here, and later range checks use it. Filling in the handle also
    // clears pUserData, so set that after opening.
    struct stat status;
    if (fstat(iHostFile, &status) != 0) {
        close(iHostFile);
        return false;
    }
    *pFileInfo = {.uiLength = static_cast<u64>(status.st_size), .iHostFile = iHostFile};
    ++drive->mCounters.uiOpenFiles;
    return true;
}

bool DVDClose(DVDFileInfo* pFileInfo)
{
    if (pFileInfo->iHostFile < 0)
        return true;
    const DriveAccess drive;
    // A transfer reads through the host descriptor, so it has to be over before the descriptor is
    // closed.
    drive->Cancel(*pFileInfo);
    BUAssert(drive->mCounters.uiOpenFiles > 0); // An open file was counted as it opened.
    --drive->mCounters.uiOpenFiles;
    return close(std::exchange(pFileInfo->iHostFile, -1)) == 0;
}

bool DVDReadAsyncPrio(DVDFileInfo* pFileInfo, void* pDest, u32 uiLength, u64 uiOffset,
                      DVDCallback pfnCallback, s32 iPriority)
{
    const DriveAccess drive;
    if (!IsValidRead(*pFileInfo, pDest, uiLength, uiOffset))
        return false;
    drive->Submit({pFileInfo, static_cast<u8*>(pDest), uiLength, uiOffset, pfnCallback, iPriority});
    return true;
}

s32 DVDReadPrio(DVDFileInfo* pFileInfo, void* pDest, u32 uiLength, u64 uiOffset, s32 iPriority)
{
    const DriveAccess drive;
    if (!DVDReadAsyncPrio(pFileInfo, pDest, uiLength, uiOffset, nullptr, iPriority))
        return kDVDResult_Failed;
    drive->WaitFor(*pFileInfo);
    return pFileInfo->iResult;
}

void DVDCancel(DVDFileInfo* pFileInfo)
{
    DriveAccess()->Cancel(*pFileInfo);
}

DVDStatus_e DVDGetDriveStatus()
{
    return DriveAccess()->GetStatus();
}

void DVDSetCondition(DVDStatus_e eCondition)
{
    DriveAccess()->SetCondition(eCondition);
}

void DVDSetLatency(OSTime iTicks)
{
    DriveAccess()->miLatency = iTicks;
}

void DVDFailRead(u32 uiNth)
{
    // Counted down as transfers start, so a read cancelled in the queue or during its seek does
    // not use up a count.
    DriveAccess()->muiReadsUntilFault = uiNth;
}

DVDCounters DVDGetCounters()
{
    return DriveAccess()->mCounters;
}
