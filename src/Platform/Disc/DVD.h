#pragma once

#include "Platform/Types.h"

// The disc drive, over the directory given as the disc's root. It serves one read at a time, and
// holds reads back for as long as it has no readable disc. Any engine thread may call it.

/// Reads go to memory of this alignment, in multiples of this length.
constexpr u32 kDVDAlignment = 32;

constexpr s32 kDVDNoEntry = -1;

/// Of 0 to 3; a lower number is served first.
constexpr s32 kDVDPriority_Normal = 2;

/// What a read gives in place of its length.
enum DVDResult_e : s32 {
    kDVDResult_Failed = -1,
    kDVDResult_Cancelled = -3,
};

enum DVDStatus_e : s32 {
    kDVDStatus_FatalError = -1,
    kDVDStatus_Ready = 0,
    kDVDStatus_Busy = 1,
    kDVDStatus_NoDisc = 4,
    kDVDStatus_WrongDisc = 6,
    kDVDStatus_MotorStopped = 7,
    kDVDStatus_Pausing = 8,
    kDVDStatus_Retry = 11,
};

struct DVDFileInfo;

/// Runs in interrupt context, with the length read or a DVDResult_e.
using DVDCallback = void (*)(s32 iResult, DVDFileInfo* pFileInfo);

/// A handle on a file, which carries one read at a time. It must be closed before its memory goes.
struct DVDFileInfo {
    u64 uiLength = 0;
    void* pUserData = nullptr;

    // The drive's own.
    int iHostFile = -1;
    bool bReading = false;
    s32 iResult = 0;
};

/// Finds a file, without regard to case. Nothing outside the root can be named, by ".." or a link.
[[nodiscard]] s32 DVDConvertPathToEntrynum(const char* pszPath);

/// Reads a whole small file of the disc at once, past the drive and outside its time, for what the
/// host checks before the game runs: the game's clock and its reads are as if it were not there.
/// -1 if there is no such file, -2 if it holds more than `uiSize` bytes or cannot be read;
/// otherwise the number of bytes read.
[[nodiscard]] s32 DVDReadBeforeStart(const char* pszPath, void* pDest, u32 uiSize);

/// Why a disc path names no file, for messages: the host folder it was looked for in, and what is
/// missing there. Cut short to fit the buffer, and always terminated.
void DVDDescribeMissingFile(const char* pszPath, char* pszReason, u32 uiSize);

[[nodiscard]] bool DVDFastOpen(s32 iEntry, DVDFileInfo* pFileInfo);

/// Cancels the handle's read first. Closing a closed handle does no harm.
bool DVDClose(DVDFileInfo* pFileInfo);

/// Starts a read, whose last 32-byte unit may pass the file's end and is then filled with zeros.
/// False, with no callback to come, if the request breaks a rule or the handle is in use.
bool DVDReadAsyncPrio(DVDFileInfo* pFileInfo, void* pDest, u32 uiLength, u64 uiOffset,
                      DVDCallback pfnCallback, s32 iPriority);

/// Reads and waits. Returns the length or a DVDResult_e.
[[nodiscard]] s32 DVDReadPrio(DVDFileInfo* pFileInfo, void* pDest, u32 uiLength, u64 uiOffset,
                              s32 iPriority);

/// Ends the handle's read, if any. On return the drive no longer touches its memory.
void DVDCancel(DVDFileInfo* pFileInfo);

[[nodiscard]] DVDStatus_e DVDGetDriveStatus();
