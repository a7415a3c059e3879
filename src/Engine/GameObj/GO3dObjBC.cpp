// A 3D object's life, its geometry slots and its instances.

#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GO3dObjShadow.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

#include <algorithm>

namespace {

constexpr float kFadeSeconds = 0.5f;
/// From this version on the record ends with the name of a blend tree.
constexpr u16 kRecordVersion_BlendTree = 2;

/// The components that are plain floats.
constexpr u32 kFloatComponents[] = {k3dObjComponent_FadeDistance, k3dObjComponent_Opacity,
                                    k3dObjComponent_OutlineFadeStart,
                                    k3dObjComponent_OutlineFadeEnd};

template <class T>
void CopyComponent(const GOComponentArray& from, GOComponentArray& to, u32 uiID)
{
    if (from.HasComponent(uiID))
        to.SetComponentValue(uiID, from.GetComponentValue<T>(uiID));
}

} // namespace

// What is not named here starts from its default initializer, so mpInstanceInfo points at the
// copy's own mInfo and the instance links are null. Components are copied one by one because some
// hold pointers: the source link has to go through InstanciateFrom, and the animation events
// belong to the object copied from.
GO3dObjBC::GO3dObjBC(const GO3dObjBC& source)
    : GOGameObj(source), GRClippableObjSphere(source),
      mui3dObjFlags(source.mui3dObjFlags & k3dObjFlags_Settings),
      mfClipDistance(source.mfClipDistance), muiLightMask(source.muiLightMask)
{
    const GOComponentArray& components = source.m3dObjComponents;
    for (const u32 uiID : kFloatComponents)
        CopyComponent<float>(components, m3dObjComponents, uiID);
    CopyComponent<u32>(components, m3dObjComponents, k3dObjComponent_MaterialColor);
    CopyComponent<CalcWorldFunction>(components, m3dObjComponents, k3dObjComponent_CustomCalcWorld);
    for (const GRMotionTrailLoadInfo& trail : source.mMotionTrailLoadInfos)
        mMotionTrailLoadInfos.Append(trail);

    if (source.IsInstance())
        InstanciateFrom(source.GetSource());
    else
        CopyInfo(source.mInfo);
}

GO3dObjBC::GO3dObjBC() : GOGameObj(kType) {}

GO3dObjBC::~GO3dObjBC()
{
    GRMotionTrailMgr::Detach3dObj(*this);
    GRClippableObjSphere::Unregister();
    // Each call unlinks the first instance, which ends the loop. It has to come before
    // ReleaseInfo, because the instances copy their geometries and pose out of mInfo.
    while (mpFirstInstance)
        mpFirstInstance->Uninstanciate();
    LeaveSource();

    // They may hang on bones, which end before the base lets its children go.
    while (GOGameObj* pChild = GetFirstChild())
        pChild->LeaveParent(false);
    DestroyAnimationHandler();
    ReleaseInfo();
}

bool GO3dObjBC::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_GO_3dObj: return LoadRecord(chunk, stream);
    case kCMChunkType_GO_MotionTrail: return LoadMotionTrail(chunk, stream);
    case kCMChunkType_GO_3dObjShadow: return LoadShadowRecord(chunk, stream);
    default: return GOGameObj::LoadSubChunk(chunk, stream);
    }
}

bool GO3dObjBC::LoadRecord(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    mui3dObjFlags = in.U32() & k3dObjFlags_Settings;
    muiRenderCamMask = in.U32();
    muiLightMask = in.U32();
    mfClipDistance = in.F32();
    for (const u32 uiID : kFloatComponents) {
        const float fValue = in.F32();
        in.Require(fValue >= 0.0f);
        // Only a value that differs from the default is stored: an opacity of 1 adds no component
        // and GetOpacity still answers 1, while 0.5 is stored.
        if (fValue != (uiID == k3dObjComponent_Opacity ? 1.0f : 0.0f))
            m3dObjComponents.SetComponentValue(uiID, fValue);
    }
    muiSourceCRC = in.U32();
    const u32 uiHierarchyCRC = in.U32();
    const u32 uiSlotCount = in.U32();
    // The slots double as the sign that a record was read: IsComplete is true once the list has
    // any, so a second record is refused. With at least one slot required, slot 0 exists for the
    // hierarchy.
    if (!in.Require(uiSlotCount >= 1 && uiSlotCount <= kMaxGeometries && !IsComplete()))
        return BUFail("a 3D object's record is malformed");

    mInfo.mpGeomList.Allocate(uiSlotCount);
    for (u32 i = 0; i < uiSlotCount; ++i) {
        const u32 uiGeometryCRC = in.U32();
        if (!in.Ok())
            return BUFail("a 3D object's record is cut short");
        if (!LoadSlot(i, uiGeometryCRC, i == 0 ? uiHierarchyCRC : kNoCRC))
            return false;
    }
    if (in.Version() >= kRecordVersion_BlendTree) {
        muiBlendTreeCRC = in.U32();
        if (!in.Ok())
            return BUFail("a 3D object's record is cut short");
    }
    return true;
}

// kNoCRC asks for nothing and counts as found, so an empty slot is valid. SetSlotGeometry takes
// the slot's own reference to the geometry, which is why the one from the lookup is released here.
bool GO3dObjBC::LoadSlot(u32 uiGeomId, u32 uiGeometryCRC, u32 uiHierarchyCRC)
{
    const auto find = []<class T>(T*& pFound, u32 uiCRC) {
        pFound = uiCRC == kNoCRC ? nullptr : gpResourceMgrPtr->GetResourceByCRC<T>(uiCRC);
        return pFound || uiCRC == kNoCRC;
    };
    RZGeometry* pGeometry = nullptr;
    RZHierarchy* pHierarchy = nullptr;
    const bool bFound = find(pGeometry, uiGeometryCRC) && find(pHierarchy, uiHierarchyCRC);
    AllocateGeometryHierarchy(pGeometry, pHierarchy, uiGeomId, false);
    RZSafeRelease(pGeometry);
    RZSafeRelease(pHierarchy);
    return bFound || BUFail("a 3D object names a geometry or a hierarchy that is not loaded");
}

void GO3dObjBC::ResolveSource()
{
    // The CRC is cleared as it is taken, so a second call does nothing. If FindObj gives null,
    // InstanciateFrom returns at once and the object keeps the data of its own record.
    if (const u32 uiCRC = std::exchange(muiSourceCRC, kNoCRC); uiCRC != kNoCRC) {
        const GameObjHandle hSource = gpGameObjMgrPtr->FindGameObjFromCRC(kType, uiCRC, false);
        InstanciateFrom(static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hSource)));
    }
}

void GO3dObjBC::ResolveCRC()
{
    GOGameObj::ResolveCRC();
    ResolveSource();

    // Asked for now, the data comes with the package.
    if (HasAnyFlag(kGOFlag_Active))
        AcquireData();
}

void GO3dObjBC::Init()
{
    // By now every source of the package has resolved its hierarchy.
    AttachMotionTrails();
    GOGameObj::Init();
}

void GO3dObjBC::InitColVolumes(PSRigidBodyGO& body)
{
    if (RZHierarchy* pHierarchy = mpInstanceInfo->pHierarchy)
        pHierarchy->InitColVolumes(&body);
}

void GO3dObjBC::Register(u32 uiFlags)
{
    AcquireData();
    GRClippableObjSphere::Register(GRClipObjType_3dObj);
    ComputeBoundingVolume();
    GOGameObj::Register(uiFlags);
    RegisterShadows(true);
}

void GO3dObjBC::Unregister(u32 uiFlags)
{
    RegisterShadows(false);
    GRClippableObjSphere::Unregister();
    GOGameObj::Unregister(uiFlags);
}

void GO3dObjBC::Update(float fDeltaT)
{
    for (DistanceFade& fade : mFades) {
        const float fStep = (fade.bWithin ? fDeltaT : -fDeltaT) / kFadeSeconds;
        fade.fOpacity = BUSaturate(fade.fOpacity + fStep);
    }
    if (muiMatAnimsCount > 0)
        UpdateMaterialAnims(fDeltaT);
    if (mpAnimationHandler)
        UpdateAnims(fDeltaT);
    BaseUpdate(fDeltaT);
}

float GO3dObjBC::ComputeDistanceOpacity(u32 uiRenderCamIdx, bool bWithinFadeDistance)
{
    const float fGoal = bWithinFadeDistance ? 1.0f : 0.0f;
    if (uiRenderCamIdx >= kMaxRenderCams)
        return fGoal;

    // What has only just come into view has nothing to fade from.
    DistanceFade& fade = mFades[uiRenderCamIdx];
    const u32 uiFrame = gpGraphicsMgrPtr->muiDrawFrame;
    // A camera that saw the object in frame 10 left uiNextFrame at 11. Seen again in frame 11, the
    // fade goes on from where Update has brought it; seen next in frame 13, 11 < 13 and the
    // opacity jumps to its goal.
    if (fade.uiNextFrame < uiFrame || IsAnyPaused())
        fade.fOpacity = fGoal;
    fade.uiNextFrame = uiFrame + 1;
    fade.bWithin = bWithinFadeDistance;
    return fade.fOpacity;
}

GOGameObj::ViewState GO3dObjBC::GetViewState() const
{
    if (!IsRegisteredToClippingMgr())
        return {};
    const float fCustom = mInfo.mfCustomDistance;
    return {fCustom > 0.0f ? fCustom : GetDist(), IsVisibleByClipMask(muiRenderCamMask)};
}

bool GO3dObjBC::IsFartherFromCameras(float fVisible, float fHidden) const
{
    const GRClipEntrySphereObj* pEntry = GetClippingEntry();
    // Without a clip entry no camera counts as seeing the object, so GetDist alone decides. With
    // limits of 50 and 20, an object seen from 60 is farther if GetDist gives 30, but not if it
    // gives 10.
    const float fNearestSeeing = pEntry ? pEntry->fNearVisibleDistance : kfFloatMax;
    return fNearestSeeing > fVisible && GetDist() > fHidden;
}

void GO3dObjBC::InstanciateFrom(GO3dObjBC* pFromObj)
{
    // A source is never an instance itself, so links are one level deep. Given an instance of X,
    // the object joins X; given one of its own instances, pSource comes out as this and nothing
    // changes.
    GO3dObjBC* pSource = pFromObj && pFromObj->IsInstance() ? pFromObj->GetSource() : pFromObj;
    if (!pSource || pSource == this)
        return;

    // The object's instances must copy its data before ReleaseInfo drops it. They could not stay
    // in any case, since a source must not become an instance.
    while (mpFirstInstance)
        mpFirstInstance->Uninstanciate();
    LeaveSource();
    ReleaseInfo();

    pSource->mui3dObjFlags |= k3dObjFlag_InstanceSource;
    mpNextInstance = std::exchange(pSource->mpFirstInstance, this);
    m3dObjComponents.SetComponentValue(k3dObjComponent_Source, pSource);
    mpInstanceInfo = &pSource->mInfo;
    if (IsGORegistered())
        AcquireData();
    FollowPose();
}

void GO3dObjBC::Uninstanciate()
{
    const GO3dObjBC* pSource = GetSource();
    if (!pSource)
        return;
    // The copies drew its source's frames.
    GRMotionTrailMgr::Detach3dObj(*this);
    // pSource was fetched first because LeaveSource removes the component that holds it.
    // LeaveSource also turns mpInstanceInfo back to mInfo, so CopyInfo fills the data that the
    // object then shows.
    LeaveSource();
    CopyInfo(pSource->mInfo);
    mInstanceFrames.Destroy();
    if (IsGORegistered())
        AcquireData();
}

void GO3dObjBC::LeaveSource()
{
    GO3dObjBC* pSource = GetSource();
    if (!pSource)
        return;
    // Walking the links rather than the objects makes the first instance no special case: in A, B,
    // C, removing B writes C into A's mpNextInstance, and removing A writes B into
    // mpFirstInstance. The walk has no end test and relies on InstanciateFrom having set the link
    // and the component together.
    GO3dObjBC** ppLink = &pSource->mpFirstInstance;
    while (*ppLink != this)
        ppLink = &(*ppLink)->mpNextInstance;
    *ppLink = std::exchange(mpNextInstance, nullptr);
    if (!pSource->mpFirstInstance)
        pSource->mui3dObjFlags &= ~k3dObjFlag_InstanceSource;

    m3dObjComponents.RemoveComponent(k3dObjComponent_Source);
    mpInstanceInfo = &mInfo;
}

void GO3dObjBC::CopyInfo(const GO3dObjSourceInfo& source)
{
    mInfo.mpGeomList.Allocate(source.mpGeomList.GetCount());
    for (u32 i = 0; i < source.mpGeomList.GetCount(); ++i) {
        SetSlotGeometry(mInfo.mpGeomList[i], source.mpGeomList[i].pGeometry);
        std::ranges::copy(source.mpGeomList[i].pfMorphs, mInfo.mpGeomList[i].pfMorphs.data());
    }
    std::ranges::copy(source.pfLODDistanceOverrides, mInfo.pfLODDistanceOverrides);
    mInfo.shadowParams = source.shadowParams;

    // SetHierarchy comes before the loop, which needs the object's own frames to write to. Only
    // local matrices are taken over; UpdateHierarchy then works out the bones for this object's
    // place.
    SetHierarchy(source.pHierarchy);
    for (u32 i = 0; i < source.pFrames.GetCount(); ++i)
        mInfo.pFrames[i].mLocalMat = source.pFrames[i].mLocalMat;
    UpdateHierarchy();
}

void GO3dObjBC::ReleaseInfo()
{
    for (GO3dObjGeomInfo& slot : mInfo.mpGeomList)
        SetSlotGeometry(slot, nullptr);
    mInfo.mpGeomList.Destroy();
    SetHierarchy(nullptr);
}

void GO3dObjBC::SetSlotGeometry(GO3dObjGeomInfo& slot, RZGeometry* pGeometry)
{
    if (slot.pGeometry == pGeometry)
        return;
    // Everything tied to the old geometry goes while the slot still holds its reference. The flag
    // is cleared as it is read, so that an acquisition is matched by one release.
    FreeMaterialInfos(slot);
    if (std::exchange(slot.bDataAcquired, false))
        gpResourceMgrPtr->ReleaseDiscardableData(slot.pGeometry, true);
    RZSafeRelease(slot.pGeometry);

    slot.pGeometry = pGeometry;
    if (pGeometry)
        pGeometry->Get();
    slot.pfMorphs.Allocate(pGeometry ? pGeometry->muiNbMorphTargets : 0);
}

void GO3dObjBC::AcquireData()
{
    // An instance asks on behalf of its source, which may never be active itself.
    for (GO3dObjGeomInfo& slot : mpInstanceInfo->mpGeomList) {
        // The flag sits in the source's slot, so however many instances ask, the request is made
        // once for the slot's geometry. An empty slot is left unflagged for what may fill it
        // later.
        if (slot.pGeometry && !std::exchange(slot.bDataAcquired, true)) {
            gpResourceMgrPtr->AcquireDiscardableData(slot.pGeometry, kResDiscardablePriority_Medium,
                                                     true);
        }
    }
}

void GO3dObjBC::AllocateGeometryHierarchy(RZGeometry* pGeometry, RZHierarchy* pHierarchy,
                                          u32 uiGeomId, bool bAcquireDiscardableData)
{
    // An instance's own list is empty after ReleaseInfo, so it stops here and its source's slots
    // are left alone.
    if (uiGeomId >= mInfo.mpGeomList.GetCount())
        return;
    SetSlotGeometry(mInfo.mpGeomList[uiGeomId], pGeometry);
    if (uiGeomId == 0 && pHierarchy != kKeepHierarchy)
        SetHierarchy(pHierarchy);
    if (bAcquireDiscardableData)
        AcquireData();
    UpdateHierarchy();
}

void GO3dObjBC::SetOwnHierarchy(RZHierarchy* pHierarchy)
{
    Uninstanciate();
    SetHierarchy(pHierarchy);
    UpdateHierarchy();
}

// The search starts at 1 because slot 0 goes with the hierarchy. The list does not grow: with four
// slots and 0 and 1 filled, slot 2 is taken, and with all filled the answer is -1.
int GO3dObjBC::AddAuxGeometry(RZGeometry* pGeometry)
{
    for (u32 i = 1; pGeometry && i < mInfo.mpGeomList.GetCount(); ++i) {
        if (!mInfo.mpGeomList[i].pGeometry) {
            AllocateGeometryHierarchy(pGeometry, nullptr, i, true);
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool GO3dObjBC::RemoveAuxGeometry(u32 uiGeomId)
{
    if (uiGeomId == 0 || IsInstance() || !GetGeometry(uiGeomId))
        return false;
    AllocateGeometryHierarchy(nullptr, nullptr, uiGeomId, false);
    return true;
}

RZGeometry* GO3dObjBC::GetGeometry(u32 uiGeomId) const
{
    const auto& slots = mpInstanceInfo->mpGeomList;
    return uiGeomId < slots.GetCount() ? slots[uiGeomId].pGeometry : nullptr;
}

u32 GO3dObjBC::GetGeomCount() const
{
    return mpInstanceInfo->mpGeomList.GetCount();
}

bool GO3dObjBC::HasAuxGeometry() const
{
    for (u32 i = 1; i < mpInstanceInfo->mpGeomList.GetCount(); ++i) {
        if (GetGeometry(i))
            return true;
    }
    return false;
}

u32 GO3dObjBC::GetNbLODs(u32 uiGeomId) const
{
    const RZGeometry* pGeometry = GetGeometry(uiGeomId);
    return pGeometry ? pGeometry->muiNbLODs : 0;
}

bool GO3dObjBC::IsGeomDirty(u32 uiGeomId) const
{
    return GetGeometry(uiGeomId) && !mpInstanceInfo->mpGeomList[uiGeomId].bDataAcquired;
}

u32 GO3dObjBC::GetLOD(float fDistance, u32 uiGeomId) const
{
    const u32 uiCount = GetNbLODs(uiGeomId);
    if (uiCount == 0)
        return kNoLOD;

    // A negative override means that the geometry's own distance holds; 0 is a real override. The
    // overrides go by LOD alone, and so apply to every slot.
    const auto getStart = [&](u32 uiLOD) {
        const float fOverride = mpInstanceInfo->pfLODDistanceOverrides[uiLOD];
        return fOverride >= 0.0f ? fOverride : GetGeometry(uiGeomId)->mfLODDistances[uiLOD];
    };
    u32 uiLOD = uiCount - 1;
    // With starts of 0, 20 and 50, a distance of 30 is below 50 but not below 20 and gives LOD 1,
    // while exactly 50 gives LOD 2. The start of LOD 0 is not tested, so any nearer distance gives
    // 0.
    while (uiLOD > 0 && fDistance < getStart(uiLOD))
        --uiLOD;
    return uiLOD;
}

// This writes to the object's own slots. On an instance, which has none, it does nothing, and the
// weights shown stay the source's.
void GO3dObjBC::MorphSetWeight(u32 uiMorph, float fWeight, u32 uiGeomId)
{
    auto& slots = mInfo.mpGeomList;
    if (uiGeomId < slots.GetCount() && uiMorph < slots[uiGeomId].pfMorphs.GetCount())
        slots[uiGeomId].pfMorphs[uiMorph] = fWeight;
}

void GO3dObjBC::MorphsReset()
{
    for (GO3dObjGeomInfo& slot : mInfo.mpGeomList)
        std::ranges::fill(slot.pfMorphs, 0.0f);
}
