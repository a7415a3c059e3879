#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "BaseUtils/Stream/BUDrivePath.h"
#include "Engine/Streaming/STTypes.h"

#include <span>

class STFile;
class STIOStream;
struct BUDecompressStruct;
struct STIOBuffer;

enum STStreamMgrFlags_e : u32 {
    kStreamMgrFlag_MainPackageLoaded = 0x1,
    kStreamMgrFlag_StreamsFileParsed = 0x4,    ///< The streamed-sound file's catalogue is read.
    kStreamMgrFlag_StreamsParsingEnded = 0x10, ///< The thread that reads it has ended.
    kStreamMgrFlag_ShuttingDown = 0x20,        ///< Every read from now on is cancelled.
};
API_FLAG_OPERATORS(STStreamMgrFlags_e)

/// The portable layer of the stream manager: drive letters, shared files, and the decompression
/// buffers that it lends to the two loading threads.
class STStreamMgrBC {
public:
    /// Once a frame. Its only work is evicting cached files, and this console caches none.
    void Update() {}
    void CacheFileOffline(const char* /*pszPath*/, u32 /*uiPriority*/) {}

    /// The shared file for a path, counted once more. It is for the caller to have it opened.
    [[nodiscard]] STFile* RequestFileAccess(const char* pszPath, u32 uiOpenFlags, u32 uiWorker);
    void UnregisterFileAccess(STFile* pFile);

    void MapDeviceDrive(char cDriveLetter, const char* pszDirectory);

    /// Turns "L:\Main.pak" into "/Data/Main.pak". A result that does not fit comes out empty.
    void TranslatePath(std::span<char> dest, const char* pszSource) const;

    void InitStaticDecompBuf();

    /// The calling thread's pair of buffers, taken from whichever stream had them. Empty on any
    /// thread but a package's loading thread and the second-stage loader.
    [[nodiscard]] std::span<STIOBuffer*> AcquireStaticDecompBuf(STIOStream* pNewOwner);
    void ReleaseStaticDecompBuf(STIOStream* pOwner, STStaticDecompThreadBuf_e kind);
    void ReleaseAnyStaticDecompBuf(STIOStream* pOwner);

    static void MemCopy(void* pDest, const void* pSource, u32 uiSize);
    static bool DecompressSector(u32 uiSector, const u8* pSource, u32 uiSourceSize,
                                 BUDecompressStruct& state);

    STStreamMgrFlags_e muiStreamMgrLoadedFlags{};

    /// Would be told of the cache's progress.
    GameObjHandle mhStartupControlHandle = kGameObjHandleInvalid;

protected:
    /// Ends the reads that the drive is holding, whoever asked for them.
    void CancelDiscOperations();

private:
    static constexpr u32 kNbStaticBuffers = 2;

    [[nodiscard]] STFile* FindSharedFile(const char* pszPath) const;
    static u8* InitStaticIOBuffers(std::span<STIOBuffer*> buffers, u8* pData);

    STIOBuffer* mppStaticDecompBuf[kStaticDecompThreadBuf_Count][kNbStaticBuffers] = {};
    STIOStream* mppDecompBufOwner[kStaticDecompThreadBuf_Count] = {};
    BUHeapArray<u8> mStaticDecompMemory; ///< Empty until the first compressed file is opened.

    BUCriticalSection mFileListCritical{"STMgr"};
    STFile* mpFileList = nullptr; ///< Newest first.
    u32 muiCurrentFileUsageCount = 1;

    BUHeapArray<char> mszDriveMapping[kBUNbDrives]; ///< Each empty, or a directory ending in "/".
};
