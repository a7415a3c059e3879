#pragma once

#include "API/APIEmitterTypes.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUMatrix.h"

/// A force that acts on the particles of some emission types of one emitter. Owned by that
/// emitter; main thread only. Its settings are those of the logic's record of its kind.
class GOEmitterField {
public:
    BU_POOLED(GOEmitterField, 16, 32, 32, kMemoryHeap_Main);

    /// Null for a kind that is not one of EmitterField_FieldType_e.
    [[nodiscard]] static GOEmitterField* Create(EmitterField_FieldType_e eKind);

    [[nodiscard]] EmitterField_FieldType_e GetKind() const { return mBase.uiType; }
    [[nodiscard]] static bool IsKind(u32 uiKind)
    {
        return uiKind <= kEmitterField_FieldType_Vortex;
    }
    /// The bytes of the logic's record of a kind.
    [[nodiscard]] static u32 GetRecordSize(EmitterField_FieldType_e eKind);

    /// The record must be of the field's kind.
    void SetParams(const APIEmitterField_Base& record);
    /// Writes the kind's own part too when the record says it is of that kind.
    void GetParams(APIEmitterField_Base& record) const;

    [[nodiscard]] bool Affects(u32 uiEmission) const
    {
        return mBase.uiParticleAffectMask >> uiEmission & 1;
    }

    /// Where the field is this frame, for an emitter at that place.
    struct Placed {
        BUVector3 vPosition;
        BUVector3 vDirection;  ///< Of length 1.
        BUMatrix toFieldSpace; ///< From the world to the space of its volumes.
    };
    [[nodiscard]] Placed Place(const BUMatrix& emitterWorld) const;

    /// Whether it acts the same everywhere, as a constant plus a share of the velocity; these
    /// two it then adds to.
    [[nodiscard]] bool AddUniform(const Placed& placed, BUVector3& vConstant, float& fDrag) const;

    /// At a point, for a particle of that velocity, in metres a second squared.
    [[nodiscard]] BUVector3 Acceleration(const Placed& placed, const BUVector3& vPos,
                                         const BUVector3& vVelocity) const;

private:
    explicit GOEmitterField(EmitterField_FieldType_e eKind) { mBase.uiType = eKind; }

    [[nodiscard]] bool IsInside(const Placed& placed, const BUVector3& vPos) const;
    /// 1 at the field, nothing at and beyond its reach; 1 everywhere without one.
    [[nodiscard]] float Falloff(float fDistance) const;

    APIEmitterField_Base mBase;
    float mfMagnitude = 0.0f;
    float mfMaxDistance = 0.0f; ///< Of the kinds that have one.
};
