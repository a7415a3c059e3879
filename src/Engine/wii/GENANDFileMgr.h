#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "Platform/Storage/NAND.h"

enum NANDFileTasks_e : s32 { kNANDFileTask_Idle, kNANDFileTask_Saving, kNANDFileTask_Loading };

enum NANDFileResults_e : s32 {
    kNANDFileResult_FileNotFound,
    kNANDFileResult_DataBufferTooSmall,
    kNANDFileResult_PermissionDenied,
    kNANDFileResult_CorruptedFile,
    kNANDFileResult_MemoryCorrupted,
    kNANDFileResult_NotEnoughINodes,
    kNANDFileResult_MaxBlocks,
    kNANDFileResult_MaxFiles,
    kNANDFileResult_NotEnoughSpace,
    kNANDFileResult_Failure,
    kNANDFileResult_Success,
};

/// Writes or reads one plain file of the home directory, one call to the storage in each frame.
/// Owned by the engine root; main thread only. A caller starts a task, polls `miTask` until it is
/// idle, and reads `miResult`.
class GENANDFileMgr {
public:
    NANDResult_e Init() { return NANDGetHomeDir(mszHomeDir); }
    void Update();

    // False if the name is bad or the storage is in use.
    /// The file is padded with zeros to a multiple of 32 bytes.
    [[nodiscard]] bool StartSaving(const char* pszName, std::span<const u8> data);
    /// The memory must last until the task has ended.
    [[nodiscard]] bool StartLoading(const char* pszName, std::span<u8> dest);

    NANDFileTasks_e miTask = kNANDFileTask_Idle;
    NANDFileResults_e miResult = kNANDFileResult_Success;
    u32 muiFileSize = 0; ///< Of the last file loaded.

private:
    enum NANDFileOperations_e : s32 {
        kNANDFileOperation_None,
        kNANDFileOperation_CreateFile,
        kNANDFileOperation_OpenFile,
        kNANDFileOperation_GetFileSize,
        kNANDFileOperation_WriteToFile,
        kNANDFileOperation_MoveFile,
        kNANDFileOperation_ReadFile,
        kNANDFileOperation_CloseFile,
        kNANDFileOperation_GetFileType, ///< Whether a move that reported a fault was made.
        kNANDFileOperation_CloseAfterFault,
        kNANDFileOperation_DeleteFile, ///< What a failed save left in the temporary folder.
    };

    [[nodiscard]] bool Start(NANDFileTasks_e eTask, const char* pszName);
    [[nodiscard]] NANDCommandBlock* Await(NANDFileOperations_e eOperation);
    void StepSaving(NANDFileOperations_e eDone, s32 iResult);
    void StepLoading(NANDFileOperations_e eDone, s32 iResult);
    /// Ends a save that failed, without what it left in the temporary folder.
    void FailSaving(NANDFileResults_e eResult);
    void ContinueSaving(NANDFileOperations_e eDone);
    /// Closes the file first, if it is open.
    void EndOperation(NANDFileResults_e eResult);

    std::span<u8> mDest;
    BUHeapArray<u8> mBuffer; ///< The whole file.
    char mszFilename[kNANDMaxName + 1] = {};
    char mszHomeDir[kNANDMaxPath] = {};
    NANDCommandBlock mCommandBlock;
    NANDFileInfo mFileInfo;
    NANDType_e meTempFileType = kNANDType_File;
    NANDFileOperations_e miPendingOperation = kNANDFileOperation_None;
};

inline GENANDFileMgr* gpNANDFileMgrPtr = nullptr;
