// The motion trails that a package gives a 3D object.

#include "Engine/GameObj/GO3dObjBC.h"

#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr u32 kMaxMotionTrails = 40; ///< Of one object; further ones are passed over.
constexpr u32 kTrailNameSize = 32;
constexpr u16 kFirstVersionWithCRC = 3;

/// The records name a bone of CRC 0 by this.
constexpr u32 kBoneCRCZero = 0xFFFFFFFF;

ResourceHandle FindTrailResource(u32 uiCRC)
{
    if (uiCRC == 0 || uiCRC == GOGameObj::kNoCRC)
        return kResourceHandleInvalid;
    return gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_MotionTrail, uiCRC);
}

} // namespace

bool GO3dObjBC::LoadMotionTrail(LDChunk& chunk, BUStream& stream)
{
    // An instance takes its source's trails.
    if (muiSourceCRC != kNoCRC || mMotionTrailLoadInfos.GetCount() >= kMaxMotionTrails)
        return true;

    LDPayload in = chunk.ReadPayload(stream);
    GRMotionTrailLoadInfo trail;
    trail.uiFlags = in.U32();
    in.Skip(kTrailNameSize);
    if (in.Version() >= kFirstVersionWithCRC)
        trail.uiCRC = in.U32();
    trail.uiRefMotionTrailRezID = FindTrailResource(in.U32());
    trail.uiBoneCount = in.U32();
    u32 uiBoneCRCs[GRMotionTrailLoadInfo::kMaxPoints];
    in.Array(uiBoneCRCs);
    for (BUVector3& vOffset : trail.BoneOffset)
        vOffset = {in.F32(), in.F32(), in.F32()};
    trail.fWidth = in.F32();
    if (!in.Require(trail.uiBoneCount <= GRMotionTrailLoadInfo::kMaxPoints) || !in.Ok())
        return BUFail("a 3D object's motion trail is malformed");

    // A bone that the hierarchy does not have stands for its root.
    for (u32 i = 0; i < trail.uiBoneCount; ++i) {
        const u32 uiCRC = uiBoneCRCs[i] == kBoneCRCZero ? 0 : uiBoneCRCs[i];
        const BoneID uiBone = FindBoneIndexFromCRC(uiCRC);
        trail.uiBonesId[i] = uiBone == kNoBone ? 0 : uiBone;
    }
    mMotionTrailLoadInfos.Append(trail);
    return true;
}
