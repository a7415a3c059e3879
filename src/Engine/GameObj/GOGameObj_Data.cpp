// What an object reads from its package, and the data and resources that it keeps from that.

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/GameLogic/GLVariable.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

struct VariableArray : BUArray<GLVariable*> {
    VariableArray() : BUArray(0, 4) {}
};

// Compares the squared scale with 1, so a scale of 1.0004 (squared about 1.0008) passes as none,
// while 1.001 (about 1.002) does not. One axis out of tolerance is enough.
bool IsScaled(const BUMatrix& mat)
{
    constexpr float kfTolerance = 0.001f;
    const BUVector3 vScale = mat.GetScale();
    return !AllLessEqual(Abs(Mul(vScale, vScale) - 1.0f), BUVector3(kfTolerance));
}

} // namespace

bool GOGameObj::Load(LDChunk& entry, BUStream& stream, PKPackage& package)
{
    LDChunk sub;
    if (!entry.RequireSub(sub, stream) || !LoadBase(sub, stream, package))
        return false;
    // The base record must come first; the others are told apart by their type, and completeness
    // is judged once all of them are read.
    while (entry.ReadSub(sub, stream)) {
        if (!LoadSubChunk(sub, stream))
            return false;
    }
    return !stream.Fail() && (IsComplete() || BUFail("a game object lacks the record of its type"));
}

bool GOGameObj::LoadBase(LDChunk& chunk, BUStream& stream, PKPackage& package)
{
    LDPayload in = chunk.ReadPayload(stream);
    // Bits outside kGOFlags_Settings are dropped, so a record cannot switch on other flags.
    SetGOFlagsBits(in.U32() & kGOFlags_Settings);
    muiGroupID = in.U32();
    muiGroupMask = in.U32();
    SetPackagePausable(in.U32());
    // Read in a statement of its own, because C++ leaves the evaluation order of function
    // arguments open and the axes come before the position in the record.
    const BUMatrix3 axes = ReadMatrix3(in);
    const BUMatrix local(axes, ReadVector3(in));
    const u32 uiParentCRC = in.U32();
    const u32 uiBoneCRC = in.U32();
    const GODeactivableDistances distances{in.F32(), 0.0f};
    if (!in.Require(chunk.mChunk.uiType == kCMChunkType_GO_Base && IsFinite(local)))
        return BUFail("a game object's record is malformed");

    // The world matrix starts as the local one. The parent is known only by its CRC here, and goes
    // to the package with this object's handle.
    mFrame.mLocalMat = mFrame.mWorldMat = local;
    if (IsScaled(local))
        SetCachedScale(local.GetScale());
    SetDeactivableDistances(distances);
    package.AddParentInfoForGO(mhHandle, uiParentCRC, uiBoneCRC);
    return true;
}

bool GOGameObj::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_GO_Physic: return LoadPhysic(chunk, stream);
    case kCMChunkType_Logic_Instance: return LoadLogic(chunk, stream);
    case kCMChunkType_Logic_Variable:
        // The variable joins the object before it loads, so that ReleaseData deletes it even if
        // loading fails.
        return AddVariable(new GLVariable).Load(chunk.ReadPayload(stream));
    case kCMChunkType_GenSub_RefResourceArray: return LoadUsedResources(chunk, stream);
    case kCMChunkType_ParamBlock_Data: return LoadParamBlocks(chunk, stream);
    default: return true;
    }
}

bool GOGameObj::LoadLogic(LDChunk& chunk, BUStream& stream)
{
    GLLogicChain chain = GetLogic();
    if (!chain.Load(chunk, stream, this))
        return false;
    // The component takes the head of the chain once loading has succeeded; a failed load does not
    // get this far.
    mComponentArray.SetComponentValue(kGOComponent_Logic, chain.GetFirst());
    return true;
}

bool GOGameObj::LoadParamBlocks(LDChunk& chunk, BUStream& stream)
{
    GLParamBlockArray* pBlocks = GetParamBlocks();
    const bool bLoaded = gpParamBlockMgrPtr->Load(chunk, stream, false, pBlocks);
    // Stored even when loading failed, so that ReleaseData can find the blocks.
    mComponentArray.SetComponentValue(kGOComponent_ParamBlocks, pBlocks);
    return bLoaded;
}

bool GOGameObj::LoadUsedResources(LDChunk& chunk, BUStream& stream)
{
    if (GetUsedResources())
        return BUFail("a game object has two lists of resources");
    auto* pUsed =
        mComponentArray.GetOrAllocComponent<RZRefResourceArrayRef>(kGOComponent_UsedResources);
    return pUsed->GetArray()->Load(chunk, stream, RZRefResource::kType_GameObj, muiGOCRC);
}

void GOGameObj::ResolveCRC()
{
    if (RZRefResourceArrayRef* pUsed = GetUsedResources())
        pUsed->GetArray()->ResolveCRC();
}

// The component entries keep their old pointers, so nothing may use this data afterwards.
void GOGameObj::ReleaseData()
{
    for (const GLVariable* pVariable : GetVariables())
        delete pVariable;
    delete Get<VariableArray*>(kGOComponent_Variables);

    if (GLParamBlockArray* pBlocks = GetParamBlocks())
        pBlocks->Release();

    // This object's own requests must be given back before its reference to the shared array goes.
    // The loop ends because each call lowers the count by one.
    if (RZRefResourceArrayRef* pUsed = GetUsedResources()) {
        UnloadUsedResourcesDiscardableData(true);
        while (muiNbDataRequests > 0)
            UnloadUsedResourcesDiscardableData(false);
        pUsed->ReleaseRef();
    }
}

// Takes ownership of the variable, which must not be null. The order of adding gives the index
// that SetVariableValue uses.
GLVariable& GOGameObj::AddVariable(GLVariable* pVariable)
{
    mComponentArray.GetOrAllocComponent<VariableArray>(kGOComponent_Variables)->Append(pVariable);
    return *pVariable;
}

std::span<GLVariable*> GOGameObj::GetVariables() const
{
    auto* pVariables = Get<VariableArray*>(kGOComponent_Variables);
    return pVariables ? pVariables->Span() : std::span<GLVariable*>();
}

bool GOGameObj::SetVariableValue(u32 uiIndex, const void* pData, u32 uiSize)
{
    const std::span variables = GetVariables();
    return uiIndex < variables.size() && variables[uiIndex]->SetValue(pData, uiSize);
}

u32 GOGameObj::GetResources(ResourceHandle* pHandles, u32 uiMaximum, u32* puiRemaining) const
{
    u32 uiFound = 0;
    u32 uiWritten = 0;
    if (RZRefResourceArrayRef* pUsed = GetUsedResources()) {
        u32 uiCount = 0;
        const RZRefResource* pEntries = pUsed->GetArray()->GetRefResourcesAndLock(&uiCount);
        for (const RZRefResource& entry : std::span(pEntries, uiCount)) {
            const RZResource* pResource = entry.GetResource();
            // The count rises before pHandles is tested, so a null buffer still counts. With 5
            // resolved resources and room for 3, 3 are written and 2 remain; without a buffer it
            // is 0 and 5. Unresolved entries are not counted.
            if (pResource && uiFound++ < uiMaximum && pHandles)
                pHandles[uiWritten++] = pResource->GetHandle();
        }
        pUsed->GetArray()->UnlockRefResources();
    }
    if (puiRemaining)
        *puiRemaining = uiFound - uiWritten;
    return uiWritten;
}

// The initial request is a flag, so asking twice counts once; other requests are counted and need
// one unload each. Without a list nothing is recorded, as pArrayPtr is tested first.
void GOGameObj::LoadUsedResourcesDiscardableData(bool bInitial,
                                                 RZResDiscardablePriority_e ePriority, bool bAsync)
{
    RZRefResource used(GetUsedResources());
    if (!used.pArrayPtr || (bInitial && std::exchange(mbHasInitialDataRequest, true)))
        return;
    if (!bInitial)
        ++muiNbDataRequests;

    if (bAsync)
        used.GetArray()->RequestLoad(used, ePriority);
    else
        used.GetArray()->RequestLoadImmediate(used, ePriority);
}

void GOGameObj::UnloadUsedResourcesDiscardableData(bool bInitial)
{
    // The array is shared with the copies, whose requests this object must not give back.
    if (bInitial ? !std::exchange(mbHasInitialDataRequest, false) : muiNbDataRequests == 0)
        return;
    if (!bInitial)
        --muiNbDataRequests;

    // No test for a list is needed, since the load above records a request only where there is
    // one.
    RZRefResource used(GetUsedResources());
    // Once the request thread is joined, the unload is done at once instead of being queued.
    if (gpResourceMgrPtr->mRefResourceProcessRequestThread.mbJoined)
        used.GetArray()->RequestUnloadImmediate(used);
    else
        used.GetArray()->RequestUnload(used);
}

bool GOGameObj::IsUsedResourcesDiscardableDataLoaded() const
{
    const RZRefResource used(GetUsedResources());
    // An object without a list counts as loaded, so a caller that waits for its data can go on.
    return !used.pArrayPtr || used.GetArray()->IsSubResourcesLoaded(used);
}
