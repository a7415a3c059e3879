// The resources that sound banks and streamed files bring: events and streamed samples.

#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZAudioSample.h"
#include "Engine/Resources/RZPackageRez.h"
#include "Engine/Resources/RZResChunkHeader.h"
#include "Engine/Resources/RZResourceMgr.h"

// Appends one reference per record after the events that the package already has. An event already
// in the table is shared, while another is created, loaded and inserted. A record whose event gets
// no handle is skipped, and its slot stays empty but still counts.
void RZResourceMgrBC::LoadAudioWwiseEvent(u32 uiPackageId, u32 uiNbAudioEvents,
                                          ADWwiseAudioEvent* pAudioEventsList,
                                          RZAudioBankBase* pAudioBankBase)
{
    if (uiNbAudioEvents == 0 || uiPackageId >= kMaxPackages)
        return;
    // Read before the room is made, since this is the slot of the first record. With 5 events in
    // use and 3 records, the references go to slots 5, 6 and 7, and the count ends at 8.
    const u32 uiFirst =
        GetOrCreatePackageRez(uiPackageId).puiNbResources[kCMResourceType_AudioEvent];
    AllocResType(uiPackageId, kCMResourceType_AudioEvent, uiNbAudioEvents);
    RZPackageRez& packageRez = *GetPackageRez(uiPackageId);

    BUArray<RZResource*> preload(0, 16);
    for (u32 i = 0; i < uiNbAudioEvents; ++i) {
        ADWwiseAudioEvent& record = pAudioEventsList[i];
        if (!(record.uiFlags & (kRZAudioEvent_Loaded | kRZAudioEvent_Cutscene)))
            record.uiFlags |= kRZAudioEvent_LoadsSamples;
        const ADWwiseAudioEvent* pRegistered = gpAudioBankMgrPtr->mHashEvents.Get(record.uiCRC);
        // An event already registered under this CRC takes its offset from the bank that owns it,
        // which may not be the bank being loaded.
        const RZAudioBankBase* pOwner = pRegistered ? pRegistered->pOwnerBank : pAudioBankBase;

        RZResChunkHeader header;
        header.mChunk.uiCRC = record.uiCRC;
        header.mChunk.uiResourceType = kCMResourceType_AudioEvent;
        header.mChunk.uiPostLoadDataCRC = record.uiCRC;
        // A bank offset of 0 still gives 1 here, because ReadWanted takes an offset of 0 to mean
        // that there is no data.
        header.mChunk.uiDataOffset = 1 + pOwner->muiDiscardableRealDataOffset;

        BUScopedLock lock(mCSResTable);
        RZAudioEvent* pEvent = GetResourceByCRC<RZAudioEvent>(record.uiCRC);
        if (pEvent) {
            AddRezRef(pEvent, kCMResourceType_AudioEvent, uiPackageId, uiFirst + i, header);
            // The lookup's usage can go only now that AddRezRef has taken one for the reference.
            pEvent->Release();
        } else {
            pEvent = new RZAudioEvent(record.uiCRC, false);
            if (!pEvent->TakeHandle()) {
                delete pEvent;
                continue;
            }
            AddRezRef(pEvent, kCMResourceType_AudioEvent, uiPackageId, uiFirst + i, header);
            // Loading runs without the table lock. The event is not in the table yet, so nobody
            // can find it half loaded there.
            lock.Release();
            pEvent->Load(record, pAudioBankBase);
            // Cutscenes find their events by name, so they enter the table at once.
            const BUScopedLock tableLock(mCSResTable);
            mResourceTable.Insert(pEvent);
        }
        if (record.uiFlags & kRZAudioEvent_Preload) {
            // The preload list holds its own usage, apart from that of the package's reference.
            pEvent->Get();
            preload.Append(pEvent);
        }
    }
    packageRez.puiNbResources[kCMResourceType_AudioEvent] = uiFirst + uiNbAudioEvents;

    if (preload.GetCount() == 0)
        return;
    BUHeapArray<RZResource*>& list = packageRez.pppAutoPreloadRez[kCMResourceType_AudioEvent];
    BUHeapArray<RZResource*> longer(list.GetCount() + preload.GetCount());
    // With 2 old entries and 3 new ones, indices 0 and 1 are copied and 2 to 4 take preload
    // entries 0 to 2. The usages move along with the pointers.
    for (u32 i = 0; i < longer.GetCount(); ++i)
        longer[i] = i < list.GetCount() ? list[i] : preload.data()[i - list.GetCount()];
    list = std::move(longer);
}

void RZResourceMgrBC::LoadStreamingSample(u32 uiPackageId, u32 uiSampleIdx, u32 uiFileCRC,
                                          u32 uiLanguageMask, bool& bAlreadyAdded)
{
    RZResChunkHeader header;
    header.mChunk.uiCRC = uiFileCRC;
    header.mChunk.uiResourceType = kCMResourceType_AudioSample;
    header.mChunk.uiLanguageMask = uiLanguageMask;
    header.mChunk.uiPostLoadDataCRC = kRZNoCRC;

    BUScopedLock lock(mCSResTable);
    if (RZAudioSample* pSample = GetResourceByCRC<RZAudioSample>(uiFileCRC)) {
        // Only a streamed sample without prefetched data can be shared here. For another kind the
        // flag comes back true and the slot stays empty, as it does below when no handle is left.
        bAlreadyAdded = !(pSample->IsStreamed() && !pSample->IsPrefetched());
        if (!bAlreadyAdded)
            AddRezRef(pSample, kCMResourceType_AudioSample, uiPackageId, uiSampleIdx, header);
        pSample->Release();
        return;
    }
    bAlreadyAdded = false;
    auto* pSample = new RZAudioSample(uiFileCRC, false);
    pSample->LoadStreamingSample();
    // Later references made here carry the same value, so AddRezRef leaves them their own package
    // and offset.
    pSample->muiPostLoadDataCRC = header.mChunk.uiPostLoadDataCRC;
    if (!pSample->TakeHandle()) {
        delete pSample;
        bAlreadyAdded = true;
        return;
    }
    AddRezRef(pSample, kCMResourceType_AudioSample, uiPackageId, uiSampleIdx, header);
}
