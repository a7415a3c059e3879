#include "Engine/Network/NWStorageFile.h"

#include "Engine/Network/NWPeerToPeer.h"

#include <cstring>

void NWStorageFile::Abandon()
{
    // A task that is replaced must not write into what the next step uses.
    if (mpRemoteTask)
        mpRemoteTask->cancel();
    mpRemoteTask.release();
    FreeData();
    mListing.clear();
    mszFileName[0] = 0;
}

void NWStorageFile::FreeData()
{
    std::vector<u8>().swap(mData);
    muiFileSize = 0;
    mbDownloading = false;
}

void NWStorageFile::StartDownloadFile(zrStorage* pStorage, const char* szName)
{
    // A restarted download begins from nothing: no buffer of the last one is kept or delivered.
    Abandon();
    mpStorageService = pStorage;
    if (!pStorage || !szName || !*szName)
        return;
    std::strncpy(mszFileName, szName, sizeof(mszFileName) - 1);
    mpRemoteTask = pStorage->listAllPublisherFiles(&mListing);
}

NWTaskStatus_e NWStorageFile::CheckRemoteTaskStatus() const
{
    if (!mpRemoteTask)
        return kNWTaskStatus_Failed;
    switch (mpRemoteTask->getStatus()) {
    case ZR_TASK_PENDING: return kNWTaskStatus_Pending;
    case ZR_TASK_DONE: return kNWTaskStatus_Done;
    default: return kNWTaskStatus_Failed;
    }
}

NWTaskStatus_e NWStorageFile::PumpDownloadFile()
{
    switch (CheckRemoteTaskStatus()) {
    case kNWTaskStatus_Pending: return kNWTaskStatus_Pending;
    case kNWTaskStatus_Done: break;
    default: Abandon(); return kNWTaskStatus_Failed;
    }

    if (!mbDownloading) {
        // The listing has ended: find the file's size, then fetch it.
        const zrPublisherFileInfo* pFound = nullptr;
        for (const zrPublisherFileInfo& info : mListing) {
            if (info.name == mszFileName) {
                pFound = &info;
                break;
            }
        }
        if (!pFound || pFound->uiSize == 0 || pFound->uiSize > kMaxFileSize || !mpStorageService) {
            Abandon();
            return kNWTaskStatus_Failed;
        }
        muiFileSize = pFound->uiSize;
        mData.reserve(muiFileSize);
        mbDownloading = true;
        mpRemoteTask = mpStorageService->getPublisherFile(mszFileName, &mData, muiFileSize);
        return kNWTaskStatus_Pending;
    }

    // The download has ended. The service may have sent fewer bytes than it listed.
    PublisherStorageFileData data{u32(mData.size()), mData.data()};
    mFront.SendToSessionManager(kMessage_PublisherStorageFileDownloaded, &data);
    Abandon();
    return kNWTaskStatus_Done;
}
