/*
 * Takes over a bank's record of one event and holds usages of its samples, so that acquiring the
 * event acquires their media. Loading from the record builds the sample array, the sub-resource
 * methods pass requests on through GetSamples, and Unload gives the usages back.
 */
#include "Engine/Resources/RZAudioEvent.h"

#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZAudioSample.h"
#include "Engine/Resources/RZResourceMgr.h"

void RZAudioEvent::Load(const ADWwiseAudioEvent& record, RZAudioBankBase* /*pBank*/)
{
    muiEventFlags = record.uiFlags;
    mfMaxDistance = record.fMaxDistance;
    muiBusCRC = record.uiBusCRC;
    // Copied even when no array is built below. GetSamples goes by the array, and so reports none
    // in that case.
    muiNbSamples = record.uiNbSamples;
    mppSamplesRefArray = nullptr;
    const std::span<const u32> crcs(record.puiSamplesCRCArray,
                                    record.puiSamplesCRCArray ? record.uiNbSamples : 0);
    if (muiEventFlags & kRZAudioEvent_Cutscene) {
        // The cutscene brings its own media; the look-up only confirms the names.
        for (const u32 uiCRC : crcs) {
            if (RZResource* pSample =
                    gpResourceMgrPtr->GetResourceByCRC(kCMResourceType_AudioSample, uiCRC))
                pSample->Release();
        }
        return;
    }
    if (crcs.empty())
        return;
    mppSamplesRefArray = new RZAudioSample*[crcs.size()];
    // A sample that is not found leaves a null entry, which is why the loops over GetSamples test
    // each pointer.
    for (size_t i = 0; i < crcs.size(); ++i)
        mppSamplesRefArray[i] = gpResourceMgrPtr->GetResourceByCRC<RZAudioSample>(crcs[i]);
}

void RZAudioEvent::Unload()
{
    const u32 uiNbSamples = muiNbSamples;
    // Zeroed before the early return, so an event without an array also ends with no samples.
    muiNbSamples = 0;
    if (!mppSamplesRefArray)
        return;
    for (u32 i = 0; i < uiNbSamples; ++i)
        RZSafeRelease(mppSamplesRefArray[i]);
    delete[] mppSamplesRefArray;
    mppSamplesRefArray = nullptr;
}

void RZAudioEvent::RequestSpecificSubResourcesLoad(RZResDiscardablePriority_e ePriority)
{
    for (RZAudioSample* pSample : GetSamples()) {
        if (pSample && pSample->NeedsData())
            gpResourceMgrPtr->AcquireDiscardableData(pSample, ePriority, true);
    }
}

void RZAudioEvent::RequestSpecificSubResourcesUnload()
{
    for (RZAudioSample* pSample : GetSamples()) {
        // The same test as in the load request, so that releases pair with acquires.
        if (pSample && pSample->NeedsData())
            gpResourceMgrPtr->ReleaseDiscardableData(pSample, true);
    }
}

bool RZAudioEvent::IsSpecificSubResourcesLoaded(bool bRecursive) const
{
    for (const RZAudioSample* pSample : GetSamples()) {
        // A sample that keeps no media in memory does not hold the event back.
        if (pSample && pSample->NeedsData() && !pSample->IsResLoaded(bRecursive))
            return false;
    }
    return true;
}

bool RZAudioEvent::NeedSampleData() const
{
    for (const RZAudioSample* pSample : GetSamples()) {
        if (pSample && pSample->NeedsData())
            return true;
    }
    return false;
}

bool RZAudioEvent::PlaysFromStream() const
{
    // This also covers cutscene events, for which Load keeps no array.
    if (!mppSamplesRefArray)
        return true;
    for (const RZAudioSample* pSample : GetSamples()) {
        if (pSample && pSample->IsStreamed())
            return true;
    }
    return false;
}
