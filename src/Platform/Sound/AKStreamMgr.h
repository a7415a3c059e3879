#pragma once

#include "Platform/Sound/AKTypes.h"

// The kit's stream manager: streamed media reach the mixer through one device whose low-level
// file access the game supplies. The kit opens a streamed sound by its media id, reads it in
// requests of at most the device's granularity, each aligned to the file's block size, and waits
// for the game to complete them; a voice whose data has not come yet is silent, and never makes
// the mixer wait.
//
// Threads. `Open`, `Read`, `Cancel` and `Close` of the game's hooks are called from the kit's
// mixing thread, outside every kit lock. The game completes reads by calling the transfer's
// callback from any engine thread.

enum AkOpenMode : AkUInt32 {
    AK_OpenModeRead = 0,
    AK_OpenModeWrite = 1,
    AK_OpenModeWriteOvrwr = 2,
    AK_OpenModeReadWrite = 3,
};

constexpr AkUInt32 AK_SCHEDULER_BLOCKING = 1;
constexpr AkUInt32 AK_SCHEDULER_DEFERRED_LINED_UP = 2;

constexpr AkPriority AK_MIN_PRIORITY = 0;
constexpr AkPriority AK_DEFAULT_PRIORITY = 50;
constexpr AkPriority AK_MAX_PRIORITY = 100;

/// How the kit would like a file opened.
struct AkFileSystemFlags {
    AkUInt32 uCompanyID = AKCOMPANYID_BUILTIN;
    AkUInt32 uCodecID = AKCODECID_BANK; ///< 0 a bank, else the media codec of a streamed file.
    AkUInt32 uCustomParamSize = 0;
    void* pCustomParam = nullptr;
    bool bIsLanguageSpecific = false;
};

/// One open file. The game fills it in `Open` and keeps its own handle in `hFile`.
struct AkFileDesc {
    AkInt64 iFileSize = 0;
    AkUInt32 uSector = 0;
    AkUInt32 uCustomParamSize = 0;
    void* pCustomParam = nullptr;
    void* hFile = nullptr;
    AkDeviceID deviceID = AK_INVALID_DEVICE_ID;
};

struct AkIoHeuristics {
    AkReal32 fDeadline = 0.0f; ///< Milliseconds until the voice would starve.
    AkPriority priority = AK_DEFAULT_PRIORITY;
};

struct AkAsyncIOTransferInfo;

/// Completes one read: `AK_Success` with the data in the buffer, `AK_Cancelled` or `AK_Fail`.
using AkIOCallback = void (*)(AkAsyncIOTransferInfo* pTransferInfo, AKRESULT eResult);

struct AkAsyncIOTransferInfo {
    AkUInt64 uFilePosition = 0;  ///< Bytes from the file's start; a multiple of the block size.
    AkUInt32 uBufferSize = 0;    ///< Room in the buffer.
    AkUInt32 uRequestedSize = 0; ///< Bytes wanted; the game may cut it at the file's end.
    void* pBuffer = nullptr;
    AkIOCallback pCallback = nullptr;
    void* pCookie = nullptr;   ///< The kit's; the game leaves it alone.
    void* pUserData = nullptr; ///< The game's.
};

struct AkDeviceDesc {
    AkDeviceID deviceID = AK_INVALID_DEVICE_ID;
    bool bCanWrite = false;
    bool bCanRead = true;
    char szDeviceName[64] = {};
    AkUInt32 uStringSize = 0;
};

struct AkStreamMgrSettings {
    AkUInt32 uMemorySize = 0x10000;
};

struct AkDeviceSettings {
    void* pIOMemory = nullptr;
    AkUInt32 uIOMemorySize = 6 * 0x18000; ///< Each stream takes 0x18000 bytes of it.
    AkUInt32 uIOMemoryAlignment = 16;
    AkUInt32 uGranularity = 0x10000; ///< Largest read, bytes.
    AkUInt32 uSchedulerTypeFlags = AK_SCHEDULER_BLOCKING;
    AkReal32 fTargetAutoStmBufferLength = 380.0f; ///< Milliseconds of sound kept read ahead.
    AkUInt32 uMaxConcurrentIO = 8;
};

/// Bytes of device memory that one stream uses.
constexpr AkUInt32 AK_STREAM_BUFFER_SIZE = 0x18000;

namespace AK {
namespace StreamMgr {

/// Finds the game's file for a kit file.
class IAkFileLocationResolver {
public:
    virtual ~IAkFileLocationResolver() = default;
    virtual AKRESULT Open(const char* pszFileName, AkOpenMode eOpenMode, AkFileSystemFlags* pFlags,
                          bool& bSyncOpen, AkFileDesc& outDesc) = 0;
    virtual AKRESULT Open(AkFileID fileID, AkOpenMode eOpenMode, AkFileSystemFlags* pFlags,
                          bool& bSyncOpen, AkFileDesc& outDesc) = 0;
};

class IAkLowLevelIOHook {
public:
    virtual ~IAkLowLevelIOHook() = default;
    virtual AKRESULT Close(AkFileDesc& desc) = 0;
    /// Bytes to which file positions and sizes of reads are aligned.
    virtual AkUInt32 GetBlockSize(AkFileDesc& desc) = 0;
    virtual void GetDeviceDesc(AkDeviceDesc& outDesc) = 0;
    virtual AkUInt32 GetDeviceData() = 0;
};

/// The game queues each read and completes it later through its callback.
class IAkIOHookDeferred : public IAkLowLevelIOHook {
public:
    virtual AKRESULT Read(AkFileDesc& desc, const AkIoHeuristics& heuristics,
                          AkAsyncIOTransferInfo& transferInfo) = 0;
    virtual AKRESULT Write(AkFileDesc& desc, const AkIoHeuristics& heuristics,
                           AkAsyncIOTransferInfo& transferInfo) = 0;
    /// A request to drop a queued read; the game still completes it (with `AK_Cancelled`).
    virtual void Cancel(AkFileDesc& desc, AkAsyncIOTransferInfo& transferInfo,
                        bool& bCancelAllTransfersForThisFile) = 0;
};

void GetDefaultSettings(AkStreamMgrSettings& settings);
void GetDefaultDeviceSettings(AkDeviceSettings& settings);

/// The game's resolver; null removes it.
void SetFileLocationResolver(IAkFileLocationResolver* pResolver);
/// Only the deferred lined-up scheduler is supported; one device at a time. The device takes
/// `uIOMemorySize / AK_STREAM_BUFFER_SIZE` streams at once. `AK_INVALID_DEVICE_ID` on refusal.
[[nodiscard]] AkDeviceID CreateDevice(const AkDeviceSettings& settings, IAkLowLevelIOHook* pHook);
/// Ends the device's streams (their voices go silent and end) and closes their files.
AKRESULT DestroyDevice(AkDeviceID deviceID);

} // namespace StreamMgr

/// The stream manager itself: one per program.
class IAkStreamMgr {
public:
    [[nodiscard]] static IAkStreamMgr* Get();
    virtual void Destroy() = 0;

protected:
    virtual ~IAkStreamMgr() = default;
};

namespace StreamMgr {
/// Null when it exists already.
[[nodiscard]] IAkStreamMgr* Create(const AkStreamMgrSettings& settings);
} // namespace StreamMgr

} // namespace AK
