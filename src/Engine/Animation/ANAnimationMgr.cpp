/*
 * Brackets the animation part of a frame and carries out afterwards what had to wait during the
 * objects' update. AnimUpdateStart opens a queue of calls and a list of slots to stop, both in
 * this thread's work buffer. AnimUpdateEnd deletes the listed slots first, then replays the calls
 * in order with the queue already closed. Either store moves to the heap when full, yet its work
 * block must still be returned, last taken first. The remaining code makes and releases the shared
 * resources and maps tree handles to trees.
 */
#include "Engine/Animation/ANAnimationMgr.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/Cutscene/ANCutSceneObject.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Resources/RZAnimProc.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Platform/Assert.h"
#include "Platform/OS/OSInterrupt.h"

#include <cstring>

namespace {

/// A built-in tree: no name, one usage held by the manager.
RZAnimTree* MakeBuiltInTree(std::initializer_list<TreeBuilderNodes_e> shape,
                            RZAnimTree::Flags_e eFlag)
{
    TreeBuilder builder;
    std::copy(shape.begin(), shape.end(), builder.nodes);
    auto* pTree = new RZAnimTree(kRZNoCRC, true);
    const bool bBuilt = pTree->InitializeFromBuilder(builder);
    (void)bBuilt; // Their shapes are fixed here.
    pTree->muiAnimTreeFlags = eFlag;
    pTree->Get();
    return pTree;
}

// Gives back the usage taken by Get() at creation, then deletes. Null is accepted, which covers
// procedural resources that were never asked for.
void ReleaseAndDelete(RZResource*& pResource)
{
    if (!pResource)
        return;
    pResource->Release();
    delete std::exchange(pResource, nullptr);
}

/// Where each procedural type keeps its shared resource; -1 for none.
constexpr s8 kProcResIndex[kAnimation_Count] = {-1, -1, -1, -1, 0,  1,  2,  3,  4,  5,
                                                6,  7,  8,  9,  -1, 10, 11, 12, 13, 14};

} // namespace

ANAnimationMgr::~ANAnimationMgr()
{
    for (RZAnimTree*& pTree : mppBlendTrees) {
        // A reference to a derived pointer does not convert to RZResource*&, so the pointer passes
        // through a local; the exchange also clears the array entry.
        RZResource* pResource = std::exchange(pTree, nullptr);
        ReleaseAndDelete(pResource);
    }
    for (RZAnimProc*& pProc : mppAnimsProc) {
        RZResource* pResource = std::exchange(pProc, nullptr);
        ReleaseAndDelete(pResource);
    }
}

// GetBuiltInTree returns null until this has run. It is meant to run once, since it overwrites the
// pointers whose usages the manager holds.
void ANAnimationMgr::Init()
{
    mppBlendTrees[kBuiltInTree_Transition] = MakeBuiltInTree(
        {kTreeBuilderNode_Blender, kTreeBuilderNode_Animation, kTreeBuilderNode_Animation},
        RZAnimTree::kFlag_TransitionTree);
    mppBlendTrees[kBuiltInTree_Cutscene] = MakeBuiltInTree(
        {kTreeBuilderNode_Blender, kTreeBuilderNode_Animation}, RZAnimTree::kFlag_CutsceneTree);
    CutSceneObjectStop_MsgDataIntern::StaticInit();
}

// The table packs the types into 15 slots: type 4 uses slot 0, type 14 has -1 and gives null, type
// 15 uses slot 10. The range test comes first because the type indexes the table.
RZAnimProc* ANAnimationMgr::GetAnimProcRes(AnimationType_e eType)
{
    if (eType >= kAnimation_Count || kProcResIndex[eType] < 0)
        return nullptr;
    RZAnimProc*& pProc = mppAnimsProc[kProcResIndex[eType]];
    if (!pProc) {
        pProc = new RZAnimProc(kRZNoCRC, true, eType);
        pProc->Get();
    }
    return pProc;
}

// The frame

void ANAnimationMgr::AnimUpdateStart(float fDeltaT)
{
    // The cutscenes step first, so that their actors take this frame's keys.
    gpCutsceneMgrPtr->Update(fDeltaT);
    // The brackets do not nest: their blocks go back to the work buffer in the reverse order.
    BUAssert(miAnimToStopCount < 0 && !mAPIStack.OperationCheck());
    // 256 nodes and 12288 bytes are the room to start with, not a limit. The queue takes its
    // blocks before the stops do, so it returns them after.
    mAPIStack.TurnOn(kOperationCount, kOperationDataSize);
    mpAnimToStop = static_cast<ANAnimToStop*>(
        MMWorkBuffer::ForThisThread().Get(kStopCount * sizeof(ANAnimToStop)));
    muiAnimToStopCapacity = kStopCount;
    mbStopsOnHeap = false;
    // Leaving -1 is what switches StopAnim from acting at once to deferring.
    miAnimToStopCount = 0;
}

void ANAnimationMgr::AnimUpdateEnd()
{
    BUAssert(miAnimToStopCount >= 0 && mAPIStack.OperationCheck());
    // Back to -1 before the loop, so that a StopAnim made from within a slot's Stop acts at once
    // instead of appending to the list being walked.
    const s32 iCount = std::exchange(miAnimToStopCount, -1);
    for (s32 i = 0; i < iCount; ++i)
        StopAnimSafe(*mpAnimToStop[i].pAnimHandler, mpAnimToStop[i].pAnim);

    // The stops that outgrew their block moved to the heap; the block itself still goes back.
    ANAnimToStop* pBlock = mpAnimToStop;
    if (mbStopsOnHeap) {
        BUFree(pBlock);
        pBlock = mpOriginalStops;
    }
    mbStopsOnHeap = false;
    // The size is that of the first block, whatever the list grew to. This must precede TurnOff,
    // whose blocks were taken earlier.
    MMWorkBuffer::ForThisThread().Free(kStopCount * sizeof(ANAnimToStop), pBlock);
    mpAnimToStop = nullptr;
    mpOriginalStops = nullptr;

    mAPIStack.TurnOff(&APICallbackAnim);
    gpCutsceneMgrPtr->PostUpdate();
}

// Takes over the slot, which the caller must not hand in again. A deferred entry holds plain
// pointers, so the slot and the handler both have to live until AnimUpdateEnd.
void ANAnimationMgr::StopAnim(ANAnimationHandler& handler, ANAnimSlot* pSlot)
{
    if (miAnimToStopCount < 0) {
        BUScopedLock lock(mAnimToStopLock);
        StopAnimSafe(handler, pSlot);
        return;
    }
    if (static_cast<u32>(miAnimToStopCount) == muiAnimToStopCapacity)
        GrowStops();
    s32 iSlot;
    {
        const OSInterruptLock interrupts;
        iSlot = miAnimToStopCount++;
    }
    BUAssert(static_cast<u32>(iSlot) < muiAnimToStopCapacity); // Grown above when full.
    mpAnimToStop[iSlot] = {pSlot, &handler};
}

// Doubles the list, 256 to 512 to 1024. The first growth sets the work block aside in
// mpOriginalStops, to go back in its turn; later ones free the heap block they replace.
void ANAnimationMgr::GrowStops()
{
    const u32 uiCapacity = muiAnimToStopCapacity * 2;
    auto* pGrown = static_cast<ANAnimToStop*>(BUAlloc(uiCapacity * sizeof(ANAnimToStop)));
    std::memcpy(pGrown, mpAnimToStop, muiAnimToStopCapacity * sizeof(ANAnimToStop));
    if (mbStopsOnHeap)
        BUFree(mpAnimToStop);
    else
        mpOriginalStops = mpAnimToStop;
    mpAnimToStop = pGrown;
    muiAnimToStopCapacity = uiCapacity;
    mbStopsOnHeap = true;
}

void ANAnimationMgr::StopAnimSafe(ANAnimationHandler& handler, ANAnimSlot* pSlot)
{
    pSlot->Stop(handler);
    delete pSlot;
}

// Tree handles

void ANAnimationMgr::TreeRegister(ANTree* pTree)
{
    pTree->muiTreeHandle = sTreeHandles.GetHandle(pTree);
}

void ANAnimationMgr::TreeUnregister(ANTree* pTree)
{
    // The handle is freed only while it still names this tree, so a stale one cannot release an
    // entry that another tree now uses.
    if (sTreeHandles.GetObj(pTree->muiTreeHandle) == pTree)
        sTreeHandles.FreeHandle(pTree->muiTreeHandle);
    pTree->muiTreeHandle = kAnimTreeHandleInvalid;
}

ANTree* ANAnimationMgr::TreeGetFromHandle(AnimTreeHandle hTree)
{
    return sTreeHandles.GetObj(hTree);
}

// The queue of calls

ANAPIStack::~ANAPIStack() {}

// Nodes are taken before data, and TurnOff returns them in the opposite order. The count must be
// above zero, since GrowNodes doubles it; a data size of zero is allowed and sends each record to
// the heap.
void ANAPIStack::TurnOn(u32 uiMaxOperationCount, u32 uiDataSize)
{
    BUScopedLock lock(mCSOperation);
    // On once a frame and off again, or the blocks of the first turn would be lost.
    BUAssert(!mbEnable && !mpOriginalHeaders);
    mbEnable = true;
    muiMaxOperationCount = uiMaxOperationCount;
    muiOperationCount = 0;
    muiOperationUsedSize = 0;
    muiOperationDataSize = uiDataSize;
    MMWorkBuffer& work = MMWorkBuffer::ForThisThread();
    mpOperationHeaders =
        static_cast<ANOperationNode*>(work.Get(uiMaxOperationCount * sizeof(ANOperationNode)));
    mpOriginalHeaders = mpOperationHeaders;
    muiOriginalCount = uiMaxOperationCount;
    mbNodesOnHeap = false;
    mpOperationData = uiDataSize ? static_cast<u8*>(work.Get(uiDataSize)) : nullptr;
}

void ANAPIStack::TurnOff(void (*pfnCallback)(ANOperationNode*))
{
    {
        BUScopedLock lock(mCSOperation);
        BUAssert(mbEnable);
        // Off before the replay: the replayed calls ask OperationCheck and must now run rather
        // than queue again.
        mbEnable = false;
    }
    for (u32 i = 0; i < muiOperationCount; ++i)
        pfnCallback(&mpOperationHeaders[i]);

    // The records can go only now, as the callbacks read them in place.
    for (u32 i = 0; i < muiOverflowCount; ++i)
        BUFree(mppOverflowData[i]);
    BUFree(mppOverflowData);
    mppOverflowData = nullptr;
    muiOverflowCount = muiOverflowCapacity = 0;

    MMWorkBuffer& work = MMWorkBuffer::ForThisThread();
    if (mpOperationData)
        work.Free(muiOperationDataSize, mpOperationData);
    if (mbNodesOnHeap)
        BUFree(mpOperationHeaders);
    work.Free(muiOriginalCount * sizeof(ANOperationNode), mpOriginalHeaders);
    mpOperationData = nullptr;
    mpOperationHeaders = mpOriginalHeaders = nullptr;
    muiOperationCount = 0;
}

void ANAPIStack::Add(const ANOperationNode& node, const void* pData, u32 uiDataSize,
                     const void* pAddData, u32 uiAddDataSize)
{
    BUScopedLock lock(mCSOperation);
    BUAssert(mbEnable); // The callers queue only while the queue is on.
    if (muiOperationCount == muiMaxOperationCount)
        GrowNodes();
    ANOperationNode& copy = mpOperationHeaders[muiOperationCount++] = node;
    // Cleared before any copy is made, so that a queued node never keeps the caller's addresses.
    // Without a record the additional array is ignored too.
    copy.operation.pData = nullptr;
    copy.operation.pAddData = nullptr;
    if (!pData)
        return;
    copy.operation.pData = CopyData(pData, uiDataSize);
    if (pAddData && uiAddDataSize)
        copy.operation.pAddData = CopyData(pAddData, uiAddDataSize);
}

u8* ANAPIStack::CopyData(const void* pData, u32 uiSize)
{
    // Records stay 16-byte aligned, since they hold pointers and floats.
    const u32 uiStep = BUAlignUp(uiSize, kDefaultAlignment);
    u8* pCopy;
    // A 20-byte record takes 32 bytes here. One that does not fit leaves the used size alone, so a
    // smaller one may still go in later.
    if (mpOperationData && muiOperationUsedSize + uiStep <= muiOperationDataSize) {
        pCopy = mpOperationData + muiOperationUsedSize;
        muiOperationUsedSize += uiStep;
    } else {
        // The frame's area is full: the record goes to a block of its own rather than be lost.
        pCopy = static_cast<u8*>(BUAlloc(uiStep));
        if (muiOverflowCount == muiOverflowCapacity) {
            muiOverflowCapacity = BUMax(16u, muiOverflowCapacity * 2);
            auto** ppGrown = static_cast<u8**>(BUAlloc(muiOverflowCapacity * sizeof(u8*)));
            if (mppOverflowData)
                std::memcpy(ppGrown, mppOverflowData, muiOverflowCount * sizeof(u8*));
            BUFree(mppOverflowData);
            mppOverflowData = ppGrown;
        }
        mppOverflowData[muiOverflowCount++] = pCopy;
    }
    std::memcpy(pCopy, pData, uiSize);
    return pCopy;
}

// Moves the nodes to a heap block twice as large, while mpOriginalHeaders keeps the work block.
// The records stay where they are, so the data pointers in the copied nodes remain right.
void ANAPIStack::GrowNodes()
{
    const u32 uiCapacity = muiMaxOperationCount * 2;
    auto* pGrown = static_cast<ANOperationNode*>(BUAlloc(uiCapacity * sizeof(ANOperationNode)));
    std::memcpy(static_cast<void*>(pGrown), mpOperationHeaders,
                muiOperationCount * sizeof(ANOperationNode));
    if (mbNodesOnHeap)
        BUFree(mpOperationHeaders);
    mpOperationHeaders = pGrown;
    muiMaxOperationCount = uiCapacity;
    mbNodesOnHeap = true;
}
