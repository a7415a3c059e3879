#pragma once

#include "API/APINetworkTypes.h"
#include "Platform/Online/zrLobbyService.h"

class NWPeerToPeer;

/// Fetches one file that the publisher keeps on the online services: lists the files of that
/// name, with room for one, to learn the stored file's name and size, downloads it into a buffer
/// of exactly that size on the Network heap, and hands the bytes to the logic's session manager
/// in one message (215). The kit fills the inherited buffer and size. Owned by the network
/// manager; main thread only. The logic polls the status.
class NWStorageFile : public zrFileData {
public:
    /// No publisher file larger than this is taken, whatever size the service gives.
    static constexpr u32 kMaxFileSize = 4 * 1024 * 1024;

    explicit NWStorageFile(NWPeerToPeer& front) : mFront(front) {}
    ~NWStorageFile() { Abandon(); }
    NWStorageFile(const NWStorageFile&) = delete;
    NWStorageFile& operator=(const NWStorageFile&) = delete;

    /// Abandons any running step, and lists the files of that name.
    void StartDownloadFile(zrStorage* pStorage, const char* szName);
    /// Advances the steps; Failed without a download, Done once, in the call that delivered the
    /// file to the logic.
    NWTaskStatus_e PumpDownloadFile();
    [[nodiscard]] NWTaskStatus_e CheckRemoteTaskStatus() const;

private:
    void Abandon();
    void FreeData();

    NWPeerToPeer& mFront;
    zrStorage* mpStorageService = nullptr;
    zrReference<zrRemoteTask> mpRemoteTask;
    zrFileInfo mFileInfo; ///< the listed file; no name and size 0 until one is found
};
