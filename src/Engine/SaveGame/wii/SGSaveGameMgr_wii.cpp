#include "Engine/SaveGame/wii/SGSaveGameMgr_wii.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/SaveGame/SGSaveFile.h"
#include "Engine/wii/GENANDAccess.h"
#include "Platform/Assert.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kBlocksPerUserBlock = 8;

bool IsSaveName(const char* pszName, u32 uiMaxLength)
{
    return GENANDIsValidName(pszName, uiMaxLength) &&
           std::strcmp(pszName, SGBanner::kFileName) != 0;
}

u64 CountBlocks(u64 uiBytes)
{
    return BUAlignUp(uiBytes, kNANDBlockSize) / kNANDBlockSize;
}

} // namespace

bool SGSaveGameMgrImp::Init()
{
    const NANDResult_e eResult = NANDGetHomeDir(mszHomeDir);
    return eResult == kNANDResult_Ok ||
           BUFail("the directory of --storage cannot be used (error %d)", eResult);
}

SaveGameResults_e SGSaveGameMgrImp::SaveGame(const char* pszName, const char16_t* pwszDisplayName,
                                             std::span<const u8> data)
{
    if (!IsSaveName(pszName, kNANDMaxName) || data.empty() || data.size() > kNANDMaxFileSize ||
        !Begin(kSaveGameMgrState_Saving, pszName))
        return Answer(false);
    mFileImage = SGSaveFile::Build(pwszDisplayName, data);
    CreateTempFile();
    return Answer(true);
}

SaveGameResults_e SGSaveGameMgrImp::LoadGame(const char* pszName)
{
    if (!IsSaveName(pszName, kNANDMaxPath) || !Begin(kSaveGameMgrState_Loading, pszName))
        return Answer(false);
    ReleaseLoadedData();
    OpenSave();
    return Answer(true);
}

SaveGameResults_e SGSaveGameMgrImp::DeleteGame(const char* pszName)
{
    if (!IsSaveName(pszName, kNANDMaxPath) || !Begin(kSaveGameMgrState_Deleting))
        return Answer(false);
    NANDDeleteAsync(GENANDPath(mszHomeDir, pszName),
                    Await(kSaveGameMgrSubState_DeletingFile, &SGSaveGameMgrImp::ListAfterDeletion));
    return Answer(true);
}

SaveGameResults_e SGSaveGameMgrImp::RefreshGameList()
{
    if (!Begin(kSaveGameMgrState_RefreshingGameList))
        return Answer(false);
    mGameInfoList.Clear();
    ReadHomeDir(&SGSaveGameMgrImp::OpenBanner);
    return Answer(true);
}

SaveGameResults_e SGSaveGameMgrImp::SaveGameExists(const char* pszFolderName)
{
    if (!GENANDIsValidName(pszFolderName, kNANDMaxPath) ||
        !Begin(kSaveGameMgrState_CheckingExistence))
        return Answer(false);
    NANDGetTypeAsync(GENANDPath("", pszFolderName), &muiCurrentFileType,
                     Await(kSaveGameMgrSubState_GettingFileType, &SGSaveGameMgrImp::Succeed));
    return Answer(true);
}

void SGSaveGameMgrImp::SetSaveBannerInfo(const WIISaveBannerInfo& info)
{
    if (mBanner.Describe(info) && Begin(kSaveGameMgrState_Initializing))
        ReadHomeDir(&SGSaveGameMgrImp::InitializeBannerFile);
}

u32 SGSaveGameMgrImp::GetSaveGameTotalSize(u32 uiSize)
{
    return std::min<u64>(CountBlocks(u64{uiSize} + SGSaveFile::kHeaderSize) * kNANDBlockSize, ~0u);
}

SaveGameResults_e SGSaveGameMgrImp::HasEnoughRoomForMultipleSaves(std::span<const u32> sizes)
{
    u64 uiBytes = mbBannerFileOk ? 0 : mBanner.GetFileLength();
    for (const u32 uiSize : sizes)
        uiBytes += GetSaveGameTotalSize(uiSize);
    return CanSaveToNAND(uiBytes, sizes.size() + !mbBannerFileOk) ? kSaveGameResult_Success
                                                                  : kSaveGameResult_Failure;
}

bool SGSaveGameMgrImp::CanSaveToNAND(u64 uiBytes, u64 uiFiles)
{
    NANDArea available = {};
    if (NANDGetAvailableArea(&available) != kNANDResult_Ok)
        available = {};

    const u64 uiBlocks = CountBlocks(uiBytes);
    const u64 uiMissing = uiBlocks - std::min<u64>(uiBlocks, available.uiBlocks);
    muiNeededUserBlocks = BUAlignUp(uiMissing, kBlocksPerUserBlock) / kBlocksPerUserBlock;
    if (uiMissing > 0)
        muiActiveDeviceState = kDeviceState_NotEnoughSpace;
    else if (uiFiles > available.uiFiles)
        muiActiveDeviceState = kDeviceState_NotEnoughINodes;
    else
        muiActiveDeviceState = kDeviceState_Ok;
    return muiActiveDeviceState == kDeviceState_Ok;
}

bool SGSaveGameMgrImp::Begin(SaveGameMgrStates_e eState, const char* pszName)
{
    if (!gNANDCritical.TryWait())
        return false;
    // The storage is ours only between requests; the callers checked the name's length.
    BUAssert(muiCurrentSubState == kSaveGameMgrSubState_Idle);
    BUAssert(std::strlen(pszName) < sizeof(mszCurrentFilename));
    muiCurrentState = eState;
    std::strcpy(mszCurrentFilename, pszName);
    return true;
}

SaveGameResults_e SGSaveGameMgrImp::Answer(bool bStarted)
{
    return muiLastResult = bStarted ? kSaveGameResult_Pending : kSaveGameResult_Failure;
}

NANDCommandBlock* SGSaveGameMgrImp::Await(SaveGameMgrSubStates_e eSubState, Step pfnNext)
{
    // One call at a time: the last one has answered.
    BUAssert(!mCommandBlock.bBusy && pfnNext);
    muiCurrentSubState = eSubState;
    mpfnNextStep = pfnNext;
    return &mCommandBlock;
}

void SGSaveGameMgrImp::ReadHomeDir(Step pfnNext)
{
    NANDReadDirAsync(mszHomeDir, &mListing, Await(kSaveGameMgrSubState_ReadingDir, pfnNext));
}

void SGSaveGameMgrImp::Update(float)
{
    if (muiCurrentSubState == kSaveGameMgrSubState_Idle || mCommandBlock.bBusy)
        return;
    if (HasCallFailed())
        HandleError(mCommandBlock.iResult);
    else
        (this->*mpfnNextStep)();
}

bool SGSaveGameMgrImp::HasCallFailed() const
{
    const s32 iResult = mCommandBlock.iResult;
    switch (muiCurrentSubState) {
    case kSaveGameMgrSubState_CreatingFile: return iResult < 0 && iResult != kNANDResult_Exists;
    case kSaveGameMgrSubState_WritingToFile:
    case kSaveGameMgrSubState_ReadingFromFile:
        return iResult != static_cast<s32>(mFileImage.GetCount());
    case kSaveGameMgrSubState_ClosingFile:
    case kSaveGameMgrSubState_DeletingFile:
        // An outcome that is settled already stands.
        return iResult < 0 && mpfnNextStep != &SGSaveGameMgrImp::EndAfterClosing;
    case kSaveGameMgrSubState_GettingFileType:
        // Whether the file is there is the answer either way.
        return iResult < 0 && mpfnNextStep != &SGSaveGameMgrImp::ConfirmMove;
    default: return iResult < 0;
    }
}

void SGSaveGameMgrImp::HandleError(s32 iResult)
{
    if (muiCurrentState == kSaveGameMgrState_CheckingExistence)
        return End(kSaveGameResult_NotFound);

    const bool bWriting = muiCurrentState == kSaveGameMgrState_Saving ||
                          muiCurrentState == kSaveGameMgrState_WritingBannerFile;
    if (bWriting && muiCurrentSubState == kSaveGameMgrSubState_MovingFile &&
        iResult != kNANDResult_MaxBlocks && iResult != kNANDResult_MaxFiles)
        return VerifyMove();
    // What a failed write leaves in the temporary folder is of no use to anyone.
    mbRemoveTempFile = bWriting;

    const bool bInitializing = muiCurrentState == kSaveGameMgrState_Initializing;
    switch (iResult) {
    case kNANDResult_Access: return End(kSaveGameResult_PermissionDenied);
    case kNANDResult_Authentication: mbBannerFileOk &= !bInitializing; [[fallthrough]];
    case kNANDResult_Unreadable: return End(kSaveGameResult_CorruptedGame);
    case kNANDResult_Corrupt: muiActiveDeviceState = kDeviceState_MemoryCorrupted; break;
    case kNANDResult_MaxBlocks: muiActiveDeviceState = kDeviceState_MaxBlocks; break;
    case kNANDResult_MaxFiles: muiActiveDeviceState = kDeviceState_MaxFiles; break;
    default:
        if (bInitializing || muiCurrentState == kSaveGameMgrState_WritingBannerFile)
            mbBannerFileOk = false;
        break;
    }
    End(kSaveGameResult_Failure);
}

void SGSaveGameMgrImp::End(SaveGameResults_e eResult)
{
    if (mFileInfo.IsOpen()) {
        meEndResult = eResult;
        NANDCloseAsync(&mFileInfo,
                       Await(kSaveGameMgrSubState_ClosingFile, &SGSaveGameMgrImp::EndAfterClosing));
        return;
    }
    if (std::exchange(mbRemoveTempFile, false)) {
        meEndResult = eResult;
        NANDDeleteAsync(
            GENANDPath(kNANDTempDir, mszCurrentFilename),
            Await(kSaveGameMgrSubState_DeletingFile, &SGSaveGameMgrImp::EndAfterClosing));
        return;
    }
    mFileImage.Destroy();
    muiCurrentSubState = kSaveGameMgrSubState_Idle;
    gNANDCritical.Signal();
    SendMessageToGL(eResult);
}
