/*
 * Loads parameter blocks from a container's sub-chunks into places that follow their order in the
 * file. Each load first releases what the list held. After a failure, the blocks read so far stay
 * until Unload or the destructor releases them.
 */
#include "Engine/Resources/RZParamBlockList.h"

#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/LDChunk.h"

bool RZParamBlockList::Load(LDChunk& container, BUStream& stream, u32 uiCount)
{
    Unload();
    // Each block takes at least a header, so the bytes left limit how many places can be
    // allocated.
    if (uiCount > container.Remaining(stream) / CMChunkHeader::kStoredSize)
        return BUFail("there is no room for %u parameter blocks", uiCount);

    mppBlocks.Allocate(uiCount);
    u32 uiIndex = 0;
    for (LDChunk sub; !stream.Fail() && container.ReadSub(sub, stream); ++uiIndex) {
        if (uiIndex == uiCount)
            return BUFail("there are more than the %u parameter blocks counted", uiCount);
        gpParamBlockMgrPtr->Load(sub, stream, false, mppBlocks[uiIndex]);
    }
    return !stream.Fail();
}

bool RZParamBlockList::LoadCounted(LDChunk& parent, BUStream& stream)
{
    LDChunk container;
    if (!parent.RequireSub(container, stream))
        return false;
    // The count is a sub-chunk of its own, so Load continues with the first block.
    LDPayload in = container.ReadSubPayload(stream);
    const u32 uiCount = in.U32();
    return in.Ok() ? Load(container, stream, uiCount) : BUFail("parameter blocks have no count");
}

void RZParamBlockList::Unload()
{
    for (const GLParamBlock* pBlock : mppBlocks) {
        if (pBlock)
            pBlock->Release();
    }
    mppBlocks.Destroy();
}

BaseArgs* RZParamBlockList::GetData(u32 uiIndex) const
{
    return Has(uiIndex) ? mppBlocks[uiIndex]->GetData() : nullptr;
}
