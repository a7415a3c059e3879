/*
 * Loads a sound bank chunk into the engine and the sound kit, and takes it all back. Load reads
 * the header and its event records first, has the event resources made from them, then walks the
 * sub-chunks, one kind of which carries the bank image. Banks with the same CRC share one entry in
 * the kit, and sBankOwnerHash records which of them must unload it. Flags and counts in the bank
 * note how far loading got, so Unload can undo a load that stopped halfway.
 */
#include "Engine/Resources/RZAudioBank.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Sound/AKSoundEngine.h"

#include <algorithm>
#include <span>
#include <utility>

namespace {

constexpr u64 kBankDataOffsetBias = 144;
constexpr u16 kHeaderWithDopplerVersion = 7;
// The fixed part of an event record: CRC, flags, distance, bus and sample count, four bytes each.
// The CRCs of its samples follow it.
constexpr u32 kEventRecordSize = 20;
constexpr float kNoDistanceLimit = 1.0e18f;

/// Which resource loaded each bank into the kit: the kit holds a bank's id once, and only its
/// latest loader unloads it.
struct BankOwner {
    u32 uiBankCRC;
    RZAudioBankBase* pOwner;
};
// Held across the kit's load and unload calls as well as the table accesses, so that the table and
// the kit agree.
BUCriticalSection sBankOwnerHashCritical;
BUArray<BankOwner> sBankOwnerHash(0, 16);

// Call with sBankOwnerHashCritical held. The pointer is good only until the table changes.
BankOwner* FindOwner(u32 uiBankCRC)
{
    for (BankOwner& owner : sBankOwnerHash) {
        if (owner.uiBankCRC == uiBankCRC)
            return &owner;
    }
    return nullptr;
}

} // namespace

bool RZAudioBankBase::Load(LDChunk& chunk, BUStream& stream)
{
    const RZRef* pFirstRef = mpRefList;
    muiDiscardableRealDataOffset = pFirstRef ? pFirstRef->uiDataOffset + kBankDataOffsetBias : 0;
    if (!LoadHeader(chunk, stream))
        return false;

    const u32 uiPackageId = pFirstRef ? pFirstRef->uiPakID : 0xFFFFFFFF;
    gpResourceMgrPtr->LoadAudioWwiseEvent(uiPackageId, mData.uiEventsCount, mData.pEvents, this);
    // The sample lists are of no use once the event resources are made. The pointers are cleared
    // because FreeEvents deletes them again, which does nothing for null.
    for (u32 i = 0; i < mData.uiEventsCount; ++i) {
        delete[] mData.pEvents[i].puiSamplesCRCArray;
        mData.pEvents[i].puiSamplesCRCArray = nullptr;
    }
    gpAudioBankMgrPtr->mHashBanks.Insert(this);
    // Set only after the insertion, since a load that fails in its header never reaches the table
    // and Unload must not remove it from there.
    mbInBankTable = true;

    // The sub-chunks are taken in whatever order they come, and those of an unknown type are
    // passed over.
    for (LDChunk sub; chunk.ReadSub(sub, stream);) {
        switch (sub.mChunk.uiType) {
        case kCMChunkType_WwiseAudioRefHeader:
            if (!gpAudioBankMgrPtr->LoadStateInfos(sub, stream))
                return false;
            break;
        case kCMChunkType_WwiseSoundBankData:
            if (!LoadData(sub, stream))
                return false;
            break;
        case kCMChunkType_WwiseStreamsExtraHeader:
            if (!LoadExtraHeader(sub, stream))
                return false;
            break;
        default: break;
        }
    }
    // A bank without data has filed its events, and loads nothing into the kit.
    return !stream.Fail();
}

bool RZAudioBankBase::LoadHeader(LDChunk& chunk, BUStream& stream)
{
    LDChunk header;
    if (!chunk.RequireSub(header, stream))
        return BUFail("a sound bank has no header");
    LDPayload in = header.ReadPayload(stream);
    ADAudio2Mgr& audio = *gpAudio2MgrPtr;
    const u32 uiDopplerCRC = in.U32();
    const float fReverbFactor = in.F32();
    // From this version on, three more floats sit between the reverb factor and the data size.
    // Older headers get the defaults, and reading the floats from them would shift every later
    // field.
    const bool bLong = in.Version() >= kHeaderWithDopplerVersion;
    const float fThreshold = bLong ? in.F32() : 1.0f;
    const float fUpdatePeriod = bLong ? in.F32() : 0.25f;
    const float fMaxDistanceFactor = bLong ? in.F32() : 1.0f;
    muiDataSize = mData.uiDataSize = in.U32();
    const u32 uiNbEvents = in.U32();
    // Dividing the bytes left avoids the overflow that multiplying an untested count could cause.
    // With 100 bytes left, at most 5 events are accepted, and this bounds the allocation below.
    if (!in.Ok() || !in.Require(uiNbEvents <= in.Remaining() / kEventRecordSize))
        return BUFail("a sound bank's header is cut short");

    // All ones here, and a reverb factor of 1 below, leave the value set by an earlier bank in
    // place.
    if (uiDopplerCRC != 0xFFFFFFFF)
        audio.muiGlobalDopplerCRC = uiDopplerCRC;
    if (fReverbFactor != 1.0f)
        audio.mfGlobalReverbFactor = fReverbFactor;
    audio.mfGlobalDopplerDistanceThreshold = fThreshold;
    // A period whose frequency no count can hold (negative, not a number, or too short) is ignored.
    const float fFrequency = 1.0f / fUpdatePeriod;
    // The fraction is dropped: a period of 0.25 gives 4, and one of 0.3 gives 3.
    if (fUpdatePeriod != 0.0f && fFrequency >= 0.0f && fFrequency < 4294967296.0f)
        audio.muiGlobalDopplerUpdateFrequency = static_cast<u32>(fFrequency);
    audio.mfGlobalMaxDistanceFactor = fMaxDistanceFactor;

    mData.uiEventsCount = uiNbEvents;
    // The empty parentheses zero the records, so an event without samples has a null list that can
    // be deleted.
    mData.pEvents = uiNbEvents ? new ADWwiseAudioEvent[uiNbEvents]() : nullptr;
    for (u32 i = 0; i < uiNbEvents; ++i) {
        ADWwiseAudioEvent& event = mData.pEvents[i];
        event.pOwnerBank = this;
        event.uiCRC = in.U32();
        event.uiFlags = RZAudioEventFlags_e(in.U32());
        event.fMaxDistance = in.F32();
        if (event.fMaxDistance == 0.0f)
            event.fMaxDistance = kNoDistanceLimit;
        event.uiBusCRC = in.U32();
        event.uiNbSamples = in.U32();
        // At this point event i is not in the table and owns no list, so leaving it out of the
        // count loses nothing.
        if (!in.Ok() || !in.Require(event.uiNbSamples <= in.Remaining() / sizeof(u32))) {
            // What was filed so far is taken back by Unload.
            mData.uiEventsCount = i;
            return BUFail("sound bank event %u lists more samples than it holds", i);
        }
        if (event.uiNbSamples != 0) {
            event.puiSamplesCRCArray = new u32[event.uiNbSamples];
            for (u32 s = 0; s < event.uiNbSamples; ++s)
                event.puiSamplesCRCArray[s] = in.U32();
        }
        gpAudioBankMgrPtr->mHashEvents.Insert(&event);
    }
    return in.Ok() || BUFail("a sound bank's events are cut short");
}

bool RZAudioBankBase::LoadData(LDChunk& sub, BUStream& stream)
{
    // One reference from the main package anywhere in the list is enough to set the flag.
    for (const RZRef* pRef = mpRefList; pRef; pRef = pRef->pNext) {
        if (pRef->uiPakID == kPackageID_Main)
            bInitBankLoaded = true;
    }
    if (sub.Remaining(stream) < muiDataSize)
        return BUFail("a sound bank holds fewer than its %u bytes of data", muiDataSize);

    // The kit copies the image, so a scratch block serves.
    BUHeapArray<u8> scratch(muiDataSize + 32);
    // Rounds the address up to a multiple of 32, for which the block has 32 spare bytes. An
    // address 8 past a multiple skips 24, and one already aligned skips (32 - 0) % 32, which is 0.
    mpBankDataAligned =
        scratch.data() + (32 - reinterpret_cast<uintptr_t>(scratch.data()) % 32) % 32;
    if (!sub.ReadBytes(stream, mpBankDataAligned, muiDataSize)) {
        mpBankDataAligned = nullptr;
        return false;
    }

    const BUScopedLock lock(sBankOwnerHashCritical);
    AKRESULT eResult = AK_Success;
    // The kit already holds this id, so only the ownership moves and the image is not loaded
    // again. The former owner's Unload then finds another owner and leaves the kit's bank alone.
    if (BankOwner* pOwner = FindOwner(muiCRC)) {
        pOwner->pOwner = this;
    } else {
        AkBankID bankId = muiCRC;
        eResult = AK::SoundEngine::LoadBank(mpBankDataAligned, muiDataSize, bankId);
        if (eResult == AK_Success)
            sBankOwnerHash.Append({muiCRC, this});
    }
    mpBankDataAligned = nullptr;
    if (eResult != AK_Success)
        return BUFail("the sound kit refuses the bank: %s", AK::SoundEngine::GetLastError());
    // A bank counts once, however many images its chunk carries: Unload takes one count back.
    if (!std::exchange(mbCounted, true))
        AtomicIncrement(&msiGlobalLoadedCount);
    return true;
}

bool RZAudioBankBase::LoadExtraHeader(LDChunk& sub, BUStream& stream)
{
    CMExtraHeader header{};
    if (!ReadExtraHeader(sub, stream, header))
        return BUFail("a sound bank's extra header is cut short");
    if (!gpAudioBankMgrPtr->LoadExtraHeaderInfos(header, stream, 0xFFFF))
        return false;
    // Noted, so that unloading the bank takes the header back with its subtitle and phoneme
    // slots, and a bank loaded again does not take more.
    auto* pFiles = new ADWwiseAudioFile[mData.uiFilesCount + 1];
    // For the first file the count is 0, and nothing is copied from the null array.
    std::copy_n(mData.pFiles, mData.uiFilesCount, pFiles);
    pFiles[mData.uiFilesCount++] = {header.uiFileCRC};
    delete[] std::exchange(mData.pFiles, pFiles);
    return !stream.Fail();
}

// Also run by the destructor, so it must bear being called twice and after a failed Load. Each
// step tests a flag or an owner, or empties what it has freed.
void RZAudioBankBase::Unload()
{
    {
        const BUScopedLock lock(sBankOwnerHashCritical);
        if (BankOwner* pOwner = FindOwner(muiCRC); pOwner && pOwner->pOwner == this) {
            AK::SoundEngine::UnloadBank(muiCRC, nullptr);
            *pOwner = sBankOwnerHash.data()[sBankOwnerHash.GetCount() - 1];
            // The last entry has filled the gap, as the order of the table does not matter.
            sBankOwnerHash.PopBack();
            // Nothing is left for the program's end to give back to a heap that has gone.
            if (sBankOwnerHash.GetCount() == 0)
                sBankOwnerHash.Destroy();
        }
    }
    if (mbInBankTable) {
        gpAudioBankMgrPtr->mHashBanks.Remove(this);
        mbInBankTable = false;
    }
    if (mbCounted) {
        mbCounted = false;
        AtomicDecrement(&msiGlobalLoadedCount);
    }
    // Must come before FreeEvents, which resets the whole of mData and would lose the file list.
    UnloadFiles();
    FreeEvents();
    muiDiscardableRealDataOffset = 0;
    muiDataSize = 0;
}

void RZAudioBankBase::UnloadFiles()
{
    for (const ADWwiseAudioFile& file : std::span(mData.pFiles, mData.uiFilesCount))
        gpAudioBankMgrPtr->UnloadExtraHeaderInfos(file.uiFileCRC);
    delete[] std::exchange(mData.pFiles, nullptr);
    mData.uiFilesCount = 0;
}

void RZAudioBankBase::FreeEvents()
{
    for (u32 i = 0; i < mData.uiEventsCount; ++i) {
        // The table links its entries through the records themselves, so each one leaves it before
        // the array is deleted.
        gpAudioBankMgrPtr->mHashEvents.Remove(&mData.pEvents[i]);
        delete[] mData.pEvents[i].puiSamplesCRCArray;
    }
    delete[] mData.pEvents;
    mData = {};
}
