/*
 * Turns force field records into accelerations on particles. SetParams and GetParams convert
 * between the caller's variable-length records and one common form. For a step, Place first puts
 * the field in the world. AddUniform then takes the fields that act alike everywhere, and
 * Acceleration answers for the others at each particle. A field must go through one of these two
 * and not both, or it would count twice.
 */
#include "Engine/GameObj/GOEmitterField.h"

#include <cstring>

namespace {

/// The part of each kind's record after the base, as this field keeps it.
struct KindPart {
    // These are copied as raw bytes, so their order and types must match what follows the base in
    // the records.
    float fMagnitude;
    float fMaxDistance;
};

// Indexed by kind, so the order must follow the enum's values, and a new kind needs its entry
// here.
constexpr u32 kRecordSizes[] = {
    sizeof(APIEmitterField_Base), sizeof(APIEmitterField_Gravity), sizeof(APIEmitterField_Fan),
    sizeof(APIEmitterField_Drag), sizeof(APIEmitterField_Radial),  sizeof(APIEmitterField_Vortex),
};

bool HasReach(EmitterField_FieldType_e eKind)
{
    // This decides how many bytes SetParams and GetParams copy, so a kind listed here must have a
    // distance right after its magnitude in its record.
    return eKind == kEmitterField_FieldType_Fan || eKind == kEmitterField_FieldType_Radial ||
           eKind == kEmitterField_FieldType_Vortex;
}

} // namespace

GOEmitterField* GOEmitterField::Create(EmitterField_FieldType_e eKind)
{
    return IsKind(eKind) ? new GOEmitterField(eKind) : nullptr;
}

u32 GOEmitterField::GetRecordSize(EmitterField_FieldType_e eKind)
{
    return IsKind(eKind) ? kRecordSizes[eKind] : 0;
}

void GOEmitterField::SetParams(const APIEmitterField_Base& record)
{
    // The kind is read before the record is copied in and put back afterwards, so a record cannot
    // change what the field is.
    const EmitterField_FieldType_e eKind = GetKind();
    mBase = record;
    mBase.uiType = eKind;
    if (eKind == kEmitterField_FieldType_Base)
        return;
    // Every kind's own part begins with its magnitude, and those with a reach follow with it.
    KindPart part = {};
    std::memcpy(&part, reinterpret_cast<const u8*>(&record) + sizeof(APIEmitterField_Base),
                HasReach(eKind) ? sizeof(KindPart) : sizeof(float));
    mfMagnitude = part.fMagnitude;
    // A negative distance becomes 0, which Falloff takes as no limit.
    mfMaxDistance = HasReach(eKind) ? BUMax(part.fMaxDistance, 0.0f) : 0.0f;
}

void GOEmitterField::GetParams(APIEmitterField_Base& record) const
{
    // The caller's type must be read before the record is overwritten. If it does not match, the
    // caller's buffer may be too short for this kind, so the base alone is written.
    const bool bWholeRecord = record.uiType == GetKind();
    record = mBase;
    if (!bWholeRecord || GetKind() == kEmitterField_FieldType_Base)
        return;
    const KindPart part = {mfMagnitude, mfMaxDistance};
    std::memcpy(reinterpret_cast<u8*>(&record) + sizeof(APIEmitterField_Base), &part,
                HasReach(GetKind()) ? sizeof(KindPart) : sizeof(float));
}

GOEmitterField::Placed GOEmitterField::Place(const BUMatrix& emitterWorld) const
{
    Placed placed;
    switch (mBase.spaceType) {
    case kEmitterField_SpaceType_Local:
        placed.vPosition = emitterWorld.TransformPoint(mBase.position);
        placed.vDirection = emitterWorld.TransformVector(mBase.direction);
        placed.toFieldSpace = emitterWorld.InvertedAffine();
        break;
    case kEmitterField_SpaceType_LocalPos_WorldOri:
        placed.vPosition = emitterWorld.TransformPoint(mBase.position);
        placed.vDirection = mBase.direction;
        // The bounding volumes move with the emitter but do not turn: with the emitter at x = 10,
        // a particle at x = 12 is tested at x = 2.
        placed.toFieldSpace = BUMatrix::Translation(-emitterWorld.Trans());
        break;
    default:
        placed.vPosition = mBase.position;
        placed.vDirection = mBase.direction;
        placed.toFieldSpace = BUMatrix::Identity();
        break;
    }
    // With length 1, the direction leaves the strength to the magnitude alone. One too short to
    // normalise points down.
    placed.vDirection = NormalizedOr(placed.vDirection, -kvAxisY);
    return placed;
}

bool GOEmitterField::IsInside(const Placed& placed, const BUVector3& vPos) const
{
    const BUVector3 vLocal = placed.toFieldSpace.TransformPoint(vPos);
    // With both volumes set, a particle must be inside both. The box dimensions are half extents,
    // measured from its centre.
    if (mBase.uiBoundingVolumeMask & kEmitterField_BoundingVolume_Box) {
        const BUVector3 vOffset = Abs(vLocal - mBase.effectBoxPosition);
        if (!AllLessEqual(vOffset, mBase.effectBoxDimentions))
            return false;
    }
    if (mBase.uiBoundingVolumeMask & kEmitterField_BoundingVolume_Sphere) {
        const float fRadius = mBase.fEffectSphereRadius;
        if (SqrLength(vLocal - mBase.effectSpherePosition) > fRadius * fRadius)
            return false;
    }
    return true;
}

float GOEmitterField::Falloff(float fDistance) const
{
    // Linear: with a maximum of 10, the strength is 0.6 at distance 4 and 0 from 10 on.
    return mfMaxDistance > 0.0f ? BUMax(0.0f, 1.0f - fDistance / mfMaxDistance) : 1.0f;
}

bool GOEmitterField::AddUniform(const Placed& placed, BUVector3& vConstant, float& fDrag) const
{
    // A bounded field depends on where the particle is, so even gravity and drag are then left to
    // Acceleration.
    if (mBase.uiBoundingVolumeMask)
        return false;
    switch (GetKind()) {
    // True means fully dealt with. A base field adds nothing, so this spares the particles from
    // asking it.
    case kEmitterField_FieldType_Base: return true;
    case kEmitterField_FieldType_Gravity: vConstant += placed.vDirection * mfMagnitude; return true;
    case kEmitterField_FieldType_Drag: fDrag += mfMagnitude; return true;
    default: return false;
    }
}

BUVector3 GOEmitterField::Acceleration(const Placed& placed, const BUVector3& vPos,
                                       const BUVector3& vVelocity) const
{
    if (mBase.uiBoundingVolumeMask && !IsInside(placed, vPos))
        return kvZero;

    const BUVector3& vAxis = placed.vDirection;
    const BUVector3 vFromField = vPos - placed.vPosition;
    switch (GetKind()) {
    case kEmitterField_FieldType_Gravity: return vAxis * mfMagnitude;
    case kEmitterField_FieldType_Fan: {
        // Distance is measured along the axis alone, so the fan has no limit sideways and no
        // effect behind it.
        const float fAlong = Dot(vFromField, vAxis);
        return fAlong < 0.0f ? kvZero : vAxis * (mfMagnitude * Falloff(fAlong));
    }
    case kEmitterField_FieldType_Drag: return vVelocity * -mfMagnitude;
    case kEmitterField_FieldType_Radial: {
        const float fDistance = vFromField.Length();
        // A particle exactly at the centre has no direction to be pushed in, and would divide by
        // zero.
        if (fDistance <= 0.0f)
            return kvZero;
        // Dividing by the distance makes the offset a unit direction. For an offset of (3, 0, 4),
        // a magnitude of 10 and a maximum of 10, the factor is 10 * 0.5 / 5 = 1, an acceleration
        // of 5 outwards. A negative magnitude pulls in.
        return vFromField * (mfMagnitude * Falloff(fDistance) / fDistance);
    }
    case kEmitterField_FieldType_Vortex: {
        // Removing the part along the axis leaves the offset from the axis line, so the swirl is
        // the same at any height. The cross product is as long as vOut, hence the division by
        // fDistance.
        const BUVector3 vOut = vFromField - vAxis * Dot(vFromField, vAxis);
        const float fDistance = vOut.Length();
        if (fDistance <= 0.0f)
            return kvZero;
        return Cross(vAxis, vOut) * (mfMagnitude * Falloff(fDistance) / fDistance);
    }
    default: return kvZero;
    }
}
