/*
 * Stores trails in two fixed tables: arrays of trails in slots that belong to 3D objects, and
 * single trails, addressed by index, that are fed positions from outside. A slot's array is filled
 * from load records or with copies that point at the trails of another slot. Each table has a
 * high-water count that bounds the walks over it. Update steps both tables, and RenderTrails
 * passes on the trails that the clipping manager reports visible. Copies hold plain pointers into
 * another array, so these are cleared before that array is freed.
 */
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Clipping/GRClippingMgr.h"
#include "Engine/Graphics/FX/GRMotionTrail.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Assert.h"

#include <bit>
#include <cmath>

GRMotionTrailMgr::~GRMotionTrailMgr()
{
    // The limit is the table size, since Remove3dObjHandle lowers muiHighestMTCount as it goes.
    // Free slots pass through without effect.
    for (int i = 0; i < static_cast<int>(kMaxSlots); ++i)
        Remove3dObjHandle(i);
    for (u32 i = 0; i < kMaxGLTrails; ++i)
        DestroyGLTrail(i);
}

// Slots of 3D objects

int GRMotionTrailMgr::Add3dObjHandle(GO3dObjBC* pOwner)
{
    // The lowest free slot is taken. pOwner must not be null, because a null owner marks a slot as
    // free. Adding an object twice takes two slots, which Attach3dObj avoids by asking GetSlotOf
    // first.
    for (u32 i = 0; i < kMaxSlots; ++i) {
        if (mpMotionTrails[i].mpOwner)
            continue;
        mpMotionTrails[i].mpOwner = pOwner;
        muiHighestMTCount = BUMax(muiHighestMTCount, i + 1);
        return static_cast<int>(i);
    }
    return kNoSlot;
}

void GRMotionTrailMgr::Remove3dObjHandle(int iSlot)
{
    if (!IsValid(iSlot))
        return;
    AllocMotionTrails(iSlot, 0);
    mpMotionTrails[iSlot] = {};
    // Only the top slot moves the count, which then also drops past free slots below it. With
    // slots 0, 1 and 2 in use the count is 3; removing 1 leaves it at 3, and removing 2 next
    // brings it to 1.
    if (static_cast<u32>(iSlot) + 1 == muiHighestMTCount) {
        while (muiHighestMTCount > 0 && !mpMotionTrails[muiHighestMTCount - 1].mpOwner)
            --muiHighestMTCount;
    }
}

bool GRMotionTrailMgr::HasHierarchy(int iSlot) const
{
    BUAssert(IsValid(iSlot)); // The public entries check the slot first.
    const GO3dObjBC* pOwner = mpMotionTrails[iSlot].mpOwner;
    return pOwner && pOwner->mpInstanceInfo && pOwner->mpInstanceInfo->pHierarchy;
}

void GRMotionTrailMgr::ForgetParents(const GRMotionTrailData& dying)
{
    const std::span<GRMotionTrail> trails(dying.mpMotionTrails, dying.muiTrailCount);
    const auto isDying = [&](const GRMotionTrail* p) {
        return p && p >= trails.data() && p < trails.data() + trails.size();
    };
    bool bHasCopies = false;
    for (const GRMotionTrail& trail : trails)
        bHasCopies |= trail.GetChildCount() > 0;
    if (!bHasCopies)
        return;
    for (u32 i = 0; i < muiHighestMTCount; ++i) {
        for (GRMotionTrail& trail :
             std::span(mpMotionTrails[i].mpMotionTrails, mpMotionTrails[i].muiTrailCount)) {
            if (isDying(trail.GetParent()))
                trail.SetParent(nullptr);
        }
    }
}

// Leaves the slot with uiCount default trails but a count of 0, so the caller has to set
// muiTrailCount itself. A uiCount of 0 just frees the old array. The owner and the time scale stay
// as they were.
void GRMotionTrailMgr::AllocMotionTrails(int iSlot, u32 uiCount)
{
    BUAssert(IsValid(iSlot));
    GRMotionTrailData& slot = mpMotionTrails[iSlot];
    if (slot.mpMotionTrails) {
        ForgetParents(slot);
        // The copies among them let go of their parents as they end.
        delete[] slot.mpMotionTrails;
    }
    slot.mpMotionTrails = uiCount > 0 ? new GRMotionTrail[uiCount] : nullptr;
    slot.muiTrailCount = 0;
}

void GRMotionTrailMgr::AddMotionTrails(int iSlot, u32 uiCount, const GRMotionTrailLoadInfo* pInfos)
{
    // A count of 0 is let through even with null records, and clears the trails. HasHierarchy also
    // fails for a slot without an owner, so mpOwner can be used below.
    if (!IsValid(iSlot) || !HasHierarchy(iSlot) || (uiCount > 0 && !pInfos))
        return;
    const BUScopedLock lock(mListCS);
    GRMotionTrailData& slot = mpMotionTrails[iSlot];
    AllocMotionTrails(iSlot, uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        const GRMotionTrailLoadInfo& info = pInfos[i];
        GRMotionTrailLoadInfo& record = slot.mpMotionTrails[i].mSystem.mLoadingInfo;
        record.uiFlags = info.uiFlags & ~(kMTLoadFlag_Copy | kMTLoadFlag_GLNewPosition);
        record.uiCRC = info.uiCRC;
        record.uiRefMotionTrailRezID = info.uiRefMotionTrailRezID;
        record.fWidth = info.fWidth;
        // A record has room for four points, and a trail needs one at least.
        record.uiBoneCount = BUClamp(info.uiBoneCount, 1u, GRMotionTrailLoadInfo::kMaxBones);
        // A record with 0 points is clamped to 1, and that point takes uiBonesId[0] with a zero
        // offset. One with 6 is clamped to 4, and its last two are dropped.
        for (u32 b = 0; b < record.uiBoneCount; ++b) {
            record.uiBonesId[b] = info.uiBonesId[b];
            record.BoneOffset[b] = b < info.uiBoneCount ? info.BoneOffset[b] : kvZero;
        }
        slot.mpMotionTrails[i].SetSamplingSource(slot.mpOwner);
        // The cameras that may draw the object are those that may draw its trails.
        slot.mpMotionTrails[i].SetRenderCamMask(slot.mpOwner->GetRenderCamMask());
    }
    // Set last, so that the count stays 0 until every record is filled.
    slot.muiTrailCount = uiCount;
}

void GRMotionTrailMgr::CopyMotionTrails(int iDst, int iSrc)
{
    // kNoSlot as the source leaves dst alone, while a source that is out of range or has no trails
    // ends with dst's trails cleared.
    if (iSrc == kNoSlot || !IsValid(iDst) || !HasHierarchy(iDst))
        return;
    const BUScopedLock lock(mListCS);
    const u32 uiCount = IsValid(iSrc) ? mpMotionTrails[iSrc].muiTrailCount : 0;
    AllocMotionTrails(iDst, uiCount);
    GRMotionTrailData& dst = mpMotionTrails[iDst];
    dst.muiTrailCount = uiCount;
    for (u32 i = 0; i < uiCount; ++i) {
        GRMotionTrail& parent = mpMotionTrails[iSrc].mpMotionTrails[i];
        GRMotionTrail& copy = dst.mpMotionTrails[i];
        copy.mSystem.mLoadingInfo = parent.mSystem.mLoadingInfo;
        copy.mSystem.mTransformMat = parent.mSystem.mTransformMat;
        copy.mSystem.mLoadingInfo.uiFlags |= kMTLoadFlag_Copy;
        copy.SetSamplingSource(dst.mpOwner);
        copy.SetRenderCamMask(dst.mpOwner->GetRenderCamMask());
        // This points into src's array, so it holds until AllocMotionTrails replaces that array
        // and ForgetParents clears it.
        copy.SetParent(&parent);
    }
}

int GRMotionTrailMgr::Attach3dObj(GO3dObjBC& obj, std::span<const GRMotionTrailLoadInfo> infos)
{
    GRMotionTrailMgr& mgr = gpGraphicsMgrPtr->mMotionTrailMgr;
    // An object that already has a slot keeps it, and its trails are replaced. The slot is
    // returned even when AddMotionTrails does nothing, as for an object without a hierarchy, so a
    // valid slot does not prove that there are trails.
    int iSlot = GetSlotOf(obj);
    if (iSlot == kNoSlot) {
        iSlot = mgr.Add3dObjHandle(&obj);
        if (iSlot == kNoSlot)
            return kNoSlot;
        obj.m3dObjComponents.SetComponentValue(k3dObjComponent_MotionTrails, iSlot);
    }
    mgr.AddMotionTrails(iSlot, static_cast<u32>(infos.size()), infos.data());
    return iSlot;
}

void GRMotionTrailMgr::Detach3dObj(GO3dObjBC& obj)
{
    // The slot number is read before the component that holds it is removed. Without a graphics
    // manager, only the component goes.
    const int iSlot = GetSlotOf(obj);
    if (iSlot == kNoSlot)
        return;
    obj.m3dObjComponents.RemoveComponent(k3dObjComponent_MotionTrails);
    if (gpGraphicsMgrPtr)
        gpGraphicsMgrPtr->mMotionTrailMgr.Remove3dObjHandle(iSlot);
}

int GRMotionTrailMgr::GetSlotOf(const GO3dObjBC& obj)
{
    return obj.m3dObjComponents.GetComponentValue<int>(k3dObjComponent_MotionTrails, kNoSlot);
}

void GRMotionTrailMgr::InitMotionTrails(ResourceHandle hRez, u32 uiMaxFrames, bool bRealloc)
{
    if (!gpGraphicsMgrPtr)
        return;
    GRMotionTrailMgr& mgr = gpGraphicsMgrPtr->mMotionTrailMgr;
    const BUScopedLock lock(mgr.mListCS);
    // Only trails of objects are matched here. A trail from CreateNewGLTrail calls InitFromRez as
    // it is made, when its resource has already been found.
    for (u32 i = 0; i < mgr.muiHighestMTCount; ++i) {
        const GRMotionTrailData& slot = mgr.mpMotionTrails[i];
        if (!slot.mpOwner)
            continue;
        for (GRMotionTrail& trail : std::span(slot.mpMotionTrails, slot.muiTrailCount)) {
            if (trail.mSystem.mLoadingInfo.uiRefMotionTrailRezID == hRez)
                trail.AllocArrays(uiMaxFrames, bRealloc);
        }
    }
}

// Questions and switches

u32 GRMotionTrailMgr::GetMotionTrailCount(int iSlot) const
{
    return IsValid(iSlot) ? mpMotionTrails[iSlot].muiTrailCount : 0;
}

GRMotionTrail* GRMotionTrailMgr::GetMotionTrails(int iSlot) const
{
    // The pointer is good only until trails are added to the slot, copied into it or removed, as
    // each of these frees the array.
    return IsValid(iSlot) ? mpMotionTrails[iSlot].mpMotionTrails : nullptr;
}

GRMotionTrail* GRMotionTrailMgr::GetMotionTrail(int iSlot, u32 uiIndex) const
{
    return uiIndex < GetMotionTrailCount(iSlot) ? &mpMotionTrails[iSlot].mpMotionTrails[uiIndex]
                                                : nullptr;
}

float GRMotionTrailMgr::GetMotionTrailsTimeScale(int iSlot) const
{
    // 0 stands for a slot out of range. A slot cannot hold it, as it starts at 1 and the setter
    // refuses 0.
    return IsValid(iSlot) ? mpMotionTrails[iSlot].mfTimeScale : 0.0f;
}

void GRMotionTrailMgr::SetMotionTrailsTimeScale(int iSlot, float fScale)
{
    // The scale belongs to the slot, not to its trails, so it outlives AddMotionTrails and goes
    // back to 1 in Remove3dObjHandle.
    if (IsValid(iSlot) && fScale > 0.0f && std::isfinite(fScale))
        mpMotionTrails[iSlot].mfTimeScale = fScale;
}

template <class Fn>
void GRMotionTrailMgr::ForTrails(int iSlot, u32 uiIndex, Fn&& fn)
{
    const BUScopedLock lock(mListCS);
    if (uiIndex == kAllTrails) {
        for (u32 i = 0; i < GetMotionTrailCount(iSlot); ++i)
            fn(mpMotionTrails[iSlot].mpMotionTrails[i]);
    } else if (GRMotionTrail* pTrail = GetMotionTrail(iSlot, uiIndex)) {
        fn(*pTrail);
    }
}

void GRMotionTrailMgr::SetMotionTrailEnable(int iSlot, bool bEnable, u32 uiIndex)
{
    ForTrails(iSlot, uiIndex, [=](GRMotionTrail& trail) {
        if (bEnable)
            trail.Enable();
        else
            trail.Disable();
    });
}

void GRMotionTrailMgr::SetMotionTrailPause(int iSlot, bool bPause, u32 uiIndex)
{
    ForTrails(iSlot, uiIndex, [=](GRMotionTrail& trail) { trail.SetPause(bPause); });
}

void GRMotionTrailMgr::SetMotionTrailFollowAnim(int iSlot, bool bFollow, u32 uiIndex)
{
    ForTrails(iSlot, uiIndex, [=](GRMotionTrail& trail) {
        GRMotionTrailLoadFlags_e& uiFlags = trail.mSystem.mLoadingInfo.uiFlags;
        uiFlags = bFollow ? uiFlags | kMTLoadFlag_FollowAnim : uiFlags & ~kMTLoadFlag_FollowAnim;
    });
}

void GRMotionTrailMgr::SuperSample(int iSlot, float fDeltaT, u32 uiSample, float fSampleTime)
{
    for (u32 i = 0; i < GetMotionTrailCount(iSlot); ++i)
        mpMotionTrails[iSlot].mpMotionTrails[i].SuperSample(fDeltaT, uiSample, fSampleTime);
}

// The frame

void GRMotionTrailMgr::Update(float fDeltaT)
{
    const BUScopedLock lock(mListCS);
    for (u32 i = 0; i < muiHighestMTCount; ++i) {
        const GRMotionTrailData& slot = mpMotionTrails[i];
        // With a step of 0.02 s and a scale of 0.5, the slot's trails get 0.01 s. Trails of the
        // logic have no slot and get the full 0.02 s.
        const float fSlotStep = fDeltaT * slot.mfTimeScale;
        for (GRMotionTrail& trail : std::span(slot.mpMotionTrails, slot.muiTrailCount)) {
            // Each trail starts from its own copy of the step, so a change that PreUpdate makes to
            // it would not reach the next trail.
            float fStep = fSlotStep;
            if (trail.PreUpdate(fStep))
                trail.Update(fStep, nullptr);
        }
    }
    UpdateGLMotionTrails(fDeltaT);
}

void GRMotionTrailMgr::UpdateGLMotionTrails(float fDeltaT)
{
    for (u32 i = 0; i < muiHighestGLMTCount; ++i) {
        if (mpGLMotionTrails[i])
            mpGLMotionTrails[i]->UpdateGLTrail(fDeltaT);
    }
}

// Trails of the logic

u32 GRMotionTrailMgr::CreateNewGLTrail(ResourceHandle hRez, float fWidth)
{
    // Each path that got a resource here ends with a Release; the trail's record keeps the handle.
    RZResource* pRez = gpResourceMgrPtr ? gpResourceMgrPtr->GetRes(hRez) : nullptr;
    if (!pRez)
        return kNoTrail;
    u32 uiIndex = 0;
    // The first empty entry is used, so after DestroyGLTrail an index can come back for another
    // trail. Whoever kept the old index must drop it by then.
    while (uiIndex < kMaxGLTrails && mpGLMotionTrails[uiIndex])
        ++uiIndex;
    if (uiIndex == kMaxGLTrails || !pRez->As<RZMotionTrail>()) {
        pRez->Release();
        return kNoTrail;
    }
    muiHighestGLMTCount = BUMax(muiHighestGLMTCount, uiIndex + 1);

    auto* pTrail = new GRMotionTrail;
    GRMotionTrailLoadInfo& record = pTrail->mSystem.mLoadingInfo;
    record.uiFlags = kMTLoadFlag_Enabled;
    record.uiRefMotionTrailRezID = hRez;
    record.fWidth = fWidth;
    record.uiBoneCount = 1;
    record.uiBonesId[0] = kBoneIDNone;
    record.BoneOffset[0] = kvZero;
    pTrail->mSystem.mLastFrameMat = BUMatrix::Identity();
    pTrail->InitFromRez();
    pTrail->Register(GRClipObjType_MotionTrails);
    mpGLMotionTrails[uiIndex] = pTrail;

    pRez->Release();
    return uiIndex;
}

void GRMotionTrailMgr::DestroyGLTrail(u32 uiIndex)
{
    if (uiIndex >= kMaxGLTrails || !mpGLMotionTrails[uiIndex])
        return;
    if (uiIndex + 1 == muiHighestGLMTCount)
        --muiHighestGLMTCount;
    delete std::exchange(mpGLMotionTrails[uiIndex], nullptr);
}

GRMotionTrail* GRMotionTrailMgr::GetGLTrail(u32 uiIndex) const
{
    // kNoTrail is out of range and gives null, so AddGLPosition and SetGLOpacity ignore the result
    // of a failed creation.
    return uiIndex < kMaxGLTrails ? mpGLMotionTrails[uiIndex] : nullptr;
}

void GRMotionTrailMgr::AddGLPosition(u32 uiIndex, const BUVector3& vPosition)
{
    if (GRMotionTrail* pTrail = GetGLTrail(uiIndex))
        pTrail->AddGLPosition(vPosition);
}

void GRMotionTrailMgr::SetGLOpacity(u32 uiIndex, float fOpacity)
{
    if (GRMotionTrail* pTrail = GetGLTrail(uiIndex))
        pTrail->SetGLOpacity(fOpacity);
}

// Drawing

void GRMotionTrailMgr::RenderTrails(GRCamera* pCam, GRTransparencyList* pList)
{
    // The cast relies on every object registered as GRClipObjType_MotionTrails being a
    // GRMotionTrail, as in CreateNewGLTrail.
    for (const auto [pClippable, fDistance] : gpClippingMgrPtr->GetVisibleClippableObjs(
             GRClipObjType_MotionTrails, pCam->muiClipCamHandle))
        static_cast<GRMotionTrail*>(pClippable)->PreRender(pCam, pList, fDistance);
}
