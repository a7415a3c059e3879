#include "Engine/Network/NWStorageFile.h"

#include "Engine/Network/NWNetworkMgr.h"
#include "Engine/Network/NWPeerToPeer.h"

namespace {

constexpr size_t kBufferAlignment = 4;

} // namespace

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
    NWNetworkMgrBC::Deallocate(m_fileData);
    m_fileData = nullptr;
    m_fileSize = 0;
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

    if (!m_fileData) {
        // The listing has ended: a size of 0 is no match. Then the listed file is fetched.
        if (mFileInfo.m_fileSize == 0 || mFileInfo.m_fileSize > kMaxFileSize ||
            mFileInfo.m_fileName[0] == '\0' || !mpStorageService) {
            Abandon();
            return kNWTaskStatus_Failed;
        }
        m_fileData = NWNetworkMgrBC::AlignedAllocate(mFileInfo.m_fileSize, kBufferAlignment);
        m_fileSize = mFileInfo.m_fileSize;
        mpRemoteTask = mpStorageService->getPublisherFile(mFileInfo.m_fileName, this);
        return kNWTaskStatus_Pending;
    }

    // The download has ended. The service may have sent fewer bytes than it listed.
    PublisherStorageFileData data{m_fileSize, m_fileData};
    mFront.SendToSessionManager(kMessage_PublisherStorageFileDownloaded, &data);
    Abandon();
    return kNWTaskStatus_Done;
}
