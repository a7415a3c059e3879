/*
 * Hands out files and the static decompression buffers. A file is looked up by its translated path
 * and stays on one list, under mFileListCritical, from its first request to the release that
 * brings its count to zero; it is then closed by a task or deleted on the spot. The static buffers
 * are made once in one block, and a loading thread's kind picks the set, which belongs to one
 * stream at a time.
 */
#include "Engine/Streaming/STStreamMgrBC.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Stream/BUFileStream.h"
#include "Engine/Multithread/MTThreadMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STFile.h"
#include "Engine/Streaming/STIOTask.h"
#include "Engine/Streaming/STStreamMgr.h"

#include <algorithm>

namespace {

constexpr size_t kMaxDirectoryLength = 199;

// Rounded up so that the data placed right behind a record starts on a kDVDAlignment boundary.
constexpr u32 kStaticRecordSize = BUAlignUp(u32{sizeof(STIOBuffer)}, kDVDAlignment);
constexpr u32 kStaticBufferSize = BUCompressHeader::kMaxBigChunkSize;

STStaticDecompThreadBuf_e GetKindOfThread()
{
    if (gpResourceMgrPtr->IsDiscardableThread())
        return kStaticDecompThreadBuf_Discardable;
    return MTThreadMgr::GetThreadData()->muiThreadType == kMTThreadTypes_Loading
               ? kStaticDecompThreadBuf_Package
               : kStaticDecompThreadBuf_User;
}

} // namespace

void STStreamMgrBC::MapDeviceDrive(char cDriveLetter, const char* pszDirectory)
{
    BUFileStream::SetPath(cDriveLetter, pszDirectory);

    const u32 uiDrive = BUGetDriveIndex(cDriveLetter);
    const size_t uiLength = std::strlen(pszDirectory);
    if (uiDrive == kBUNbDrives || uiLength == 0 || uiLength > kMaxDirectoryLength)
        return;
    // sizeof("/") is 2, for a slash and the terminator: a directory of 4 characters gets 6.
    mszDriveMapping[uiDrive].Allocate(static_cast<u32>(uiLength + sizeof("/")));
    BUStoreDirectory(mszDriveMapping[uiDrive], pszDirectory);
}

void STStreamMgrBC::TranslatePath(std::span<char> dest, const char* pszSource) const
{
    // With D mapped, "D:maps\a.dat" is joined as "maps\a.dat"; a path without a mapped drive is
    // taken whole.
    const u32 uiDrive = BUHasDrive(pszSource) ? BUGetDriveIndex(pszSource[0]) : kBUNbDrives;
    if (uiDrive < kBUNbDrives && !mszDriveMapping[uiDrive].IsEmpty())
        BUJoinPath(dest, mszDriveMapping[uiDrive].data(), pszSource + 2);
    else
        BUConcatPath(dest, pszSource);
    std::ranges::replace(dest.first(std::strlen(dest.data())), '\\', '/');
}

STFile* STStreamMgrBC::FindSharedFile(const char* pszPath) const
{
    STFile* pFile = mpFileList;
    while (pFile && (pFile->mbAlwaysOpenOnce || !pFile->IsSameFile(pszPath)))
        pFile = pFile->mpNextFile;
    return pFile;
}

STFile* STStreamMgrBC::RequestFileAccess(const char* pszPath, u32 uiOpenFlags, u32 uiWorker)
{
    char szPath[kBUMaxPath];
    TranslatePath(szPath, pszPath);
    const bool bUnshared = uiOpenFlags & BUStream::kAlwaysOpenNewFile;

    // Search, insertion and count share one lock, so two threads that ask for one shared path get
    // the same file, and it cannot be released in between. A shared file keeps the worker of its
    // first request.
    const BUScopedLock lock(mFileListCritical);
    STFile* pFile = bUnshared ? nullptr : FindSharedFile(szPath);
    if (!pFile) {
        pFile = new STFile(szPath, uiWorker < kSTWorker_Count ? uiWorker : kSTWorker_Disc);
        pFile->mbAlwaysOpenOnce = bUnshared;
        pFile->mpNextFile = std::exchange(mpFileList, pFile);
    }
    AtomicIncrement(&pFile->miRefCount);
    pFile->muiUsageCount = muiCurrentFileUsageCount++;
    return pFile;
}

void STStreamMgrBC::UnregisterFileAccess(STFile* pFile)
{
    // The count falls under the lock, or another thread could take the file and release it between
    // the two, and both would delete it.
    BUScopedLock lock(mFileListCritical);
    if (AtomicDecrement(&pFile->miRefCount) > 0)
        return;

    // ppLink points at the link itself, so the head of the list needs no special case.
    STFile** ppLink = &mpFileList;
    while (*ppLink != pFile) {
        BUAssert(*ppLink); // Every file given out stays on the list until its last release.
        ppLink = &(*ppLink)->mpNextFile;
    }
    *ppLink = pFile->mpNextFile;
    lock.Release();

    // Off the list, the file can no longer be found by others. The closing task raises the count
    // from 0 to 1, and its Close deletes the file, so it does not come back here.
    if (pFile->IsOpen()) {
        gpStreamMgrPtr->RequestFileOperation(new STIOTask(
            pFile, STIOStream::kPriority_Uninterruptible, STIOTask::kType_Closing, nullptr, 0));
    } else {
        delete pFile;
    }
}

void STStreamMgrBC::CancelDiscOperations()
{
    // Files leave the list under this lock, so none is deleted during the walk.
    const BUScopedLock lock(mFileListCritical);
    for (STFile* pFile = mpFileList; pFile; pFile = pFile->mpNextFile)
        pFile->FailCurrentOperation();
}

void STStreamMgrBC::InitStaticDecompBuf()
{
    if (!mStaticDecompMemory.IsEmpty())
        return;

    constexpr u32 kCount = kStaticDecompThreadBuf_Count * kNbStaticBuffers;
    mStaticDecompMemory.AllocateUninitialised(kCount * (kStaticRecordSize + kStaticBufferSize),
                                              kMemoryHeap_Custom, kDVDAlignment);
    u8* pData = mStaticDecompMemory.data();
    for (auto& buffers : mppStaticDecompBuf)
        pData = InitStaticIOBuffers(buffers, pData);
}

/// The manager never gives up its reference to these, so they go with their block, undestroyed.
u8* STStreamMgrBC::InitStaticIOBuffers(std::span<STIOBuffer*> buffers, u8* pData)
{
    // With a record of 64 bytes and a buffer of 65536, records would start at 0 and 65600 and
    // their data at 64 and 65664. The result is where the next set begins.
    for (STIOBuffer*& pBuffer : buffers) {
        pBuffer = ::new (pData) STIOBuffer;
        pBuffer->pBuffer = pData + kStaticRecordSize;
        pBuffer->uiSize = kStaticBufferSize;
        pData += kStaticRecordSize + kStaticBufferSize;
    }
    return pData;
}

std::span<STIOBuffer*> STStreamMgrBC::AcquireStaticDecompBuf(STIOStream* pNewOwner)
{
    const STStaticDecompThreadBuf_e kind = GetKindOfThread();
    if (kind == kStaticDecompThreadBuf_User)
        return {};

    // The buffers are made before any stream of a loading thread reads.
    BUAssert(!mStaticDecompMemory.IsEmpty() && pNewOwner);
    STIOStream* pOldOwner = std::exchange(mppDecompBufOwner[kind], pNewOwner);
    // A stream that already owns the set gets it back with its contents; a new owner must not find
    // the old one's data.
    if (pOldOwner != pNewOwner) {
        if (pOldOwner)
            pOldOwner->SetStaticDecompBufOwnerShip(false, kind);
        pNewOwner->SetStaticDecompBufOwnerShip(true, kind);
        for (STIOBuffer* pBuffer : mppStaticDecompBuf[kind]) {
            // The last owner may have left a read-ahead under way.
            pBuffer->waitOperation.Wait();
            // Comes after the wait, or a read that was still running could fill the buffer again.
            pBuffer->Empty();
        }
    }
    return mppStaticDecompBuf[kind];
}

void STStreamMgrBC::ReleaseStaticDecompBuf(STIOStream* pOwner, STStaticDecompThreadBuf_e kind)
{
    // A stream that has since lost the set to another must not take it away from the new owner.
    if (kind == kStaticDecompThreadBuf_User || mppDecompBufOwner[kind] != pOwner)
        return;
    mppDecompBufOwner[kind] = nullptr;
    pOwner->SetStaticDecompBufOwnerShip(false, kind);
}

void STStreamMgrBC::ReleaseAnyStaticDecompBuf(STIOStream* pOwner)
{
    ReleaseStaticDecompBuf(pOwner, kStaticDecompThreadBuf_Package);
    ReleaseStaticDecompBuf(pOwner, kStaticDecompThreadBuf_Discardable);
}

// The ranges must not overlap, as for memcpy.
void STStreamMgrBC::MemCopy(void* pDest, const void* pSource, u32 uiSize)
{
    std::memcpy(pDest, pSource, uiSize);
}

bool STStreamMgrBC::DecompressSector(u32 uiSector, const u8* pSource, u32 uiSourceSize,
                                     BUDecompressStruct& state)
{
    return BUDecompress::DecompressSectorBuffer(uiSector, pSource, uiSourceSize, state);
}
