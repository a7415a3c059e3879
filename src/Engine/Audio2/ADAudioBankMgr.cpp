/*
 * Looks after shared audio records from filing to release: indirect streams, the sample lists of
 * states, and sample memory counted by its users. A state list is checked in full before its
 * records are built, and those records point into one block of words that has to live as long as
 * they do. Streams are taken over when registered and deleted when unregistered, or at shutdown if
 * they are still filed. The stream table and the sample memory table each have their own lock,
 * which covers the table but not a pointer already handed out.
 */
#include "Engine/Audio2/ADAudioBankMgr.h"

#include "BaseUtils/BUFailure.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Streaming/STIOStream.h"

ADAudioBankMgr::ADAudioBankMgr() = default;

ADAudioBankMgr::~ADAudioBankMgr()
{
    Terminate();
}

void ADAudioBankMgr::StaticInit()
{
    ADPakStreamedFile::StaticInit();
    ADStreamFileOffset::StaticInit();
    ADExtraHeaderInfos::StaticInit();
    ADIndirectStreamInfos::StaticInit();
    ADPendingPrepareEvent::StaticInit();
    ADAudioMemoryRef::StaticInit();
}

void ADAudioBankMgr::Terminate()
{
    // The thread is joined first, so that it cannot still be filling the catalogue while that is
    // freed.
    mStreamingSamplesParsingThread.StopThread();
    mStreamingSamplesParsingThread.JoinThread();

    const BUScopedLock lock(mCatalogueCritical);
    UnloadAllStreamedFilesHeaders(kAllStreams);
    mHashStreamsPakOffsets.Clear();
    ReleaseStreamingSamples(kMainStreams, nullptr, 0);
    for (u32 i = 0; i < kMaxDLCStreams; ++i)
        ReleaseStreamingSamples(i, nullptr, 0);

    // Streams that their feeders left filed.
    for (ADIndirectStreamInfos* pStream : mHashIndirectStreams) {
        mHashIndirectStreams.Remove(pStream);
        delete pStream;
    }
    // The table links records that lie in the array below, so it is emptied before their storage
    // goes.
    mHashAudioStatesInfos.Clear();
    mpAudioStateInfosArray = {};
    mAudioStates = {};
    mpAudioStatesInfosMemory = {};
}

void ADAudioBankMgr::RegisterIndirectStream(ADIndirectStreamInfos* pStream)
{
    const BUScopedLock lock(mCatalogueCritical);
    mHashIndirectStreams.Insert(pStream);
}

void ADAudioBankMgr::UnregisterIndirectStream(u32 uiStreamCRC, u32 uiFileCRC)
{
    UnloadExtraHeaderInfos(uiFileCRC);
    const BUScopedLock lock(mCatalogueCritical);
    ADIndirectStreamInfos* pStream = mHashIndirectStreams.Remove(uiStreamCRC);
    // No read of the stream may outlive it.
    gpAudio2MgrPtr->CancelAllStreamingFromIndirectStreamCRC(uiStreamCRC);
    delete pStream;
}

// The lock ends with the lookup, so the result may be used only while the stream stays registered.
ADIndirectStreamInfos* ADAudioBankMgr::GetIndirectStream(u32 uiStreamCRC) const
{
    const BUScopedLock lock(mCatalogueCritical);
    return mHashIndirectStreams.Get(uiStreamCRC);
}

const u32* ADAudioBankMgr::GetAudioSamplesListFromState(u32 uiStateCRC, u32& uiSamplesCount) const
{
    const ADAudioStateInfos* pInfos = mHashAudioStatesInfos.Get(uiStateCRC);
    uiSamplesCount = pInfos ? pInfos->pStateInfos->uiSamplesCount : 0;
    return pInfos ? pInfos->pStateInfos->puiSamplesCRC : nullptr;
}

bool ADAudioBankMgr::LoadStateInfos(LDChunk chunk, BUStream& stream)
{
    if (chunk.mChunk.uiSize == 0)
        return true;
    if (!mpAudioStatesInfosMemory.IsEmpty()) {
        // The chunk still has to be consumed, or the reader would go on in the middle of it.
        chunk.Skip(stream);
        return !stream.Fail();
    }

    LDPayload in = chunk.ReadPayload(stream);
    if (!in.Ok() || in.Size() % sizeof(u32) != 0)
        return BUFail("a state list of %zu bytes is cut short", in.Size());
    const BUScopedHeap heap(kMemoryHeap_Custom);
    // The words in native order; each record points into them.
    BUHeapArray<u32> memory;
    memory.AllocateUninitialised(static_cast<u32>(in.Size() / sizeof(u32)), kMemoryHeap_Custom);
    const std::span<u32> words = memory.Span();
    in.Array(words);

    u32 uiNbStates = 0;
    // The list is a row of records: a CRC, a count, then that many samples. This pass only checks
    // and counts, so the arrays can be allocated once and their addresses stay fixed. The words
    // {A, 2, x, y, B, 0} take i from 0 to 4 to 6, which makes two states.
    for (size_t i = 0; i < words.size(); i += 2 + words[i + 1], ++uiNbStates) {
        if (i + 2 > words.size() || words[i + 1] > words.size() - i - 2)
            return BUFail("state %08x lists %u samples that its list has no room for", words[i],
                          words[i + 1]);
    }

    mAudioStates.Allocate(uiNbStates, kMemoryHeap_Custom);
    mpAudioStateInfosArray.Allocate(uiNbStates, kMemoryHeap_Custom);
    size_t uiWord = 0;
    for (u32 i = 0; i < uiNbStates; ++i) {
        // A state with no samples may end the list: its samples start one past the last word.
        mAudioStates[i] = {words[uiWord], words[uiWord + 1], words.data() + uiWord + 2};
        uiWord += 2 + words[uiWord + 1];
        mpAudioStateInfosArray[i].pStateInfos = &mAudioStates[i];
        mHashAudioStatesInfos.Insert(&mpAudioStateInfosArray[i]);
    }
    // Kept only now, so a damaged list leaves the member empty and a later bank can still supply
    // one. The records already point into this block, so the move must hand over the buffer
    // itself.
    mpAudioStatesInfosMemory = std::move(memory);
    return true;
}

// The first caller's memory is filed and shared. A later caller gets that pointer back instead of
// its own pData, which is not kept here and remains the caller's to deal with.
u8* ADAudioBankMgr::GetAudioSampleMemoryRef(u32 uiCRC, u8* pData)
{
    const BUScopedLock lock(mAudioSamplesMemRefCritical);
    ADAudioMemoryRef* pRef = mHashAudioSamplesMemoryRef.Find(
        uiCRC, [](const ADAudioMemoryRef& ref) { return ref.pMemory != nullptr; });
    if (pRef) {
        ++pRef->iRefCount;
        return pRef->pMemory;
    }
    pRef = new ADAudioMemoryRef;
    pRef->uiCRC = uiCRC;
    pRef->iRefCount = 1;
    pRef->pMemory = pData;
    mHashAudioSamplesMemoryRef.Insert(pRef);
    return pData;
}

bool ADAudioBankMgr::ReleaseAudioSampleMemoryRef(u32 uiCRC)
{
    const BUScopedLock lock(mAudioSamplesMemRefCritical);
    ADAudioMemoryRef* pRef = mHashAudioSamplesMemoryRef.Get(uiCRC);
    // Two users count 2, so the first release gives 1 and false, and the second 0 and true.
    // Counting under the lock lets just one of them see the last release.
    if (pRef && --pRef->iRefCount > 0)
        return false;
    if (pRef) {
        mHashAudioSamplesMemoryRef.Remove(pRef);
        delete pRef;
    }
    return true;
}
