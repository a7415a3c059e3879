/*
 * Plays keyframes from an animation or a cutscene into a pose buffer. Play takes the resource,
 * sets the read cursor and sizes the key states to the object's bones and morphs. At each update
 * CreateJobs pushes read jobs from the cursor on until no record is due, and JobReadKFTerminate
 * advances the cursor by what was read; the message and root motion jobs follow. The keys are a
 * forward stream, so a step back in time restarts both cursor and states. FillBuffer runs the same
 * path once for a single pose, on work buffer memory.
 */
#include "Engine/Animation/AnimType/ANAnimationKF.h"

#include "Engine/Animation/Cutscene/ANCutSceneObject.h"

#include "Engine/Animation/ANAnimEvents.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANMoveByAnim.h"
#include "Engine/Animation/ANValidation.h"
#include "Engine/Animation/AnimType/ANAnimationKFAdd.h"
#include "Engine/Animation/AnimType/AnimPlayInfo.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/Jobs/ANKFSeekIndex.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Memory/MMMemoryMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <cmath>
#include <memory>

namespace {

constexpr RZResDiscardablePriority_e kKeysPriority = kResDiscardablePriority_Low;

u32 MapCount(const RZAnimMap* pMap)
{
    return pMap ? pMap->mpuiMap.GetCount() : 0;
}

// Heap and work buffer memory are not interchangeable: states taken here must go back through
// GiveStates with the same flag and count.
template <class State>
State* TakeStates(u32 uiCount, bool bWorkBuffer)
{
    if (bWorkBuffer) {
        void* pMemory = gpMemoryMgr->GetWorkBuffer()->Get(uiCount * sizeof(State));
        // Raw memory needs its objects constructed in place. The algorithm returns the end of the
        // range, so stepping back by the count gives the first state.
        return std::uninitialized_default_construct_n(static_cast<State*>(pMemory), uiCount) -
               uiCount;
    }
    return new State[uiCount];
}

template <class State>
void GiveStates(State* pStates, u32 uiCount, bool bWorkBuffer)
{
    if (!pStates)
        return;
    if (bWorkBuffer)
        gpMemoryMgr->GetWorkBuffer()->Free(uiCount * sizeof(State), pStates);
    else
        delete[] pStates;
}

} // namespace

// The cursor.

bool ANAnimKFData::Init(ANAnimationHandler& handler, RZHAnim* pAnim, bool bFromCutscene,
                        RZCutScene* pCutscene, u8 uiRecord)
{
    // The size starts at 0 and stays so if no source below has bytes to offer; the return value
    // then tells the caller that there is nothing to read.
    muiCurBufferOffset = 0;
    muiAnimCurBufferIndex = 0;
    muiFromCutscene = 0;
    mpCutSceneQuery = nullptr;
    muiCurBufferAnimDataSize = 0;

    // The sources are tried in order: the handler's cutscene actor, a cutscene passed by the
    // caller, then the animation. With the flag set but no actor, the other two still get their
    // turn.
    if (ANCutSceneObject* pActor = bFromCutscene ? handler.CutSceneGetObject() : nullptr) {
        // The actor's record says whose keys these are, whichever object the logic let it take.
        muiFromCutscene = 1;
        muiAnimBuffersCount = static_cast<u8>(pActor->AnimGetBufferCount());
        muiCurBufferAnimDataSize = CutsceneBufferSize(handler, 0);
        pActor->SetKFData(this);
    } else if (pCutscene) {
        muiFromCutscene = 1;
        mpCutSceneQuery = pCutscene;
        muiCutSceneObjIndexInsideCut = kNotInCutscene;
        const u32 uiCount = pCutscene->mpCutSceneObj.GetCount();
        // A record given by the caller counts only within range; otherwise the index keeps its
        // marker, the size comes out as 0 and Init returns false.
        if (uiRecord != kNotInCutscene) {
            if (uiRecord < uiCount)
                muiCutSceneObjIndexInsideCut = uiRecord;
        } else {
            const GameObjHandle hObj = handler.GetObj().GetHandle();
            // The index is stored in a u8 whose marker value must stay free, so the search stops
            // short of it.
            for (u32 i = 0; i < uiCount && i < kNotInCutscene; ++i) {
                if (pCutscene->mpCutSceneObj[i].uiObjHandle == hObj) {
                    muiCutSceneObjIndexInsideCut = static_cast<u8>(i);
                    break;
                }
            }
        }
        // Capped before the cast, since 256 chunks would otherwise wrap to a count of 0.
        muiAnimBuffersCount =
            static_cast<u8>(BUMin<u32>(pCutscene->mpuiAnimChunkOffsets.GetCount(), 255));
        muiCurBufferAnimDataSize = CutsceneBufferSize(handler, 0);
    } else if (pAnim) {
        const RZAnimBuffer* pBuffer = pAnim->GetBufferFromIndex(0);
        muiCurBufferAnimDataSize = pBuffer ? pBuffer->GetBufferSize() : 0;
        muiAnimBuffersCount = pAnim->mAnimInfo.uiBufferCount;
    }
    return muiCurBufferAnimDataSize != 0;
}

u32 ANAnimKFData::CutsceneBufferSize(ANAnimationHandler& handler, u32 uiAnimChunk) const
{
    if (FromActor()) {
        const ANCutSceneObject* pActor = handler.CutSceneGetObject();
        u32 uiSize = 0;
        if (pActor)
            (void)pActor->AnimGetData(uiSize, uiAnimChunk);
        return uiSize;
    }
    if (muiCutSceneObjIndexInsideCut == kNotInCutscene || !mpCutSceneQuery)
        return 0;
    return static_cast<u32>(
        mpCutSceneQuery->GetAnimData(muiCutSceneObjIndexInsideCut, uiAnimChunk).size());
}

void ANAnimKFData::RefreshCutsceneBuffer(ANAnimationHandler& handler)
{
    // A chunk whose data was absent when the cursor reached it left a size of 0. Measuring it
    // again before a read lets the stream go on once the data has come.
    if (muiCurBufferAnimDataSize == 0 && muiFromCutscene)
        muiCurBufferAnimDataSize = CutsceneBufferSize(handler, muiAnimCurBufferIndex);
}

bool ANAnimKFData::ChangeBuffer(ANAnimationHandler& handler, RZHAnim* pAnim)
{
    muiCurBufferOffset = 0;
    // The index moves before the checks. With three buffers it goes from 2 to 3: a cutscene keeps
    // the 3, while the animation branch sets it back to 2.
    ++muiAnimCurBufferIndex;
    if (muiFromCutscene) {
        // Past the last chunk lies only the end pose that skipping reads, and nothing after it.
        if (muiAnimCurBufferIndex >= muiAnimBuffersCount)
            return false;
        // For a chunk without data this returns false, but the index stays on it, so
        // RefreshCutsceneBuffer can pick it up at a later read.
        muiCurBufferAnimDataSize = CutsceneBufferSize(handler, muiAnimCurBufferIndex);
        return muiCurBufferAnimDataSize != 0;
    }
    if (muiAnimCurBufferIndex >= muiAnimBuffersCount) {
        // The last buffer ended without an end record: it stays the current one.
        muiAnimCurBufferIndex = static_cast<u8>(BUMax<u32>(muiAnimBuffersCount, 1) - 1);
        return false;
    }
    const RZAnimBuffer* pBuffer =
        pAnim ? pAnim->GetBufferFromIndex(muiAnimCurBufferIndex) : nullptr;
    muiCurBufferAnimDataSize = pBuffer ? pBuffer->GetBufferSize() : 0;
    return muiCurBufferAnimDataSize != 0;
}

// Gives the whole current buffer from its beginning; JobReadKFInit applies the cursor's offset. An
// empty span means that there are no keys to read now.
std::span<const u8> ANAnimKFData::GetStartData(ANAnimationHandler& handler, RZHAnim* pAnim) const
{
    if (mpCutSceneQuery) {
        if (muiCutSceneObjIndexInsideCut == kNotInCutscene)
            return {};
        return mpCutSceneQuery->GetAnimData(muiCutSceneObjIndexInsideCut, muiAnimCurBufferIndex);
    }
    if (FromActor()) {
        // A released actor's keys are gone with its chunks.
        const ANCutSceneObject* pActor = handler.CutSceneGetObject();
        u32 uiSize = 0;
        const u8* pData = pActor ? pActor->AnimGetData(uiSize, muiAnimCurBufferIndex) : nullptr;
        return pData ? std::span<const u8>(pData, uiSize) : std::span<const u8>();
    }
    const RZAnimBuffer* pBuffer =
        pAnim ? pAnim->GetBufferFromIndex(muiAnimCurBufferIndex) : nullptr;
    if (!pBuffer)
        return {};
    return {pBuffer->GetAnimData(), pBuffer->GetBufferSize()};
}

void ANAnimKFData::Skip(u32 uiSize, u8 uiIndex)
{
    // The size is the caller's word, not measured here; with 0, RefreshCutsceneBuffer measures a
    // cutscene's buffer before the next read.
    muiCurBufferAnimDataSize = uiSize;
    muiAnimCurBufferIndex = uiIndex;
    muiCurBufferOffset = 0;
}

// The states.

void ANBoneKFArray::Init(const RZAnimMap* pMap, bool bWorkBuffer)
{
    const u32 uiCount = MapCount(pMap);
    // The states are reused while the count stays the same. On a change the old ones go back
    // first, so the flag must match the one they were taken with.
    if (uiCount != muiAnimBoneCount) {
        Free(bWorkBuffer);
        if (uiCount == 1 && !bWorkBuffer)
            mpCurBoneKF = new ANBoneKF; // Single bones are common enough to have a pool.
        else if (uiCount)
            mpCurBoneKF = TakeStates<ANBoneKF>(uiCount, bWorkBuffer);
        muiAnimBoneCount = uiCount;
    }
    ResetBonesValues();
}

void ANBoneKFArray::Free(bool bWorkBuffer)
{
    // A lone heap state was made with plain new and needs plain delete; the arrays from TakeStates
    // need delete[].
    if (muiAnimBoneCount == 1 && !bWorkBuffer)
        delete mpCurBoneKF;
    else
        GiveStates(mpCurBoneKF, muiAnimBoneCount, bWorkBuffer);
    mpCurBoneKF = nullptr;
    muiAnimBoneCount = 0;
}

void ANBoneKFArray::ResetBonesValues()
{
    for (u32 i = 0; i < muiAnimBoneCount; ++i)
        mpCurBoneKF[i].Reset();
}

void ANMorphKFArray::Init(const RZAnimMap* pMap, bool bWorkBuffer)
{
    const u32 uiCount = MapCount(pMap);
    if (uiCount != muiMorphCount) {
        Free(bWorkBuffer);
        mpCurMorphKF = uiCount ? TakeStates<ANMorphKF>(uiCount, bWorkBuffer) : nullptr;
        muiMorphCount = uiCount;
    }
    ResetMorphValues();
}

void ANMorphKFArray::Free(bool bWorkBuffer)
{
    GiveStates(mpCurMorphKF, muiMorphCount, bWorkBuffer);
    mpCurMorphKF = nullptr;
    muiMorphCount = 0;
}

void ANMorphKFArray::ResetMorphValues()
{
    for (u32 i = 0; i < muiMorphCount; ++i)
        mpCurMorphKF[i].Reset();
}

// The slot.

ANAnimationKF::~ANAnimationKF()
{
    // There is no handler here, so this is the inner Stop, which gives back the keys and the
    // resource but leaves the logic's events alone.
    Stop();
    FreeMoveByAnim();
    mCurMorphKF.Free(false);
    mCurBoneKF.Free(false);
}

RZHAnim* ANAnimationKF::GetAnim() const
{
    return mpResource && mpResource->muiType == kCMResourceType_HAnim
               ? static_cast<RZHAnim*>(mpResource)
               : nullptr;
}

void ANAnimationKF::Play(ANAnimationHandler& handler, AnimPlayInfo& info)
{
    RZResource* pRequested = info.mpResAnim;
    const ResourceHandle hHeld = mpResource ? mpResource->GetHandle() : kResourceHandleInvalid;
    const ResourceHandle hRequested = pRequested ? pRequested->GetHandle() : kResourceHandleInvalid;
    if (hHeld != hRequested) {
        // Must run while mpResource is still the old animation: its handle finds the events to
        // remove, and its keys and usage are given back.
        Stop(handler);
        // A request that gives its usage back as it ends leaves the slot to take its own.
        if (pRequested && info.mbReleaseRes)
            pRequested->Get();
        mpResource = pRequested;
        // Claims the keys before Init measures the first buffer; the inner Stop gives the claim
        // back.
        gpResourceMgrPtr->AcquireDiscardableData(mpResource, kKeysPriority, false);
        mAnimData.Init(handler, GetAnim(), info.muiAnimCueFlags & kAnimCueFlag_FromCutscene,
                       nullptr);
    } else {
        // The same animation again: only the cursor and the states start over.
        ResetAnimationData(handler);
        mCurBoneKF.ResetBonesValues();
        // The slot already holds a usage of this animation. The one that came with the request
        // would never be released, unless the request gives it back itself.
        if (pRequested && !info.mbReleaseRes)
            pRequested->Release();
    }
    if (const RZHAnim* pAnim = GetAnim())
        mCamera.Initialize(pAnim->mAnimInfo.uiFlags);
    // Comes before MoveByAnimInit, which looks up the displacement bone in the bones map that is
    // set here.
    InitializeKFData(handler, false);
    MoveByAnimInit(handler);
    PlayBase(info);
}

void ANAnimationKF::Stop(ANAnimationHandler& handler)
{
    // The logic's own events of this animation end with it.
    if (GLAnimEvents* pEvents = GLAnimEvents::Find(handler.GetObj()); pEvents && mpResource)
        pEvents->RemoveAnim(mpResource->GetHandle());
    // Comes last, because it clears mpResource, whose handle the event removal needs.
    Stop();
}

void ANAnimationKF::Stop()
{
    mCamera.Terminate();
    // The claim on the keys goes back before the usage, since ReleaseResource clears the pointer.
    if (mpResource)
        gpResourceMgrPtr->ReleaseDiscardableData(mpResource, false);
    ReleaseResource();
}

void ANAnimationKF::ReleaseResource()
{
    if (mpResource)
        std::exchange(mpResource, nullptr)->Release();
    // Both maps came from the animation and are dropped with it; the state arrays stay for the
    // next Play to reuse.
    mpBonesMap = nullptr;
    mpMorphsMap = nullptr;
}

bool ANAnimationKF::Update(ANAnimationHandler& handler, ANUpdateNode& node)
{
    ANAnimBuffer& buffer = *node.mpBuffer;
    // Cleared first, so that a buffer last used for an additive pose does not keep the flag under
    // a normal animation.
    buffer.uiBufferFlags &= ~kANBufferFlag_Additive;
    if (muiType == kAnimation_AnimationKFAdd)
        buffer.uiBufferFlags |= kANBufferFlag_Additive;
    return CreateJobs(handler, node, buffer);
}

float ANAnimationKF::GetDuration() const
{
    const RZHAnim* pAnim = GetAnim();
    return pAnim ? pAnim->GetDuration() : 0.0f;
}

void ANAnimationKF::InitializeKFData(ANAnimationHandler& handler, bool bWorkBuffer)
{
    GO3dObjBC& obj = handler.GetObj();
    RZHAnim* pAnim = GetAnim();
    RZHierarchy* pHierarchy = obj.GetInstanceInfo().pHierarchy;
    // Without a hierarchy or animated bones there is nothing to map keys to, so the states are
    // freed and the count drops to 0, which makes the read jobs see no bones.
    if (pAnim && pHierarchy && pHierarchy->GetNbNodes() > 0 && pAnim->mAnimInfo.uiMaxBoneIndex) {
        mpBonesMap = pAnim->GetBonesMap(pHierarchy);
        mCurBoneKF.Init(mpBonesMap, bWorkBuffer);
    } else {
        mCurBoneKF.Free(bWorkBuffer);
        mpBonesMap = nullptr;
    }

    bool bMorphs = false;
    for (const GO3dObjGeomInfo& slot : obj.GetInstanceInfo().mpGeomList)
        bMorphs = bMorphs || (slot.pGeometry && slot.pGeometry->muiNbMorphTargets);
    if (pAnim && pAnim->mAnimInfo.uiMaxMorphTargetIndex && bMorphs) {
        mpMorphsMap = pAnim->GetMorphsMap(&obj);
        mCurMorphKF.Init(mpMorphsMap, bWorkBuffer);
    } else {
        mCurMorphKF.Free(bWorkBuffer);
        mpMorphsMap = nullptr;
    }
    mBSphereKF.Reset();
}

bool ANAnimationKF::ResetAnimationData(ANAnimationHandler& handler)
{
    // The cutscene pointer is copied into the argument before Init clears the member, so the same
    // cutscene is queried again. If no keys are at hand, the slot stops and false tells the caller
    // to leave it alone.
    if (mAnimData.Init(handler, GetAnim(), HasFlag(kAnimCueFlag_FromCutscene),
                       mAnimData.mpCutSceneQuery))
        return true;
    Stop(handler);
    return false;
}

void ANAnimationKF::SetKFTime(ANAnimationHandler& handler, ANAnimBuffer* /*pBuffer*/, float fNew,
                              float fOld)
{
    // Going from 1 to 3 seconds needs nothing here, as the read loop takes the records in between.
    // Going from 3 to 1 starts over below.
    if (!(fNew < fOld))
        return; // The next read catches up.
    // The stream only runs forward, so a step back reads it again from the start, or from the
    // nearest point of its seek index before the new time. The states start over too, or keys
    // read beyond the new time would linger.
    if (!ResetAnimationData(handler))
        return;
    mCurBoneKF.ResetBonesValues();
    mCurMorphKF.ResetMorphValues();
    mBSphereKF.Reset();
    // Asked for after a step back, ahead of the next read; SeekKeys itself only uses an index that
    // FindSeekIndex already returns.
    if (RZHAnim* pAnim = GetAnim(); pAnim && !mAnimData.muiFromCutscene)
        (void)pAnim->GetSeekIndex();
}

void ANAnimationKF::SeekKeys(const RZHAnim* pAnim, std::span<const u8> data, float fTime)
{
    // Only an animation's own keys, whole in one buffer, have an index.
    const ANKFSeekIndex* pIndex =
        pAnim && !mAnimData.muiFromCutscene ? pAnim->FindSeekIndex() : nullptr;
    // The index's offsets refer to the first buffer in full. On any other buffer, or when the
    // sizes disagree, the cursor stays put and the records are read one after another.
    if (!pIndex || mAnimData.muiAnimCurBufferIndex != 0 ||
        mAnimData.muiCurBufferAnimDataSize != data.size())
        return;
    const ANKFSeekStates states = {
        .pBones = mCurBoneKF.mpCurBoneKF,
        .puiBonesMap = mpBonesMap ? mpBonesMap->mpuiMap.data() : nullptr,
        .uiBonesMapCount = mpBonesMap ? BUMin<u32>(mCurBoneKF.muiAnimBoneCount, 255) : 0,
        .pMorphs = mCurMorphKF.mpCurMorphKF,
        .puiMorphsMap = mpMorphsMap ? mpMorphsMap->mpuiMap.data() : nullptr,
        .uiMorphsMapCount = mpMorphsMap ? BUMin<u32>(mCurMorphKF.muiMorphCount, 255) : 0,
        .pSphere = &mBSphereKF};
    // The states go along with the offset, because the records that are jumped over would have set
    // them.
    mAnimData.muiCurBufferOffset = pIndex->Seek(fTime, mAnimData.muiCurBufferOffset, states);
}

// Fills one job output for the whole update, then loops: each pass builds an input at the cursor,
// pushes a read and acts on its result. The output points into this slot's states, so they must
// not be freed while a job is pending.
bool ANAnimationKF::CreateJobs(ANAnimationHandler& handler, ANUpdateNode& node,
                               ANAnimBuffer& buffer)
{
    RZHAnim* pAnim = GetAnim();
    ANJobReadKF_OUT out;
    out.fCurrentTime = node.mfCurrentTime;
    out.uiReadOutFlags =
        node.muiUpdateFlags & kANUpdate_NotSampled ? kANReadOut_NotSampled : ANReadOutFlags_e{};
    out.pBSphereKF = &mBSphereKF;
    out.pCurBoneKF = mCurBoneKF.mpCurBoneKF;
    out.puiBonesMap = mpBonesMap ? mpBonesMap->mpuiMap.data() : nullptr;
    // The field is a u8: without the cap, 300 bones would wrap to 44.
    out.uiBonesMapCount = static_cast<u8>(BUMin<u32>(mCurBoneKF.muiAnimBoneCount, 255));
    out.pCurMorphKF = mCurMorphKF.mpCurMorphKF;
    out.puiMorphsMap = mpMorphsMap ? mpMorphsMap->mpuiMap.data() : nullptr;
    out.uiMorphsMapCount = static_cast<u8>(BUMin<u32>(mCurMorphKF.muiMorphCount, 255));
    if (mpMorphsMap)
        ANJobsBlend::ResetMorphs(&buffer);
    out.pBuffer = &buffer;
    out.pAnimKF = this;
    out.pAnimHandler = &handler;
    out.pParentBlender = node.mpParentBlender;

    if (pAnim) {
        RZAnimInfo& info = pAnim->mAnimInfo;
        if (!info.pHierarchyOfAnim && info.uiCRCHierarchyOfAnim != kRZNoCRC) {
            // The exchange clears the CRC as it is used, so a hierarchy that cannot be found is
            // looked up once and not at every update.
            info.pHierarchyOfAnim = gpResourceMgrPtr->GetResourceByCRC<RZHierarchy>(
                std::exchange(info.uiCRCHierarchyOfAnim, kRZNoCRC));
        }
        PrepareScaledHierarchy(handler, out);
    }

    // A node with neither weight still has its keys read, marked read-only, so the cursor keeps up
    // with the time.
    const bool bWeightless = node.mfAnimWeight + node.mfMoveWeight == 0.0f;
    for (;;) {
        out.uiReadOutFlags &= ~kANReadOut_ReadOnly;
        if (bWeightless)
            out.uiReadOutFlags |= kANReadOut_ReadOnly;
        // Set again for each pass, or JobReadKFTerminate would add the offset of the pass before
        // once more.
        out.uiOffsetChange = ANJobReadKF_OUT::kNoOffsetChange;

        ANJobReadKF_IN in;
        const ANJobReadKStates_e eState = JobReadKFInit(handler, node, node.mfCurrentTime, in);
        if (eState == kANJobReadKState_NoJobNeeded) {
            ANJobsMgrBC::PushJobReadKF(node, nullptr, out, eState);
            break;
        }
        // A range test, so it depends on the order of the enum's values. Once a pass has set
        // updateNow, the later passes of this update keep it.
        const bool bNow = eState >= kANJobReadKState_BufferSplit_ExecuteImmediately &&
                          eState <= kANJobReadKState_ChangeBuffer;
        if (bNow || node.muiUpdateState == kANUpdateState_updateNow)
            node.muiUpdateState = kANUpdateState_updateNow;
        else
            node.muiUpdateState = kANUpdateState_updateDelay;

        const ANJobReadKStates_e eResult = ANJobsMgrBC::PushJobReadKF(node, &in, out, eState);
        if (eResult == kANJobReadKState_NoJobNeeded || eResult == kANJobReadKState_Pending)
            break;
        // A used-up buffer leads on to the next within the same update, so a long step can cross
        // several. The loop ends when there is no next buffer or its data is absent.
        if (eResult == kANJobReadKState_ChangeBuffer && !mAnimData.ChangeBuffer(handler, pAnim))
            break;
    }

    if (pAnim)
        ANJobsMgrBC::PushJobSendMsg(handler, node, pAnim);
    // Pushed after the reads, because the displacement is taken from the pose that they write.
    ANJobsMgrBC::PushJobMoveByAnim(handler, node, this, &buffer);
    return true;
}

ANJobReadKStates_e ANAnimationKF::JobReadKFInit(ANAnimationHandler& handler, ANUpdateNode& /*node*/,
                                                float fTime, ANJobReadKF_IN& in)
{
    RZHAnim* pAnim = GetAnim();
    mAnimData.RefreshCutsceneBuffer(handler);
    const std::span<const u8> data = mAnimData.GetStartData(handler, pAnim);
    SeekKeys(pAnim, data, fTime);
    // The smaller of the recorded size and the bytes present bounds the read.
    const u32 uiSize = BUMin<u32>(mAnimData.muiCurBufferAnimDataSize, data.size());
    const u32 uiOffset = mAnimData.muiCurBufferOffset;
    // The offset is compared before the subtraction, which is unsigned and would wrap to a huge
    // size. A rest too short for a frame header counts as the end.
    if (data.empty() || uiOffset >= uiSize || uiSize - uiOffset < ANJobsKF::kFrameHeaderSize)
        return kANJobReadKState_NoJobNeeded;
    // A record begins with its time. If the next one is at 0.5 and the time is 0.4, it is not due
    // and the cursor stays on it.
    if (LoadBigEndian<float>(data.data() + uiOffset) > fTime)
        return kANJobReadKState_NoJobNeeded;
    in = {.fCurrentTime = fTime,
          .fFrameTime = pAnim ? pAnim->mAnimInfo.fFrameTime : 0.0f,
          .uiReadInFlags = 0,
          .uiAnimResDataSize = uiSize - uiOffset,
          .pAnimResData = data.data() + uiOffset,
          .pAnimKF = this,
          .uiAnimResDataOffset = uiOffset};
    return kANJobReadKState_ExecuteImmediately;
}

ANJobReadKStates_e ANAnimationKF::JobReadKFTerminate(ANJobReadKF_OUT& out,
                                                     ANJobReadKStates_e eState)
{
    mCamera.JobReadKFTerminate(out, out.pAnimHandler ? &out.pAnimHandler->GetObj() : nullptr);
    if (out.uiReadOutFlags & kANReadOut_ScaledHierarchy)
        CorrectScaledTranslations(out);
    if (out.uiOffsetChange != ANJobReadKF_OUT::kNoOffsetChange) {
        // The change is relative to where the read began: at offset 100 of 160 bytes, a read of 60
        // reaches 160 and asks for the next buffer.
        mAnimData.muiCurBufferOffset += out.uiOffsetChange;
        if (mAnimData.muiCurBufferOffset >= mAnimData.muiCurBufferAnimDataSize)
            return kANJobReadKState_ChangeBuffer;
    }
    // A split read keeps its state, on which CreateJobs makes another pass from the new offset;
    // other states end the reading.
    return eState == kANJobReadKState_BufferSplit_ExecuteImmediately
               ? kANJobReadKState_BufferSplit_ExecuteImmediately
               : kANJobReadKState_NoJobNeeded;
}

void ANAnimationKF::PrepareScaledHierarchy(ANAnimationHandler& handler, ANJobReadKF_OUT& out)
{
    RZHierarchy* pAnimHierarchy = GetAnim()->mAnimInfo.pHierarchyOfAnim;
    RZHierarchy* pObjHierarchy = handler.GetObj().GetInstanceInfo().pHierarchy;
    if (!pAnimHierarchy || !pObjHierarchy ||
        !((pAnimHierarchy->muiFlags | pObjHierarchy->muiFlags) &
          RZHierarchy::kFlag_ScaledAnimation))
        return;

    out.uiReadOutFlags |= kANReadOut_ScaledHierarchy;
    // With 1.2 for the object and 0.8 for the animation the factor is 1.5, so a keyed translation
    // of 2 becomes 3.
    out.fAnimScale = handler.mfHierAnimScale / pAnimHierarchy->mfAnimScale;
    out.pHierarchyNodes = pObjHierarchy->mpNodes.data();
    out.mpObjectHierarchyCRCFromId = &pObjHierarchy->GetBoneIdFromCRCInfo();
    out.mpAnimHierarchyCRCTable = &pAnimHierarchy->mBonesCRCTable;
    for (u32 i = 0;
         i < pAnimHierarchy->GetNbNodes() && i < out.mAnimHierarchyNodeBitfield_NoTrans.size();
         ++i) {
        // A node with both flags lands only in the first set, which is enough:
        // CorrectScaledTranslations treats the two sets alike.
        const u16 uiFlags = pAnimHierarchy->mpNodes[i].uiBoneFlags;
        if (uiFlags & CMHierarchyNode::kFlag_TranslationNotScaled)
            out.mAnimHierarchyNodeBitfield_NoTransScaled.set(i);
        else if (uiFlags & CMHierarchyNode::kFlag_NoTranslation)
            out.mAnimHierarchyNodeBitfield_NoTrans.set(i);
    }
}

void ANAnimationKF::CorrectScaledTranslations(ANJobReadKF_OUT& out) const
{
    ANAnimBuffer& pose = *out.pBuffer;
    const auto& names = *out.mpObjectHierarchyCRCFromId;
    const auto& animBones =
        static_cast<const BUCRCTable<BoneID, kBoneIDNone>&>(*out.mpAnimHierarchyCRCTable);
    for (u32 i = 0; i < out.uiBonesMapCount; ++i) {
        const u32 uiBone = out.puiBonesMap[i];
        if (uiBone >= pose.uiBonesCount || !pose.HasBone(uiBone))
            continue;
        // The two hierarchies may number their bones differently, so the object's bone is matched
        // to the animation's through its CRC. A bone without an entry is assumed to have the same
        // index in both.
        const RZFindBoneCRCFromIDEntry* pName = names.Get(uiBone);
        const u32 uiAnimBone = pName ? animBones.FindID(pName->uiCRC) : uiBone;
        const bool bOwnTranslation =
            uiAnimBone < out.mAnimHierarchyNodeBitfield_NoTrans.size() &&
            (out.mAnimHierarchyNodeBitfield_NoTrans.test(uiAnimBone) ||
             out.mAnimHierarchyNodeBitfield_NoTransScaled.test(uiAnimBone));
        BUVector3& vTrans = pose.pTRS[uiBone].trans;
        // Such a bone keeps the translation of the object's own hierarchy. An additive pose holds
        // offsets, where a full translation would be added on top of the base pose, so there the
        // keyed value is scaled instead.
        if (bOwnTranslation && muiType != kAnimation_AnimationKFAdd)
            vTrans = out.pHierarchyNodes[uiBone].mat.Trans();
        else
            vTrans = vTrans * out.fAnimScale;
    }
}

bool ANAnimationKF::UpdateBSphere(ANAnimationHandler& handler, BUSphere& sphere)
{
    const GO3dObjSourceInfo& info = handler.GetObj().GetInstanceInfo();
    if (!(mBSphereKF.uiFlags & kANBSphereKF_Read) || !info.pHierarchy)
        return false;
    const BoneID uiBone = info.pHierarchy->muiBSphereBoneIndex;
    const BUVector3 vOffset =
        uiBone < info.pFrames.GetCount() ? info.pFrames[uiBone].mWorldMat.Trans() : kvZero;

    BUSphere result = mBSphereKF.init;
    if (mBSphereKF.uiFlags & kANBSphereKF_Interpolate) {
        // Keys at 1.0 and 1.5 seconds with the time at 1.25 give 0.5, the midpoint of the two
        // spheres. An interval of zero length, or a time outside it, gives the end key.
        const float fInterval = mBSphereKF.fEndTime - mBSphereKF.fInitTime;
        const float fT = fInterval > 0.0f && mfTime >= mBSphereKF.fInitTime
                             ? (mfTime - mBSphereKF.fInitTime) / fInterval
                             : 1.0f;
        result = fT < 1.0f ? BUSphere{Lerp(mBSphereKF.init.mOrigin, mBSphereKF.end.mOrigin, fT),
                                      Lerp(mBSphereKF.init.mfRadius, mBSphereKF.end.mfRadius, fT)}
                           : mBSphereKF.end;
    }
    // The bone carries the sphere along, but does not turn it.
    sphere = {result.mOrigin + vOffset, result.mfRadius};
    return true;
}

// Evaluates a single pose at once and leaves the slot empty again. The slot must come without heap
// states, because the states are taken from and given back to the work buffer here.
bool ANAnimationKF::FillBuffer(ANAnimationHandler& handler, ANAnimBuffer& buffer,
                               AnimCueParams& params, RZCutScene* pCutscene, u8 uiRecord)
{
    RZResource* pResource = RZResourceMgrBC::sHandles.GetObj(params.hAnimCueHandle);
    if (!pResource || pResource->muiType != kCMResourceType_HAnim)
        return false;
    // Taken before ReleaseResource, which may hold the last usage of this very animation.
    pResource->Get();
    ReleaseResource();
    mpResource = pResource;
    RZHAnim& anim = *GetAnim();

    mAnimData.Init(handler, &anim, params.uiAnimCueFlags & kAnimCueFlag_FromCutscene, pCutscene,
                   uiRecord);
    InitializeKFData(handler, true);
    ANJobsBlend::ResetUpdate(&buffer);
    buffer.uiBufferFlags &= ~kANBufferFlag_Additive;
    if (anim.mAnimInfo.uiFlags & RZAnimInfo::kFlag_Additive)
        buffer.uiBufferFlags |= kANBufferFlag_Additive;

    ANUpdateNode node{};
    // The read may not be delayed, since its states and the resource are given back before this
    // method returns.
    node.muiUpdateState = kANUpdateState_updateNow;
    node.mfAnimWeight = 1.0f;
    node.mfMoveWeight = 1.0f;
    node.mpBuffer = &buffer;
    node.mfCurrentTime = BUClampF(params.fStartTime, 0.0f, anim.GetDuration());
    const bool bResult = CreateJobs(handler, node, buffer);

    // Given back in the reverse of the order in which InitializeKFData took them.
    mCurMorphKF.Free(true);
    mCurBoneKF.Free(true);
    ReleaseResource();
    return bResult;
}

// Root motion.

u8 ANAnimationKF::FetchMoveBoneIndexFromCRCTable() const
{
    const RZHAnim* pAnim = GetAnim();
    // The displacement bone is numbered as in the animation, so it goes through the bones map to
    // the object's bone. No root motion flag, or an index without a valid bone, yields
    // kBoneIDNone.
    if (!pAnim || !mpBonesMap ||
        !(pAnim->mAnimInfo.uiFlags &
          (RZAnimInfo::kFlag_RootMotion | RZAnimInfo::kFlag_RootMotionWithRotation)) ||
        pAnim->mAnimInfo.uiDispBone >= kBoneIDNone)
        return kBoneIDNone;
    return mpBonesMap->GetIndex(static_cast<u8>(pAnim->mAnimInfo.uiDispBone));
}

void ANAnimationKF::MoveByAnimInit(ANAnimationHandler& handler)
{
    const u8 uiBone = FetchMoveBoneIndexFromCRCTable();
    const BUHeapArray<BUFrame>& frames = handler.GetObj().GetInstanceInfo().pFrames;
    // Only a bone right under the root moves the object.
    if (uiBone < frames.GetCount() && frames[uiBone].mpParent == &frames[0]) {
        if (!mpMoveByAnim)
            mpMoveByAnim = new ANMoveByAnim;
        // The last transform becomes zero and identity, so the first displacement is measured from
        // there and not from the previous play.
        mpMoveByAnim->Reset();
        mpMoveByAnim->uiMoveBoneId = uiBone;
        return;
    }
    FreeMoveByAnim();
}

void ANAnimationKF::FreeMoveByAnim()
{
    delete std::exchange(mpMoveByAnim, nullptr);
}

BoneID ANAnimationKF::GetMoveBoneID() const
{
    return mpMoveByAnim ? mpMoveByAnim->uiMoveBoneId : kBoneIDNone;
}

BUVector3 ANAnimationKF::MoveByAnimGetAngularVelocity(const BUQuaternion& qTurn, float fDeltaT)
{
    constexpr float kfSlowRate = 0.001f;
    constexpr float kfMinDivisor = 0.0001f;

    // The vector part is the axis times the sine of half the angle, so dividing it by that sine
    // over the rate leaves axis times rate. A turn of 0.2 radians in 0.1 seconds has a rate of 2
    // and a divisor of about 0.05, giving a length of 2. The clamp keeps a w just above 1 from
    // making acos return NaN.
    const float fAngle = 2.0f * std::acos(BUClampF(qTurn.w, -1.0f, 1.0f));
    const float fRate = fAngle / fDeltaT;
    // Near zero, the sine's series stands in for a quotient of two tiny numbers.
    const float fDivisor = fRate < kfSlowRate ? fDeltaT * (0.5f - BUSqr(fAngle) / 48.0f)
                                              : std::sin(0.5f * fAngle) / fRate;
    // A step of zero or nearly zero time ends in a tiny or NaN divisor; both fail this comparison
    // and give no velocity.
    return fDivisor >= kfMinDivisor ? qTurn.XYZ() / fDivisor : kvZero;
}

ANAnimSlot* ANNewKeyframeSlot(ANAnimationHandler& /*handler*/, bool bAdditive)
{
    if (bAdditive)
        return new ANAnimationKFAdd;
    return new ANAnimationKF;
}

namespace {

/// Whether the animation has keys for the object to read, now or once its chunks come.
bool HasKeyframeData(ANAnimationHandler& handler, RZHAnim& anim, bool bFromCutscene)
{
    // An actor's keys come with its cutscene's chunks, whichever of them is in memory now.
    if (bFromCutscene && handler.CutSceneGetObject())
        return true;
    // A throwaway cursor that only measures. The return above keeps it from reaching an actor, to
    // which Init would pass its address.
    ANAnimKFData data;
    return data.Init(handler, &anim, bFromCutscene, nullptr);
}

} // namespace

void ANKeyframesStaticInit()
{
    // Both classes are set up before the pointers are bound, since from then on requests can
    // validate and slots can be made.
    ANAnimationKF::StaticInit();
    ANAnimationKFAdd::StaticInit();
    gpfnNewKeyframeSlot = ANNewKeyframeSlot;
    gpfnKeyframeDataCheck = HasKeyframeData;
}
