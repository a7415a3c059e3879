// The body of an object in a package. See docs/formats/bodies.md.

#include "Engine/Physic/Bodies/PSRigidBodyGO.h"

#include "Engine/Loading/LDChunk.h"
#include "Engine/Physic/CMColPrimDef.h"
#include "Engine/Resources/RZCRCTableDecode.h"

namespace {

bool Decode(BUByteReader&& in, CMChunkGOPhysic& out)
{
    out.uiFlags = PSPhysicFlags_e(in.U32());
    // Braces evaluate their elements from left to right, so the two distances are read in stored
    // order.
    out.updateFrequencyParams = {in.F32(), in.F32()};
    out.autoDeactivateParams = {in.F32()};
    return in.Ok();
}

float ToPauseDistance(float fStored)
{
    // Zero or less means no limit: 50 stays 50, while 0 becomes the largest float, which no
    // distance exceeds.
    return fStored > 0.0f ? fStored : kfFloatMax;
}

} // namespace

bool PSRigidBodyGO::Load(LDChunk& chunk, BUStream& stream, float& fDistanceToDeactivate)
{
    CMChunkGOPhysic record;
    if (!Decode(chunk.ReadPayload(stream, CMChunkGOPhysic::kStoredSize), record))
        return BUFail("a body's record is cut short");

    // Added to the flags that the body already has, not put in their place.
    muiFlags |= record.uiFlags;
    mfUpdateFrequencyVisibleDistance =
        ToPauseDistance(record.updateFrequencyParams.fVisibleDistanceToPause);
    mfUpdateFrequencyHiddenDistance =
        ToPauseDistance(record.updateFrequencyParams.fHiddenDistanceToPause);
    // Passed on as stored, without the conversion that the two pause distances get.
    fDistanceToDeactivate = record.autoDeactivateParams.fDistanceToDeactivate;

    // Moves past the record, so that ReadSub looks for the collision chunk behind it.
    chunk.muiWantedPos += CMChunkGOPhysic::kStoredSize;
    LDChunk collision;
    if (chunk.ReadSub(collision, stream))
        return LoadCollision(collision.ReadPayload(stream));
    // A body without a collision chunk is valid and keeps no primitives; only a stream error makes
    // this a failure.
    return !stream.Fail();
}

bool PSRigidBodyGO::LoadCollision(BUByteReader&& in)
{
    const u32 uiNbPrims = in.U32();
    in.Skip(sizeof(u32));

    BUCRCTable<> names;
    // The count is checked for a short read before it is used to size the name table.
    if (!in.Ok() || !RZReadCRCTable(in, names, uiNbPrims, uiNbPrims))
        return BUFail("the names of a body's collision primitives are malformed");
    return mColModel.InitCollisionVolumes(uiNbPrims, in, names.Span());
}

void PSRigidBodyGO::FinalizeLoad()
{
    // Stands until the primitives are first posed.
    constexpr float kfInitialRadius = 3.0f;

    if (mColModel.muiNbPrims != 0)
        InitMassFromPrimitives();
    // Has to precede the sphere below, which is centred on mGOTransform.
    ResetFromOwner();
    if (mColModel.muiNbPrims != 0)
        mColModel.mWorldBSphere = {mGOTransform.Trans(), kfInitialRadius};
}
