#pragma once

#include "Platform/Types.h"

// The console's internal storage, over a host directory: "/tmp" for work in progress and the
// title's home directory, which has a quota. Calls are served one at a time, in order. Paths are
// absolute, and none leads out of the storage.

constexpr u32 kNANDMaxName = 12;
constexpr u32 kNANDMaxPath = 64;
constexpr u32 kNANDAlignment = 32;
constexpr u32 kNANDBlockSize = 16384;
constexpr u32 kNANDQuotaBlocks = 1024;
constexpr u32 kNANDQuotaFiles = 32;
constexpr u32 kNANDMaxFileSize = kNANDQuotaBlocks * kNANDBlockSize;

enum NANDResult_e : s32 {
    kNANDResult_Ok = 0,
    kNANDResult_Access = -1,
    kNANDResult_Corrupt = -4,
    kNANDResult_Unreadable = -5,
    kNANDResult_Exists = -6,
    kNANDResult_MaxBlocks = -9,
    kNANDResult_MaxFiles = -11,
    kNANDResult_NotFound = -12,
    kNANDResult_Authentication = -15,
    kNANDResult_Unknown = -64,
};

enum NANDAccess_e : u8 {
    kNANDAccess_Read,
    kNANDAccess_Write, ///< Empties the file.
};

enum NANDType_e : u8 { kNANDType_File = 1, kNANDType_Directory = 2 };

struct NANDFileInfo {
    [[nodiscard]] bool IsOpen() const { return iHostFile >= 0; }

    int iHostFile = -1;
    bool bWrites = false; ///< Opened for writing, so flushed when it is closed.
};

/// Carries one call at a time, and its outcome. All that a call is given to fill must last until it
/// has ended; what it only reads is copied at once.
struct NANDCommandBlock {
    bool bBusy = false; ///< Cleared by an interrupt.
    s32 iResult = 0;    ///< A NANDResult_e, or the number of bytes read or written.
};

struct NANDArea {
    u32 uiBlocks;
    u32 uiFiles;
};

/// Creates the storage's directories if they are missing.
[[nodiscard]] NANDResult_e NANDGetHomeDir(char (&szPath)[kNANDMaxPath]);

/// What is left of the home directory's quota.
[[nodiscard]] NANDResult_e NANDGetAvailableArea(NANDArea* pFree);

/// The file is its owner's to write, and the group's to read.
void NANDCreateAsync(const char* pszPath, NANDCommandBlock* pBlock);
void NANDOpenAsync(const char* pszPath, NANDFileInfo* pFile, NANDAccess_e eAccess,
                   NANDCommandBlock* pBlock);
void NANDReadAsync(NANDFileInfo* pFile, void* pDest, u32 uiLength, NANDCommandBlock* pBlock);
void NANDWriteAsync(NANDFileInfo* pFile, const void* pData, u32 uiLength, NANDCommandBlock* pBlock);
void NANDGetLengthAsync(NANDFileInfo* pFile, u32* puiLength, NANDCommandBlock* pBlock);

/// Makes what was written durable. The file is closed whatever the result.
void NANDCloseAsync(NANDFileInfo* pFile, NANDCommandBlock* pBlock);

/// Moves a file into a directory, over any of the same name: atomically, and durably.
void NANDMoveAsync(const char* pszPath, const char* pszDirectory, NANDCommandBlock* pBlock);
void NANDDeleteAsync(const char* pszPath, NANDCommandBlock* pBlock);
void NANDGetTypeAsync(const char* pszPath, NANDType_e* peType, NANDCommandBlock* pBlock);

struct NANDListing {
    char szNames[kNANDQuotaFiles][kNANDMaxName + 1]; ///< Sorted.
    u32 uiCount;
};

void NANDReadDirAsync(const char* pszPath, NANDListing* pListing, NANDCommandBlock* pBlock);

/// Calls under way never report, and no longer touch their callers' memory.
void NANDAbandonCalls();
