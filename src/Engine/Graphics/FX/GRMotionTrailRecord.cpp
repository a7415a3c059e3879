#include "Engine/Graphics/FX/GRMotionTrailRecord.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

constexpr u32 kNoName = 0xFFFFFFFF;

/// A bone the hierarchy does not have, or an object without one, samples the first bone.
BoneID ResolveBone(const GO3dObjBC& obj, u32 uiCRC)
{
    // The tools wrote the CRC 0 in this way.
    const BoneID uiBone = obj.FindBoneIndexFromCRC(uiCRC == kNoName ? 0 : uiCRC);
    return uiBone == kBoneIDNone ? 0 : uiBone;
}

} // namespace

bool GRMotionTrailRecord::Decode(BUByteReader& in, u16 uiVersion, const GO3dObjBC& obj,
                                 GRMotionTrailLoadInfo& out)
{
    out = {};
    out.uiFlags = GRMotionTrailLoadFlags_e(in.U32());
    in.Bytes(kNameSize);
    out.uiCRC = uiVersion >= kFirstVersionWithCRC ? in.U32() : kNoName;
    const u32 uiRezCRC = in.U32();
    const u32 uiBoneCount = in.U32();
    u32 uiBoneCRCs[GRMotionTrailLoadInfo::kMaxBones];
    in.Array(uiBoneCRCs);
    for (BUVector3& vOffset : out.BoneOffset)
        vOffset = ReadVector3(in);
    out.fWidth = in.F32();
    if (!in.Ok() || uiBoneCount > GRMotionTrailLoadInfo::kMaxBones)
        return false;

    // Only what the object samples itself: a copy or a position of the logic is made at run time.
    out.uiFlags &= ~(kMTLoadFlag_Copy | kMTLoadFlag_GLNewPosition);
    out.uiBoneCount = uiBoneCount;
    for (u32 b = 0; b < out.uiBoneCount; ++b)
        out.uiBonesId[b] = ResolveBone(obj, uiBoneCRCs[b]);
    if (uiRezCRC != 0 && uiRezCRC != kNoName && gpResourceMgrPtr)
        out.uiRefMotionTrailRezID =
            gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_MotionTrail, uiRezCRC);
    return true;
}
