// Decal groups, their slots, and the choice of the slot that a new mark takes.

#include "Engine/Graphics/FX/GRDecalsMgr.h"

#include "Engine/GameObj/GOCamera.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Materials/CMMaterialTypes.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>
#include <utility>

namespace {

// A handle holds the slot in its low 16 bits and the slot's usage count above them.
constexpr u32 kSlotBits = 16;
constexpr u32 kSlotMask = 0xFFFF;
constexpr float kfMinMove = 0.001f; ///< On every axis, for a mark to have a direction.

/// The main game cameras that are in the world, with their render cameras' frustums.
struct Watcher {
    BUVector3 vPosition;
    const GRCamera* pCam;

    // The planes face outwards. A sphere counts as seen if it merely reaches in: with radius 2, a
    // centre 1.5 outside a plane still passes.
    [[nodiscard]] bool Sees(const BUSphere& sphere) const
    {
        return std::all_of(pCam->mClippingPlanes, pCam->mClippingPlanes + pCam->muiClipPlaneCount,
                           [&](const BUPlane& plane) {
                               return Dot(plane.mNormal, sphere.mOrigin) + plane.mfDist <=
                                      sphere.mfRadius;
                           });
    }
};

u32 CollectWatchers(Watcher (&out)[GRCameraMgr::kSlotCount])
{
    constexpr u32 kLive = kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
    u32 uiCount = 0;
    for (const GOCamera* pCam : gpCameraMgrPtr->mpMainCams) {
        const GRCamera* pRenderCam =
            pCam && pCam->HasAllFlags(kLive) ? gpCameraMgrPtr->FindGRCamera(pCam) : nullptr;
        if (pRenderCam)
            out[uiCount++] = {pCam->GetWorldPos(), pRenderCam};
    }
    return uiCount;
}

} // namespace

// Takes ownership of pVertex, which must come from new[], and frees the vertices of the mark that
// held the slot before. Raising the usage count makes older handles to the slot stale.
void GRDecal::Use(const BUSphere& sphere, u32 uiVertexCount, GRVertex* pVertex)
{
    Unuse();
    mpVertex = pVertex;
    muiVertexCount = static_cast<u16>(uiVertexCount);
    mfOpacity = 1.0f;
    mSphere = sphere;
    ++muiUsageCount;
}

// The usage count stays as it is, so the old handle still finds the empty slot until the next Use.
// Calling this twice is harmless, as the pointer is null by then.
void GRDecal::Unuse()
{
    delete[] std::exchange(mpVertex, nullptr);
    muiVertexCount = 0;
}

GRDecalsMgrBC::Group::Group(u32 uiGroupId, RZTexture* pGroupTexture, u16 uiMax)
    : uiId(uiGroupId), pTexture(pGroupTexture), pDecals(new GRDecal[uiMax]), uiMaxDecals(uiMax)
{
    pTexture->Get();
    gpResourceMgrPtr->AcquireDiscardableData(pTexture, kResDiscardablePriority_Low, false);
}

GRDecalsMgrBC::Group::~Group()
{
    delete[] pDecals;
    // Undoes the constructor in reverse, giving up the data while the reference still holds the
    // texture.
    gpResourceMgrPtr->ReleaseDiscardableData(pTexture, false);
    pTexture->Release();
}

GRDecalsMgrBC::~GRDecalsMgrBC()
{
    // The exchange moves the head to the next group before the delete, so pNext is not read from a
    // freed group.
    while (mpFirstGroup)
        delete std::exchange(mpFirstGroup, mpFirstGroup->pNext);
}

u32 GRDecalsMgrBC::CreateGroup(RZTexture* pTexture, u16 uiMaxDecals, float fFadeDistance,
                               float fClipDistance, bool bAdditive)
{
    auto* pGroup = new Group(muiNextGroupId++, pTexture, uiMaxDecals);
    pGroup->fFadeDistance = fFadeDistance;
    pGroup->fClipDistance = fClipDistance;
    pGroup->bAdditive = bAdditive;
    (mpLastGroup ? mpLastGroup->pNext : mpFirstGroup) = pGroup;
    mpLastGroup = pGroup;
    return pGroup->uiId;
}

void GRDecalsMgrBC::DestroyGroup(u32 uiGroupId)
{
    Group* pPrevious = nullptr;
    for (Group* pGroup = mpFirstGroup; pGroup; pPrevious = pGroup, pGroup = pGroup->pNext) {
        if (pGroup->uiId != uiGroupId)
            continue;
        (pPrevious ? pPrevious->pNext : mpFirstGroup) = pGroup->pNext;
        // Without this, the next CreateGroup would link its group to the deleted one. When the
        // last remaining group goes, the tail becomes null again.
        if (mpLastGroup == pGroup)
            mpLastGroup = pPrevious;
        delete pGroup;
        return;
    }
}

void GRDecalsMgrBC::SetGroupOpacity(u32 uiGroupId, float fOpacity)
{
    if (Group* pGroup = FindGroup(uiGroupId))
        pGroup->fOpacity = fOpacity;
}

void GRDecalsMgrBC::SetInstanceOpacity(u32 uiGroupId, u32 uiHandle, float fOpacity)
{
    if (GRDecal* pDecal = FindDecal(FindGroup(uiGroupId), uiHandle))
        pDecal->mfOpacity = fOpacity;
}

void GRDecalsMgrBC::DestroyInstance(u32 uiGroupId, u32 uiHandle)
{
    if (GRDecal* pDecal = FindDecal(FindGroup(uiGroupId), uiHandle))
        pDecal->Unuse();
}

u32 GRDecalsMgrBC::GetGroupCount() const
{
    u32 uiCount = 0;
    for (const Group* pGroup = mpFirstGroup; pGroup; pGroup = pGroup->pNext)
        ++uiCount;
    return uiCount;
}

GRDecalsMgrBC::Group* GRDecalsMgrBC::FindGroup(u32 uiGroupId) const
{
    Group* pGroup = mpFirstGroup;
    while (pGroup && pGroup->uiId != uiGroupId)
        pGroup = pGroup->pNext;
    return pGroup;
}

// Accepts a null group, so callers can pass on the result of FindGroup untested. A handle whose
// slot has since been given to another mark has an old count and yields null.
GRDecal* GRDecalsMgrBC::FindDecal(Group* pGroup, u32 uiHandle)
{
    const u32 uiSlot = uiHandle & kSlotMask;
    if (!pGroup || uiSlot >= pGroup->uiDecalCount)
        return nullptr;
    GRDecal& decal = pGroup->pDecals[uiSlot];
    return decal.muiUsageCount == uiHandle >> kSlotBits ? &decal : nullptr;
}

// Fresh slots are handed out first, then empty or invisible ones, and only then is a visible mark
// replaced. uiDecalCount never shrinks, so destroyed marks are reused only once every slot has
// been handed out. The result is -1 only for a group without slots.
int GRDecalsMgrBC::GetSlotForDecal(Group& group) const
{
    if (group.uiDecalCount < group.uiMaxDecals)
        return group.uiDecalCount++;
    const int iUnused = GetUnusedSlotForDecal(group);
    return iUnused >= 0 ? iUnused : GetBestSlotForDecal(group);
}

int GRDecalsMgrBC::GetUnusedSlotForDecal(const Group& group)
{
    for (u32 i = 0; i < group.uiDecalCount; ++i) {
        if (!group.pDecals[i].mpVertex || group.pDecals[i].mfOpacity == 0.0f)
            return static_cast<int>(i);
    }
    return -1;
}

int GRDecalsMgrBC::GetBestSlotForDecal(const Group& group) const
{
    Watcher watchers[GRCameraMgr::kSlotCount];
    const std::span<const Watcher> seen(watchers, CollectWatchers(watchers));

    // The farthest mark that no camera sees, or else the one that has served least.
    int iFarthest = -1, iLeastUsed = -1;
    float fFarthest = -1.0f;
    for (u32 i = 0; i < group.uiDecalCount; ++i) {
        const GRDecal& decal = group.pDecals[i];
        if (iLeastUsed < 0 || decal.muiUsageCount < group.pDecals[iLeastUsed].muiUsageCount)
            iLeastUsed = static_cast<int>(i);
        if (std::ranges::any_of(seen, [&](const Watcher& w) { return w.Sees(decal.mSphere); }))
            continue;
        // The nearest camera decides: squared distances of 100 and 400 count as 100. With no
        // cameras every mark ties at kfFloatMax, and the strict comparison below keeps slot 0.
        float fNearest = kfFloatMax;
        for (const Watcher& watcher : seen) {
            const BUVector3 vApart = decal.mSphere.mOrigin - watcher.vPosition;
            fNearest = BUMin(fNearest, Dot(vApart, vApart));
        }
        if (fNearest > fFarthest) {
            fFarthest = fNearest;
            iFarthest = static_cast<int>(i);
        }
    }
    return iFarthest >= 0 ? iFarthest : iLeastUsed;
}

u32 GRDecalsMgr::CreateInstance(u32 uiGroupId, const BUVector3& vFrom, const BUVector3& vTo,
                                float fRadius)
{
    // The axis along which the projection runs least, made square to it.
    const BUVector3 d = vTo - vFrom;
    const BUVector3 a = Abs(d);
    u32 k = 0;
    // For d = (0, -10, 0), x and z tie at 0 and z wins, so the up vector is (0, 0, 1).
    if (a.x < a.y)
        k = a.z <= a.x ? 2 : 0;
    else
        k = a.z <= a.y ? 2 : 1;
    BUVector3 vAxis = kvZero;
    vAxis[k] = 1.0f;
    const float fLengthSq = Dot(d, d);
    // Removes the part of the axis that lies along d. For d = (1, 2, 2) the axis is x, and (1, 0,
    // 0) - d / 9 = (8/9, -2/9, -2/9), whose dot product with d is 0.
    const BUVector3 vUp =
        NormalizedOr(vAxis - d * (fLengthSq > 0.0f ? d[k] / fLengthSq : 0.0f), vAxis);
    return CreateInstanceWithUp(uiGroupId, vFrom, vTo, vUp, fRadius);
}

u32 GRDecalsMgr::CreateInstanceWithUp(u32 uiGroupId, const BUVector3& vFrom, const BUVector3& vTo,
                                      const BUVector3& vUp, float fRadius)
{
    // The finite tests are needed besides the length test, since a comparison with a value that is
    // not a number is false and would let it through.
    if (AllLessEqual(Abs(vTo - vFrom), BUVector3(kfMinMove)) || !IsFinite(vFrom) || !IsFinite(vTo))
        return kDecalInvalid;
    Group* pGroup = FindGroup(uiGroupId);
    if (!pGroup)
        return kDecalInvalid;

    u32 uiVertexCount = 0;
    GRVertex* pVertices = nullptr;
    if (!gpGraphicsMgrPtr->ProjectInOctrees(vFrom, vTo, vUp, fRadius, uiVertexCount, pVertices,
                                            kMaxTriangles, kMaterialFlag_TakesDecals, false))
        return kDecalInvalid;

    // Chosen only after the projection has succeeded, so a mark that hits nothing neither uses up
    // a slot nor replaces an older mark.
    const int iSlot = GetSlotForDecal(*pGroup);
    if (iSlot < 0) {
        // No decal has taken the vertices over yet, so they are freed here.
        delete[] pVertices;
        return kDecalInvalid;
    }
    GRDecal& decal = pGroup->pDecals[iSlot];
    decal.Use({vTo, fRadius}, uiVertexCount, pVertices);
    // Read after Use has raised the count. The third use of slot 5 gives 0x00030005.
    return u32{decal.muiUsageCount} << kSlotBits | static_cast<u32>(iSlot);
}
