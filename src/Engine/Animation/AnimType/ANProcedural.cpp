/*
 * Creates procedural controllers, places them and drives their updates. Create finds the kind by
 * the first record's id, lets it build the controller, starts it, and either links it into the
 * handler's pre- or post-physics chain or leaves it to the tree. In the tree pass an unchained
 * controller computes its pose, while a chained one only notes the frame and weight that its chain
 * step needs later in that frame. Both routes reach the kind's UpdateProc through UpdateAnim. Stop
 * must unlink a controller before it is freed, because the chains hold plain pointers.
 */
#include "Engine/Animation/AnimType/ANProcedural.h"

#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANProceduralKinds.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZAnimProc.h"

#include <cmath>

namespace {

/// The job-info bits that tell the tree whether a slot wrote a pose.
constexpr u32 kJobInfoKeep = 0xF0000000;
constexpr u32 kJobInfoWrote = 0x2000000;
constexpr u32 kJobInfoNothing = 0x1000000;

// Without an engine manager the count stays 0, and the same-frame test in UpdateChained then
// compares equal values.
u32 FrameCount()
{
    return gpEngineMgrPtr ? gpEngineMgrPtr->GetFrameCount() : 0;
}

/// The record at `uiIndex` of an array whose records are `uiStride` bytes apart.
AnimCueParams* RecordAt(AnimCueParams* pFirst, u32 uiStride, u32 uiIndex)
{
    // The step is the record's own size, which can exceed that of the base type: with records of
    // 96 bytes, index 2 lies 192 bytes on.
    return reinterpret_cast<AnimCueParams*>(reinterpret_cast<u8*>(pFirst) + uiStride * uiIndex);
}

/// Every record must be of the first one's kind and size, and there must be room for them.
bool RecordsMatch(AnimCueParams* pParams, u32 uiCount, const ANProcKind& kind)
{
    if (uiCount == 0 || uiCount > kind.uiMaxRecords)
        return false;
    const u32 uiSize = pParams->uiSizeof;
    // A kind may accept two sizes, but one call cannot mix them, since the first record's size is
    // the stride for all.
    if (uiSize != kind.uiSize && uiSize != kind.uiAltSize)
        return false;
    for (u32 i = 1; i < uiCount; ++i) {
        const AnimCueParams* pRecord = RecordAt(pParams, uiSize, i);
        if (pRecord->uiStructId != pParams->uiStructId || pRecord->uiSizeof != uiSize)
            return false;
    }
    return true;
}

} // namespace

ANProcedural::ANProcedural(AnimationType_e eType) : ANAnimSlot(eType) {}

ANProcedural::~ANProcedural()
{
    // In a destructor this virtual call runs this class's Free and not an override. Leaving the
    // chain needs the handler, so that is done in Stop.
    Free();
}

// Creation

ANProcedural* ANProcedural::Create(ANAnimationHandler& handler, ANAnimCue&, AnimCueParams* pParams,
                                   u32 uiParamsCount)
{
    if (!pParams)
        return nullptr;
    const ANProcKind* pKind = ANProcKind::Find(pParams->uiStructId);
    if (!pKind || !RecordsMatch(pParams, uiParamsCount, *pKind))
        return nullptr;
    // Checks its records and makes the controller, or refuses with nothing allocated.
    ANProcedural* pProc = pKind->pfnMake(handler, pParams, uiParamsCount);
    if (!pProc)
        return nullptr;
    // Starting comes before placing, because Place adds its chain bit to the flags that the start
    // has set.
    pProc->PlayProc(handler, pParams, uiParamsCount);

    const u32 uiFlags = pParams->uiAnimCueFlags;
    switch (pKind->eChain) {
    case ANProcKind::Chain::Post: pProc->Place(handler, ANProcChain::PostPhysic); break;
    case ANProcKind::Chain::ByFlags:
        // Post-physics wins if the record asks for both chains.
        if (uiFlags & kAnimCueFlag_PostPhysic) {
            pProc->Place(handler, ANProcChain::PostPhysic);
            break;
        }
        [[fallthrough]];
    case ANProcKind::Chain::PreOrTree:
        // The post-physics bit means nothing to the kinds that never run there: they must not
        // keep it, or the tree would take them for chained and never run them.
        pProc->muiAnimFlags &= ~kAnimCueFlag_PostPhysic;
        if (uiFlags & kAnimCueFlag_PrePhysic)
            pProc->Place(handler, ANProcChain::PrePhysic);
        // With neither bit set the chain stays None, and Update runs the controller in the tree.
        break;
    }
    return pProc;
}

void ANProcedural::Place(ANAnimationHandler& handler, ANProcChain eChain)
{
    const bool bPost = eChain == ANProcChain::PostPhysic;
    const AnimCueFlags_e eBit = bPost ? kAnimCueFlag_PostPhysic : kAnimCueFlag_PrePhysic;
    muiAnimFlags = ANValidation::ValidateAnimFlags(muiAnimFlags | eBit);
    meChain = eChain;
    ANProcedural*& pHead = bPost ? handler.mpPostPhysicAnim : handler.mpPrePhysicAnim;
    // Noted before the head changes: only the step from an empty chain to a filled one registers
    // the object.
    const bool bWasEmpty = pHead == nullptr;
    // The newest runs first.
    if (bPost)
        mpNextPostPhysicAnim = pHead;
    else
        mpNextPrePhysicAnim = pHead;
    pHead = this;
    // A full table leaves the chain unrun; the object registers again when a later controller
    // starts its empty chain.
    if (bWasEmpty && gpGameObjMgrPtr) {
        if (bPost)
            (void)gpGameObjMgrPtr->AddPostPhysicAnim(&handler.GetObj());
        else
            (void)gpGameObjMgrPtr->AddPrePhysicAnim(&handler.GetObj());
    }
}

void ANProcedural::PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32)
{
    RZResource* pResource =
        gpAnimationMgrPtr ? gpAnimationMgrPtr->GetAnimProcRes(muiType) : nullptr;
    // The new reference is taken before the old one is released, so a restart with the same
    // resource cannot drop its last reference in between.
    if (pResource)
        pResource->Get();
    if (mpResource)
        mpResource->Release();
    mpResource = pResource;
    ANAnimSlot::PlayProc(handler, *pParams);
}

// Stopping

void ANProcedural::Stop(ANAnimationHandler& handler)
{
    Unchain(handler);
    Free();
}

void ANProcedural::Unchain(ANAnimationHandler& handler)
{
    if (meChain == ANProcChain::None)
        return;
    const bool bPost = meChain == ANProcChain::PostPhysic;
    // Walking the address of each link lets the head and a later entry be removed alike: taking B
    // out of A, B, C makes A's link point to C.
    ANProcedural** ppLink = bPost ? &handler.mpPostPhysicAnim : &handler.mpPrePhysicAnim;
    auto next = [bPost](ANProcedural* p) -> ANProcedural*& {
        return bPost ? p->mpNextPostPhysicAnim : p->mpNextPrePhysicAnim;
    };
    while (*ppLink && *ppLink != this)
        ppLink = &next(*ppLink);
    // A controller that is not found in the chain keeps its flags and its chain mark.
    if (!*ppLink)
        return;
    *ppLink = next(this);
    next(this) = nullptr;
    meChain = ANProcChain::None;
    // The bit goes together with the chain mark, so that the two keep agreeing.
    muiAnimFlags &= ~(bPost ? kAnimCueFlag_PostPhysic : kAnimCueFlag_PrePhysic);
    const bool bEmpty = bPost ? !handler.mpPostPhysicAnim : !handler.mpPrePhysicAnim;
    if (bEmpty && gpGameObjMgrPtr) {
        if (bPost)
            (void)gpGameObjMgrPtr->RemovePostPhysicAnim(&handler.GetObj());
        else
            (void)gpGameObjMgrPtr->RemovePrePhysicAnim(&handler.GetObj());
    }
}

void ANProcedural::Free()
{
    RZSafeRelease(mpResource);
    if (mpBufferProc) {
        Buffer::ReleaseBuffer(mpBufferProc);
        // Free runs in Stop and again in the destructor, so the pointer must not outlive the
        // buffer.
        mpBufferProc = nullptr;
    }
}

// Updates

bool ANProcedural::Update(ANAnimationHandler& handler, ANUpdateNode& node)
{
    // Noted before the chain test, because UpdateChained runs only if this stamp is from the
    // current frame.
    muiLastFrameCount = FrameCount();
    mfAnimWeight = node.mfAnimWeight;
    if (meChain != ANProcChain::None)
        return false;
    ANProcUpdate update{.uiFlags = kANProcUpdate_InTree,
                        .fDeltaT = node.mfDeltaT,
                        .fAnimWeight = mfAnimWeight,
                        .pLeftBuffer = node.mpLeftBranchBuffer,
                        .pAnimBuffer = node.mpBuffer};
    // A missing buffer counts as nothing written, and the kind's update is not called.
    const bool bWrote = update.pLeftBuffer && update.pAnimBuffer && UpdateAnim(handler, update);
    // The top four bits survive and the rest is replaced by the result: 0xA1000000 becomes
    // 0xA2000000 when a pose was written.
    node.muiJobInfo = (node.muiJobInfo & kJobInfoKeep) | (bWrote ? kJobInfoWrote : kJobInfoNothing);
    return bWrote;
}

bool ANProcedural::UpdatePrePhysic(ANAnimationHandler& handler, float fDeltaT)
{
    return UpdateChained(handler, fDeltaT, ANProcChain::PrePhysic);
}

bool ANProcedural::UpdatePostPhysic(ANAnimationHandler& handler, float fDeltaT)
{
    return UpdateChained(handler, fDeltaT, ANProcChain::PostPhysic);
}

bool ANProcedural::UpdateChained(ANAnimationHandler& handler, float fDeltaT, ANProcChain eChain)
{
    // An old stamp means that the tree did not update the cue in this frame, so the noted weight
    // is out of date and the step is skipped.
    if (meChain != eChain || muiLastFrameCount != FrameCount())
        return false;
    const bool bPost = eChain == ANProcChain::PostPhysic;
    const bool bWeighted =
        HasFlag(bPost ? kAnimCueFlag_PostPhysicWeighted : kAnimCueFlag_PrePhysicWeighted);
    // A weight of 0 skips the work only for a weighted controller; an unweighted one ignores its
    // weight and replaces the pose in full.
    if (bWeighted && mfAnimWeight == 0.0f)
        return false;
    ANAnimBuffer* pPose = GetChainPose(handler);
    ANAnimBuffer* pOut = GetBufferProc(handler);
    if (!pPose || !pOut)
        return false;
    ANProcUpdate update{.uiFlags = bPost ? kANProcUpdate_InPostPhysic : kANProcUpdate_InPrePhysic,
                        .fDeltaT = fDeltaT,
                        .fAnimWeight = mfAnimWeight,
                        .pLeftBuffer = pPose,
                        .pAnimBuffer = pOut};
    if (!UpdateAnim(handler, update))
        return false;
    // The result goes back into the chain's pose, so the next controller in the chain reads what
    // this one wrote. At weight 0.25 it is blended in; from 1 up it replaces the pose.
    if (bWeighted && mfAnimWeight < 1.0f)
        ANJobsBlend::Blend(*pPose, *pPose, *pOut, mfAnimWeight);
    else
        ANJobsBlend::Replace(*pPose, *pOut);
    return true;
}

bool ANProcedural::UpdateAnim(ANAnimationHandler& handler, ANProcUpdate& update)
{
    // In the tree a controller writes over the pose to its left, which must then stay whole.
    if (update.pAnimBuffer != update.pLeftBuffer)
        ANJobsBlend::ResetUpdate(update.pAnimBuffer);
    return UpdateProc(handler, update);
}

ANAnimBuffer* ANProcedural::GetChainPose(ANAnimationHandler& handler)
{
    return handler.GetActiveTree()->GetBuffer(handler);
}

ANAnimBuffer* ANProcedural::GetBufferProc(ANAnimationHandler& handler)
{
    // Made on first use: a chained update needs it for its output, while the tree pass writes into
    // the node's buffer.
    if (!mpBufferProc)
        mpBufferProc = Buffer::GetBufferFromMemory(handler, false);
    return mpBufferProc;
}

// The listed types are what makes the cast valid. A new kind must be added here, or its slots come
// back as null.
ANProcedural* ANProcedural::FromSlot(ANAnimSlot* pSlot)
{
    if (!pSlot)
        return nullptr;
    switch (pSlot->GetType()) {
    case kAnimation_BoneTrack:
    case kAnimation_IK:
    case kAnimation_Banking:
    case kAnimation_Inertia:
    case kAnimation_AutoAdd:
    case kAnimation_AutoAddInertia:
    case kAnimation_MultiBoneTrack:
    case kAnimation_ProcUser:
    case kAnimation_ProcTransitionBone:
    case kAnimation_ProcPhoneme:
    case kAnimation_ProcTransitionAuto: return static_cast<ANProcedural*>(pSlot);
    default: return nullptr;
    }
}

// Maths

float ANProcedural::GetAngle(const BUQuaternion& a, const BUQuaternion& b)
{
    // a⁻¹ = conj(a) / |a|², with |a|² the scalar part of a·conj(a).
    const BUQuaternion conj = a.Conjugate();
    const float fNorm = (a * conj).w;
    // A zero quaternion has no inverse. Its conjugate is zero too, so turn.w is 0 and the result
    // is π, without a division by zero.
    const BUQuaternion inv = fNorm != 0.0f ? conj * (1.0f / fNorm) : conj;
    const BUQuaternion turn = inv * b;
    // The scalar part is the cosine of half the angle: a quarter turn has w near 0.7071, whose arc
    // cosine π/4 doubles to π/2. Rounding can push w just past 1, where acos would give NaN, hence
    // the clamp.
    return 2.0f * std::acos(BUClamp(turn.w, -1.0f, 1.0f));
}
