#pragma once

#include "API/APINetworkTypes.h"
#include "Platform/Online/zrLobbyService.h"

#include <vector>

class NWPeerToPeer;

/// Fetches one file that the publisher keeps on the online services: lists the files of that
/// name to learn its size, downloads it, and hands the bytes to the logic's session manager in one
/// message (215). Owned by the network manager; main thread only. The logic polls the status.
class NWStorageFile {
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
    std::vector<zrPublisherFileInfo> mListing;
    std::vector<u8> mData;
    char mszFileName[128] = {};
    u32 muiFileSize = 0;
    bool mbDownloading = false;
};
