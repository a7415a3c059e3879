#include "Engine/Network/NWStorageFile.h"

#include "Engine/Network/NWPeerToPeer.h"

void NWStorageFile::Abandon()
{
    // A task that is replaced must not write into what the next step uses.
    if (mpRemoteTask)
        mpRemoteTask->cancel();
    mpRemoteTask.release();
    FreeData();
    mFileInfo = {};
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
    mpRemoteTask = pStorage->listAllPublisherFiles(&mFileInfo, 1, 0, szName);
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
        // The listing has ended: a size of 0 is no match. Then the listed file is fetched.
        if (mFileInfo.uiSize == 0 || mFileInfo.uiSize > kMaxFileSize || mFileInfo.name.empty() ||
            !mpStorageService) {
            Abandon();
            return kNWTaskStatus_Failed;
        }
        muiFileSize = mFileInfo.uiSize;
        mData.reserve(muiFileSize);
        mbDownloading = true;
        mpRemoteTask =
            mpStorageService->getPublisherFile(mFileInfo.name.c_str(), &mData, muiFileSize);
        return kNWTaskStatus_Pending;
    }

    // The download has ended. The service may have sent fewer bytes than it listed.
    PublisherStorageFileData data{u32(mData.size()), mData.data()};
    mFront.SendToSessionManager(kMessage_PublisherStorageFileDownloaded, &data);
    Abandon();
    return kNWTaskStatus_Done;
}
