// The steps of the requests, each chain in the order in which it runs.

#include "Engine/SaveGame/SGSaveFile.h"
#include "Engine/SaveGame/wii/SGSaveGameMgr_wii.h"
#include "Engine/wii/GENANDAccess.h"

#include <algorithm>
#include <cstring>

namespace {

/// A larger file is listed without being read.
constexpr u32 kMaxListedLength = 102400;

bool IsBanner(const char* pszName)
{
    return std::strcmp(pszName, SGBanner::kFileName) == 0;
}

} // namespace

void SGSaveGameMgrImp::CreateTempFile()
{
    NANDCreateAsync(GENANDPath(kNANDTempDir, mszCurrentFilename),
                    Await(kSaveGameMgrSubState_CreatingFile, &SGSaveGameMgrImp::OpenTempFile));
}

void SGSaveGameMgrImp::OpenTempFile()
{
    NANDOpenAsync(GENANDPath(kNANDTempDir, mszCurrentFilename), &mFileInfo, kNANDAccess_Write,
                  Await(kSaveGameMgrSubState_OpeningFile, &SGSaveGameMgrImp::WriteTempFile));
}

void SGSaveGameMgrImp::WriteTempFile()
{
    NANDWriteAsync(&mFileInfo, mFileImage.data(), mFileImage.GetCount(),
                   Await(kSaveGameMgrSubState_WritingToFile, &SGSaveGameMgrImp::CloseTempFile));
}

void SGSaveGameMgrImp::CloseTempFile()
{
    NANDCloseAsync(&mFileInfo,
                   Await(kSaveGameMgrSubState_ClosingFile, &SGSaveGameMgrImp::MoveTempFile));
}

void SGSaveGameMgrImp::MoveTempFile()
{
    NANDMoveAsync(GENANDPath(kNANDTempDir, mszCurrentFilename), mszHomeDir,
                  Await(kSaveGameMgrSubState_MovingFile, &SGSaveGameMgrImp::CheckBannerFile));
}

void SGSaveGameMgrImp::VerifyMove()
{
    // The rename may have been made although flushing the folder then failed.
    NANDGetTypeAsync(GENANDPath(kNANDTempDir, mszCurrentFilename), &muiCurrentFileType,
                     Await(kSaveGameMgrSubState_GettingFileType, &SGSaveGameMgrImp::ConfirmMove));
}

void SGSaveGameMgrImp::ConfirmMove()
{
    if (mCommandBlock.iResult == kNANDResult_NotFound)
        return CheckBannerFile(); // The file is in its place: it is saved.
    mbRemoveTempFile = true;
    End(kSaveGameResult_Failure);
}

void SGSaveGameMgrImp::CheckBannerFile()
{
    mbBannerFileOk |= IsBanner(mszCurrentFilename);
    if (mbBannerFileOk)
        return Succeed();

    muiCurrentState = kSaveGameMgrState_WritingBannerFile;
    mFileImage = mBanner.BuildFile();
    if (mFileImage.IsEmpty() || !CanSaveToNAND(mFileImage.GetCount(), 1))
        return End(kSaveGameResult_Failure);
    std::strcpy(mszCurrentFilename, SGBanner::kFileName);
    CreateTempFile();
}

void SGSaveGameMgrImp::InitializeBannerFile()
{
    mbBannerFileOk = IsBannerListed();
    if (mbBannerFileOk || mListing.uiCount == 0)
        DeleteLoneBanner();
    else
        CheckBannerFile();
}

void SGSaveGameMgrImp::ListAfterDeletion()
{
    ReadHomeDir(&SGSaveGameMgrImp::DeleteLoneBanner);
}

void SGSaveGameMgrImp::DeleteLoneBanner()
{
    if (mListing.uiCount != 1 || !IsBannerListed())
        return Succeed();
    mbBannerFileOk = false;
    NANDDeleteAsync(GENANDPath(mszHomeDir, SGBanner::kFileName),
                    Await(kSaveGameMgrSubState_DeletingFile, &SGSaveGameMgrImp::Succeed));
}

bool SGSaveGameMgrImp::IsBannerListed() const
{
    return std::any_of(mListing.szNames, mListing.szNames + mListing.uiCount, IsBanner);
}

void SGSaveGameMgrImp::OpenSave()
{
    NANDOpenAsync(GENANDPath(mszHomeDir, mszCurrentFilename), &mFileInfo, kNANDAccess_Read,
                  Await(kSaveGameMgrSubState_OpeningFile, &SGSaveGameMgrImp::MeasureSave));
}

void SGSaveGameMgrImp::MeasureSave()
{
    NANDGetLengthAsync(&mFileInfo, &muiFileLength,
                       Await(kSaveGameMgrSubState_GettingFileLength, &SGSaveGameMgrImp::ReadSave));
}

void SGSaveGameMgrImp::ReadSave()
{
    if (!SGSaveFile::IsPossibleLength(muiFileLength))
        return End(kSaveGameResult_CorruptedGame);
    if (muiCurrentState != kSaveGameMgrState_Loading && muiFileLength >= kMaxListedLength)
        return CloseEntry();
    mFileImage.AllocateUninitialised(muiFileLength, kMemoryHeap_All, kNANDAlignment);
    NANDReadAsync(&mFileInfo, mFileImage.data(), muiFileLength,
                  Await(kSaveGameMgrSubState_ReadingFromFile, &SGSaveGameMgrImp::CheckSave));
}

void SGSaveGameMgrImp::CheckSave()
{
    const bool bLoading = muiCurrentState == kSaveGameMgrState_Loading;
    if (!bLoading)
        SGSaveFile::GetDisplayName(mFileImage.Span(), mGameInfoList[muiCurrentReadFile]);
    if (!SGSaveFile::IsIntact(mFileImage.Span()))
        return End(kSaveGameResult_CorruptedGame);
    if (!bLoading)
        return CloseEntry();
    KeepLoadedData(SGSaveFile::GetData(mFileImage.Span()));
    Succeed();
}

void SGSaveGameMgrImp::OpenBanner()
{
    if (!IsBannerListed())
        return FillGameList();
    NANDOpenAsync(GENANDPath(mszHomeDir, SGBanner::kFileName), &mFileInfo, kNANDAccess_Read,
                  Await(kSaveGameMgrSubState_OpeningFile, &SGSaveGameMgrImp::MeasureBanner));
}

void SGSaveGameMgrImp::MeasureBanner()
{
    NANDGetLengthAsync(
        &mFileInfo, &muiFileLength,
        Await(kSaveGameMgrSubState_GettingFileLength, &SGSaveGameMgrImp::ReadBanner));
}

void SGSaveGameMgrImp::ReadBanner()
{
    mFileImage.AllocateUninitialised(SGBanner::kHeadLength, kMemoryHeap_All, kNANDAlignment);
    if (muiFileLength < SGBanner::kHeadLength)
        return JudgeBanner();
    NANDReadAsync(&mFileInfo, mFileImage.data(), SGBanner::kHeadLength,
                  Await(kSaveGameMgrSubState_ReadingFromFile, &SGSaveGameMgrImp::JudgeBanner));
}

void SGSaveGameMgrImp::JudgeBanner()
{
    // A banner that is not sound is written anew with the next save.
    mbBannerFileOk = SGBanner::IsSound(muiFileLength, mFileImage.Span());
    mFileImage.Destroy();
    NANDCloseAsync(&mFileInfo,
                   Await(kSaveGameMgrSubState_ClosingFile, &SGSaveGameMgrImp::FillGameList));
}

void SGSaveGameMgrImp::FillGameList()
{
    for (const char* pszName : std::span(mListing.szNames, mListing.uiCount)) {
        SGSaveGameInfo info = {};
        std::strcpy(info.mszFilename, pszName);
        if (!IsBanner(pszName))
            mGameInfoList.Append(info);
    }
    muiCurrentReadFile = 0;
    ExamineEntry();
}

void SGSaveGameMgrImp::ExamineEntry()
{
    if (muiCurrentReadFile == mGameInfoList.GetCount())
        return Succeed();
    std::memcpy(mszCurrentFilename, mGameInfoList[muiCurrentReadFile].mszFilename,
                kNANDMaxName + 1);
    NANDGetTypeAsync(
        GENANDPath(mszHomeDir, mszCurrentFilename), &muiCurrentFileType,
        Await(kSaveGameMgrSubState_GettingFileType, &SGSaveGameMgrImp::OpenEntryIfFile));
}

void SGSaveGameMgrImp::OpenEntryIfFile()
{
    if (muiCurrentFileType == kNANDType_File)
        OpenSave();
    else
        NextEntry();
}

void SGSaveGameMgrImp::CloseEntry()
{
    NANDCloseAsync(&mFileInfo,
                   Await(kSaveGameMgrSubState_ClosingFile, &SGSaveGameMgrImp::NextEntry));
}

void SGSaveGameMgrImp::NextEntry()
{
    ++muiCurrentReadFile;
    ExamineEntry();
}
