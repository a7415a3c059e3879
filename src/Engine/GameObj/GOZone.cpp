/*
 * Holds a prism in an object's local space and answers, for points in world space, whether they
 * are inside and where the nearest point lies. Loading reads the floor polygon and the height,
 * then derives the bounding sphere from them. The containment and nearest-point queries move the
 * point into local space, test it there and bring any result back. Cube map zones reach the
 * graphics manager within Register, while reverb zones wait for ProcessPendingRegister; Unregister
 * takes back both.
 */
#include "Engine/GameObj/GOZone.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "BaseUtils/Math/BUZone.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

#include <cmath>

// mbReverbRegistered is left out, so a copy starts as not registered whatever the state of its
// source.
GOZone::GOZone(const GOZone& source)
    : GOGameObj(source), muiZoneFlags(source.muiZoneFlags), mfHeight(source.mfHeight),
      mLocalBSphere(source.mLocalBSphere), mZoneReverb2(source.mZoneReverb2)
{
    mpvLocalBottomPts.Assign(source.mpvLocalBottomPts);
}

bool GOZone::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GO_Zone)
        return GOGameObj::LoadSubChunk(chunk, stream);

    LDPayload in = chunk.ReadPayload(stream);
    muiZoneFlags = in.U32();
    mfHeight = in.F32();
    // Braces evaluate their reads from left to right, which keeps them in stream order.
    mZoneReverb2 = {in.U32(), in.U32(), in.F32(), in.F32(), in.F32()};
    const u32 uiPointCount = in.U32();
    // Memory is allocated only for three points or more and a height that is not negative; a NaN
    // height fails the comparison too.
    if (in.Require(uiPointCount >= 3 && mfHeight >= 0.0f) &&
        in.Expect(uiPointCount, sizeof(BUVector2)))
        mpvLocalBottomPts.Allocate(uiPointCount);
    for (BUVector3& vPoint : mpvLocalBottomPts) {
        vPoint = {in.F32(), 0.0f, in.F32()};
        in.Require(IsFinite(vPoint));
    }
    if (!in.Ok())
        return BUFail("a zone's record is malformed");

    ComputeBSphere();
    float& fMaxDistance = gpAudioOcclusionMgrPtr->mfReverbCollisionMaxDistance;
    fMaxDistance = BUMax(fMaxDistance, mLocalBSphere.mfRadius);
    return true;
}

void GOZone::ComputeBSphere()
{
    // The polygon's flat sphere is raised to half the height and widened to reach floor and
    // ceiling: radius 3 with height 8 gives a centre at y 4 and radius 5.
    mLocalBSphere.FromPoints(mpvLocalBottomPts.data(), mpvLocalBottomPts.GetCount());
    mLocalBSphere.mOrigin.y = mfHeight * 0.5f;
    mLocalBSphere.mfRadius = std::hypot(mLocalBSphere.mfRadius, mfHeight * 0.5f);
}

void GOZone::Register(u32 uiFlags)
{
    if (muiZoneFlags & kZoneFlag_CubeMap)
        gpGraphicsMgrPtr->RegisterCubeMapZones(this);
    GOGameObj::Register(uiFlags);
}

void GOZone::ProcessPendingRegister()
{
    // The exchange comes last, so the flag is set only when the zone is handed over, and later
    // calls do nothing.
    if (IsGORegistered() && mZoneReverb2.uiReverbCRC != kNoCRC &&
        !std::exchange(mbReverbRegistered, true))
        gpAudio2MgrPtr->RegisterReverbZone(this);
}

void GOZone::Unregister(u32 uiFlags)
{
    gpGraphicsMgrPtr->UnregisterCubeMapZones(this);
    if (std::exchange(mbReverbRegistered, false))
        gpAudio2MgrPtr->UnregisterReverbZone(this);
    GOGameObj::Unregister(uiFlags);
}

BUVector3 GOZone::ToLocal(const BUVector3& vPoint) const
{
    return GetWorldMat().InvertedAffine().TransformPoint(vPoint);
}

bool GOZone::ContainsLocal(const BUVector3& vLocal) const
{
    return BUZone::IsPointInZone(vLocal, mfHeight, mpvLocalBottomPts.data(),
                                 mpvLocalBottomPts.GetCount());
}

bool GOZone::IsPointInZone(const BUVector3& vPoint) const
{
    return ContainsLocal(ToLocal(vPoint));
}

float GOZone::GetDistanceToBoundingSphere(const BUVector3& vPoint) const
{
    const BUVector3 vScale = GetWorldMat().GetScale();
    // The largest axis scale keeps an unevenly stretched zone inside its sphere: radius 5 at scale
    // (1, 2, 1) counts as 10.
    const float fRadius = mLocalBSphere.mfRadius * BUMax(vScale.x, BUMax(vScale.y, vScale.z));
    return BUMax(Distance(vPoint, GetWorldMat().TransformPoint(mLocalBSphere.mOrigin)) - fRadius,
                 0.0f);
}

bool GOZone::GetNearestPoint(const BUVector3& vPoint, BUVector3& vNearest) const
{
    const BUVector3 vLocal = ToLocal(vPoint);
    if (ContainsLocal(vLocal)) {
        vNearest = vPoint;
        return true;
    }

    // Above the ceiling or under the floor, those are nearer than any wall.
    const BUVector3 vLevel(vLocal.x, BUClampF(vLocal.y, 0.0f, mfHeight), vLocal.z);
    // With a height of 4, a local y of 7 has become 4 here; if that point is still outside, the
    // zone lies off to the side and a wall is nearest.
    if (ContainsLocal(vLevel))
        vNearest = GetWorldMat().TransformPoint(vLevel);
    else
        GetNearestPointOnEdge(vPoint, vNearest);
    return false;
}

void GOZone::GetNearestPointOnEdge(const BUVector3& vPoint, BUVector3& vNearest) const
{
    BUVector3 vOnWall;
    BUZone::GetNearestPointOnEdge(ToLocal(vPoint), vOnWall, mpvLocalBottomPts.data(),
                                  mpvLocalBottomPts.GetCount(), mfHeight);
    vNearest = GetWorldMat().TransformPoint(vOnWall);
}
