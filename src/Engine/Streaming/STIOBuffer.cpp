/*
 * Manages the memory, references and reuse of the buffers that streams and workers pass around.
 */
#include "Engine/Streaming/STIOBuffer.h"

#include "BaseUtils/Multithread/BUAtomic.h"
#include "Platform/Disc/DVD.h"

STIOBuffer::~STIOBuffer()
{
    BUFree(pBuffer);
}

void STIOBuffer::AddRef()
{
    AtomicIncrement(&iRefCount);
}

void STIOBuffer::Release()
{
    // The last release deletes the object, so it must have come from new, and a caller must not
    // touch it after giving up its reference.
    if (AtomicDecrement(&iRefCount) == 0)
        delete this;
}

void STIOBuffer::Allocate(u32 uiNeededSize)
{
    if (pBuffer)
        return;
    // The size never shrinks: a need below uiSize still gets uiSize, rounded up to whole blocks.
    uiSize = uiNeededSize > uiSize ? uiNeededSize : BUAlignUp(uiSize, kSTBlockSize);
    pBuffer = static_cast<u8*>(BUAlloc(uiSize, kDVDAlignment, kMemoryHeap_Custom));
}

void STIOBuffer::Empty()
{
    uiFilePos = kSTUnknown;
    uiDataSize = 0;
    uiUsageCount = 0;
}

bool STIOBuffer::FindOrLessUsed(std::span<STIOBuffer* const> buffers, const STFile* pFile,
                                u64 uiPos, STIOBuffer*& pOut)
{
    pOut = buffers.front();
    for (STIOBuffer* pCandidate : buffers) {
        if (pCandidate->Holds(pFile, uiPos)) {
            pOut = pCandidate;
            return true;
        }
        // On a tie the earlier buffer stays chosen.
        if (pCandidate->uiUsageCount < pOut->uiUsageCount)
            pOut = pCandidate;
    }
    return false;
}
