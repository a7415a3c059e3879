/*
 * Turns analytics events into compressed JSON and hands them to an event buffer that is flushed by
 * time or by number. Init has to come first, as it gives the writer its memory; each event then
 * runs from BeginEvent through the writing calls to PushEvent. The text and its compressed form
 * live in two static buffers, which instances share.
 */
#include "Engine/Network/NWComScoreEventSystem.h"

#include "Engine/GEEngineMgr.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Network/NWNetworkMgr.h"
#include "Platform/Online/zrUtility.h"

NWComScoreEventSystem::~NWComScoreEventSystem()
{
    // The static buffers stay allocated; only the writer lets go of them.
    mJSONSerializer.setBuffer(nullptr, 0);
}

void NWComScoreEventSystem::Init()
{
    // Two buffers for the program's life: an event allocates nothing.
    if (!gpuiJSONBuffer)
        gpuiJSONBuffer = static_cast<char*>(NWNetworkMgrBC::AlignedAllocate(kBufferSize, 4));
    if (!gpuiJSONBufferCompressed)
        gpuiJSONBufferCompressed =
            static_cast<u8*>(NWNetworkMgrBC::AlignedAllocate(kBufferSize, 4));
    mJSONSerializer.setBuffer(gpuiJSONBuffer, gpuiJSONBuffer ? kBufferSize : 0);
}

void NWComScoreEventSystem::Resume(zrEventLog* pEventLog)
{
    mEventBuffer.init(pEventLog, kEventBufferCapacity, kBufferSize);
    mfTimeUntilFlush = mfFlushInterval;
}

bool NWComScoreEventSystem::BeginEvent()
{
    return mJSONSerializer.writeBeginObject() &&
           mJSONSerializer.writeString("version", "comscore1.0");
}

void NWComScoreEventSystem::PushEvent(u32 uiCategory)
{
    // An unfinished event goes as it is: the logic is trusted with its own text.
    (void)mJSONSerializer.validate();
    // Goes in as the room available and comes back as the compressed size.
    u32 uiSize = kBufferSize;
    const s32 iResult = gpuiJSONBuffer && gpuiJSONBufferCompressed
                            ? zrCompression::compress(gpuiJSONBuffer, mJSONSerializer.length(),
                                                      gpuiJSONBufferCompressed, uiSize)
                            : 0;
    // Must follow compress, which needs the length of the old text. A dropped event is cleared
    // here too.
    mJSONSerializer.setBuffer(gpuiJSONBuffer, gpuiJSONBuffer ? kBufferSize : 0);
    if (iResult == 1)
        mEventBuffer.recordEvent(uiCategory, gpuiJSONBufferCompressed, uiSize);
}

void NWComScoreEventSystem::FlushEvents()
{
    if (!gpNetworkMgrPtr || !gpNetworkMgrPtr->mConnectionStateMachine.IsNetworkStarted())
        return;
    mfTimeUntilFlush -= gpEngineMgrPtr->mEngineTimer.mfUnclampedUnscaledDelta;
    if (mEventBuffer.getNumEvents() >= mEventBuffer.getCapacity() || mfTimeUntilFlush <= 0.0f) {
        // A changed interval counts from here on; the wait under way keeps its old length.
        mfTimeUntilFlush = mfFlushInterval;
        mEventBuffer.flush();
    }
}
