// Which package's file the thread reads from, and when it may.

#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZDiscardableDataLoadingThread.h"
#include "Engine/Resources/RZDiscardablePriority.h"

#include <string_view>

namespace {

// OpenPackageStream sets the package's unused time back to zero, and CloseUnusedStreams closes the
// stream once the time exceeds this.
constexpr float kfMaxUnusedStreamSeconds = 0.5f;

// Decides which source to prefer. Whether that package can be read right now is for IsReadable to
// say.
bool IsSound(u32 uiPackageId)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageId);
    return pPackage && !pPackage->HasFlag(kPKFlag_Killed | kPKFlag_LoadFailed);
}

bool IsReadable(const PKPackage& package)
{
    // While loading, a package is readable only if it is the manager's current one and has come to
    // wait for its second stage.
    if (package.HasFlag(kPKFlag_Loading)) {
        return &package == gpPackageMgrPtr->mpLoadingPackage &&
               package.HasFlag(kPKFlag_WaitingSecondStage);
    }
    // A killed package stays for as long as another needs it, whose load may wait for its data.
    return !package.HasFlag(kPKFlag_Killed) || package.HasDependentPackage();
}

} // namespace

// Takes the first sound package in the reference list. If none is sound, the first reference is
// used all the same, so the result may still have to be waited for. Only an empty list returns
// false, and the entry is then unchanged.
bool RZDiscardableDataLoadingThread::ChooseSource(Entry& entry)
{
    const RZRef* pSource = entry.pRez->mpRefList;
    for (const RZRef* pRef = pSource; pRef; pRef = pRef->pNext) {
        if (IsSound(pRef->uiPakID)) {
            pSource = pRef;
            break;
        }
    }
    if (!pSource)
        return false;
    entry.uiPakID = pSource->uiPakID;
    entry.uiDataOffset = pSource->uiDataOffset;
    return true;
}

// Returns the package with its stream locked, to be given back through ReleasePackage. On null,
// bTryLater tells a package that is not readable yet from one that cannot be found.
PKPackage* RZDiscardableDataLoadingThread::AcquirePackage(Entry& entry, bool& bTryLater)
{
    bTryLater = false;
    BUScopedLock lock(gpPackageMgrPtr->mDeletionCS);
    // The source was chosen when the request was queued, and its package may have gone since.
    if (!IsSound(entry.uiPakID) && !ChooseSource(entry))
        return nullptr;
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(entry.uiPakID);
    if (!pPackage)
        return nullptr;

    // A killed package is worth waiting for too: it is soon either revived or gone.
    if (!IsReadable(*pPackage)) {
        bTryLater = true;
        return nullptr;
    }
    // Counted while mDeletionCS is still held, so there is no gap between the two. The stream is
    // locked only afterwards, so that waiting for it does not hold up the deletion lock.
    pPackage->IncLockStreamUsageCount();
    lock.Release();
    pPackage->LockStream();
    return pPackage;
}

void RZDiscardableDataLoadingThread::ReleasePackage(PKPackage* pPackage)
{
    pPackage->UnlockStream();
    pPackage->DecLockStreamUsageCount();
}

bool RZDiscardableDataLoadingThread::OpenPackageStream(PKPackage& package,
                                                       RZResDiscardablePriority_e ePriority)
{
    // Closes the previous stream before the new ID is stored, because CloseLastPackageStream
    // closes the stored ID and resets it to 0.
    if (muiLastPackageIDProcessedByResThread != package.GetID())
        CloseLastPackageStream();
    muiLastPackageIDProcessedByResThread = package.GetID();
    package.mfUnusedStreamTime = 0.0f;

    STIOStream& stream = *package.mpLoadingStream;
    stream.SetPriority(ResDiscardablePriorityToStreamPriority(ePriority));
    // A stream that is open but has failed is closed and opened afresh.
    if (stream.IsOpen() && !stream.Fail())
        return true;

    const bool bCached = std::string_view(package.GetName()).starts_with("L:") &&
                         (package.muiLoadFlags & kPKLoadFlag_Cache);
    stream.Close();
    return stream.OpenStream(package.GetName(), bCached ? BUStream::kRCache : BUStream::kR, true);
}

// Leaves the stream alone if the package is killed or not readable. Otherwise it counts and locks
// in the same order as AcquirePackage.
void RZDiscardableDataLoadingThread::ClosePackageStream(u32 uiPackageId)
{
    BUScopedLock lock(gpPackageMgrPtr->mDeletionCS);
    PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageId);
    if (gpPackageMgrPtr->IsPackageKilled(uiPackageId) || !IsReadable(*pPackage))
        return;
    pPackage->IncLockStreamUsageCount();
    lock.Release();

    pPackage->LockStream();
    pPackage->mpLoadingStream->Close();
    ReleasePackage(pPackage);
}

void RZDiscardableDataLoadingThread::CloseLastPackageStream()
{
    // Zero stands for no package, so a second call does nothing.
    if (muiLastPackageIDProcessedByResThread != 0)
        ClosePackageStream(std::exchange(muiLastPackageIDProcessedByResThread, 0));
}

void RZDiscardableDataLoadingThread::CloseUnusedStreams()
{
    // By ID, since the list of packages can change while a stream closes.
    for (u32 uiPackageId = 0; uiPackageId < kMaxPackages; ++uiPackageId) {
        PKPackage* pPackage = gpPackageMgrPtr->GetPackage(uiPackageId);
        if (!pPackage || pPackage->HasFlag(kPKFlag_Loading) || !pPackage->mpLoadingStream->IsOpen())
            continue;
        if (pPackage->mfUnusedStreamTime > kfMaxUnusedStreamSeconds ||
            (pPackage->muiLoadFlags & kPKLoadFlag_CloseStream)) {
            // Cleared first, so one request leads to one attempt at closing.
            pPackage->muiLoadFlags &= ~kPKLoadFlag_CloseStream;
            ClosePackageStream(uiPackageId);
        }
    }
}
