#pragma once

#include "Engine/SaveGame/SGSaveGameMgrBC.h"
#include "Engine/SaveGame/wii/SGBanner_wii.h"
#include "Platform/Storage/NAND.h"

/// The call to the storage that is awaited.
enum SaveGameMgrSubStates_e : u32 {
    kSaveGameMgrSubState_Idle,
    kSaveGameMgrSubState_CreatingFile,
    kSaveGameMgrSubState_OpeningFile,
    kSaveGameMgrSubState_WritingToFile,
    kSaveGameMgrSubState_ClosingFile,
    kSaveGameMgrSubState_ReadingFromFile,
    kSaveGameMgrSubState_GettingFileLength,
    kSaveGameMgrSubState_GettingFileType,
    kSaveGameMgrSubState_ReadingDir,
    kSaveGameMgrSubState_MovingFile,
    kSaveGameMgrSubState_DeletingFile,
};

/// The console layer of the save-game manager. A request is a chain of calls to the storage, one in
/// each frame: every step starts a call and names the step that follows its success.
///
/// A file is written beside the home directory and moved there only when it is whole, so whatever
/// goes wrong leaves the old save or the new one.
class SGSaveGameMgrImp : public SGSaveGameMgrBC {
public:
    [[nodiscard]] bool Init();
    void Update(float);
    /// Gives up a request that is still running.
    void Terminate() { NANDAbandonCalls(); }

    SaveGameResults_e SaveGame(const char* pszName, const char16_t* pwszDisplayName,
                               std::span<const u8> data);
    SaveGameResults_e LoadGame(const char* pszName);
    SaveGameResults_e DeleteGame(const char* pszName);
    SaveGameResults_e RefreshGameList();
    /// Looks in the storage's root, not in the home directory.
    SaveGameResults_e SaveGameExists(const char* pszFolderName);
    /// Also brings the banner's file into step with the saves, if the storage is free.
    void SetSaveBannerInfo(const WIISaveBannerInfo& info);

    /// Sets the device state and the needed user blocks.
    SaveGameResults_e HasEnoughRoomForMultipleSaves(std::span<const u32> sizes);
    /// The bytes of storage that a save of that much game data takes.
    [[nodiscard]] static u32 GetSaveGameTotalSize(u32 uiSize);
    /// What was missing at the last question for room, in the blocks that the player is shown.
    [[nodiscard]] u32 GetNeededUserBlockCount() const { return muiNeededUserBlocks; }

    /// Idle exactly while no request runs.
    [[nodiscard]] SaveGameMgrSubStates_e GetCurrentSubState() const { return muiCurrentSubState; }

private:
    using Step = void (SGSaveGameMgrImp::*)();

    [[nodiscard]] bool Begin(SaveGameMgrStates_e eState, const char* pszName = "");
    SaveGameResults_e Answer(bool bStarted);
    [[nodiscard]] NANDCommandBlock* Await(SaveGameMgrSubStates_e eSubState, Step pfnNext);
    [[nodiscard]] bool HasCallFailed() const;
    void HandleError(s32 iResult);
    /// Closes the file first, if it is open.
    void End(SaveGameResults_e eResult);
    void EndAfterClosing() { End(meEndResult); }
    void Succeed() { End(kSaveGameResult_Success); }
    void ReadHomeDir(Step pfnNext);
    [[nodiscard]] bool CanSaveToNAND(u64 uiBytes, u64 uiFiles);

    // Writing a save or the banner.
    void CreateTempFile();
    void OpenTempFile();
    void WriteTempFile();
    void CloseTempFile();
    void MoveTempFile();
    void VerifyMove();
    void ConfirmMove();
    void CheckBannerFile();

    // Keeping the banner in step.
    void InitializeBannerFile();
    void ListAfterDeletion();
    void DeleteLoneBanner();
    [[nodiscard]] bool IsBannerListed() const;

    // Reading a save, for a load or for the list.
    void OpenSave();
    void MeasureSave();
    void ReadSave();
    void CheckSave();
    void OpenBanner();
    void MeasureBanner();
    void ReadBanner();
    void JudgeBanner();
    void FillGameList();
    void ExamineEntry();
    void OpenEntryIfFile();
    void CloseEntry();
    void NextEntry();

    SaveGameMgrSubStates_e muiCurrentSubState = kSaveGameMgrSubState_Idle;
    Step mpfnNextStep = nullptr;
    SaveGameResults_e meEndResult = kSaveGameResult_Success;
    bool mbRemoveTempFile = false; ///< The request ends by deleting its temporary file.
    NANDCommandBlock mCommandBlock;
    NANDFileInfo mFileInfo;
    NANDListing mListing = {};
    char mszHomeDir[kNANDMaxPath] = {};
    char mszCurrentFilename[kNANDMaxPath + 1] = {};
    BUHeapArray<u8> mFileImage; ///< What is being written or read.
    u32 muiFileLength = 0;
    u32 muiCurrentReadFile = 0;
    NANDType_e muiCurrentFileType = kNANDType_File;
    u32 muiNeededUserBlocks = 0;
    SGBanner mBanner;
    bool mbBannerFileOk = false;
};
