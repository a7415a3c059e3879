#pragma once

#include "API/APIEmitterTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUShapes.h"
#include "Engine/GEUpdateFrequencyData.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GOEmitter;
class GOEmitterField;
class RZParticleType;

/// The bits of GOEmitterBC::muiEmitterFlags.
enum GOEmitterFlags_e : u32 {
    kEmitterFlag_NotRendered = kEmitterFlag_Hidden,
    kEmitterFlag_Heat = kEmitterFlag_HeatHaze,
};

/// One particle, in world space. Times are in seconds.
struct GOParticle {
    BUVector3 vPos;
    BUVector3 vVelocity;
    float fAge;
    float fLife;
    float fScale; ///< Of the type's sizes.
    float fSpin;  ///< Radians turned by its angular velocity, on top of its angle curve.
    float fAngularVelocity;
};

/// What an emission type's emission needs of its matrix, worked out once a call.
struct GOEmitterPrecalEmitData {
    BUVector3 vAxis;    ///< The middle of the cone, of length 1.
    BUVector3 vAcross;  ///< Where the heading is 0.
    BUVector3 vAcross2; ///< A quarter turn further.
};

/// One emission type: a particle type, how it is emitted and its live particles.
struct GOEmitterData {
    BU_POOLED(GOEmitterData, 16, 64, 32, kMemoryHeap_Main);

    GOEmitterData() = default;
    GOEmitterData(const GOEmitterData& source);
    GOEmitterData& operator=(const GOEmitterData&) = delete;
    ~GOEmitterData();

    /// Keeps the particles that fit.
    void SetCapacity(u32 uiMaxParticles);

    u32 uiCRC = 0xFFFFFFFF;
    RZParticleType* pType = nullptr; ///< Holds a usage; null for none.
    EmissionParams params;           ///< Its own timing is that of the record too.
    EmissionParamsV2 kept;           ///< The fields that only the newer record has.
    BUAABB aABB = {kvZero, kvZero};  ///< Of its particles' centres.
    u32 uiNbParts = 0;
    float fOpacity = 1.0f;

    float fTime = 0.0f;   ///< Since emission last started.
    float fToEmit = 0.0f; ///< Fraction of a particle carried to the next update.
    bool bBurstDone = false;
    BUHeapArray<GOParticle> particles; ///< The first uiNbParts are alive.
};

/// The portable part of a particle emitter: emission, simulation, force fields and instancing.
/// Main thread only; the logic's calls hold the object's lock.
class GOEmitterBC : public GOGameObj, public GRClippableObjBox {
public:
    static constexpr GameObjectTypes_e kType = kGameObjectType_Emitter;
    static constexpr u32 kMaxEmissionTypes = 8;
    static constexpr u32 kMaxFields = 32;
    static constexpr u32 kMaxParticles = 65536; ///< Of one emission type.

    GOEmitterBC() : GOGameObj(kType) {}
    ~GOEmitterBC() override;

    // Emission types, by index below muiNbTypes.

    [[nodiscard]] GOEmitterData* GetEmission(u32 uiEmission) const
    {
        return uiEmission < muiNbTypes ? mppEmissionData[uiEmission] : nullptr;
    }
    [[nodiscard]] u32 GetParticleCount() const;

    void GetEmissionParams(u32 uiEmission, EmissionParams* pParams) const;
    void GetEmissionParams(u32 uiEmission, EmissionParamsV2* pParams) const;
    void SetEmissionParams(u32 uiEmission, const EmissionParams* pParams);
    void SetEmissionParams(u32 uiEmission, const EmissionParamsV2* pParams);

    /// Starts that emission type again: its timing, burst and the emitter's clip distance.
    void Reset(u32 uiEmission);
    void KillParticles();

    // Simulation.

    /// Moves, ages and emits. Forces act by the step's start, as if constant through it.
    void UpdateParticles(float fDeltaT, bool bForced);

    void CalculateWorldEmissionMatrix(BUMatrix& out, u32 uiEmission) const;
    void PrecalcEmissionData(GOEmitterPrecalEmitData& out, const BUMatrix& emission,
                             u32 uiEmission) const;
    /// The particles due in that step, or with a position given and no step, the burst (one at
    /// least) there, or spread along the segment to the second position.
    void Emit(float fDeltaT, const BUMatrix& emission, const GOEmitterPrecalEmitData& precalc,
              u32 uiEmission, const BUVector3* pPosition, const BUVector3* pPosition2, bool bBurst);

    // Force fields.

    [[nodiscard]] EmitterField_FieldType_e GetFieldType(u32 uiField) const;
    bool GetFieldParams(u32 uiField, APIEmitterField_Base* pRecord) const;
    /// False for a kind that is not one, or that differs from the kind of the field in the slot.
    bool SetFieldParams(u32 uiField, const APIEmitterField_Base* pRecord);

    // Flags and instancing.

    void SetEmitterFlags(u32 uiFlags);
    [[nodiscard]] bool IsInstance() const { return muiEmitterFlags & kEmitterFlag_Instance; }
    /// Refused for a source that is an instance, or an emitter that has instances or may not
    /// become one.
    bool InstanciateFrom(GOEmitter* pSource);
    void Uninstanciate();

    [[nodiscard]] bool IsCollidingWith(const EmitterCollideParams* pParams) const;

    // As the cameras see it.

    void UpdateBoundingVolume() override { ComputeBoundingVolume(); }
    void ComputeBoundingVolume();
    [[nodiscard]] BUBox GetAndUpdateBoundingVolume() { return GetBoundingVolume(); }
    void SetRenderCamMask(u32 uiMask) override { GRClippableObjBox::SetRenderCamMask(uiMask); }
    [[nodiscard]] ViewState GetViewState() const override;
    [[nodiscard]] bool CanRender(u32 uiForbiddenFlags) const
    {
        return GOGameObj::CanRender(uiForbiddenFlags) && !(muiEmitterFlags & kEmitterFlag_Hidden);
    }

    /// Opacity of an emission type at that distance from the camera, by its near and far fades.
    [[nodiscard]] static float DistanceOpacity(const EmissionParams& params, float fDistance);

    u32 muiEmitterFlags = 0;
    float mfClipDistance = 0.0f; ///< The farthest of its emission types'; 0 is none.
    u32 muiLightMask = 0xFFFFFFFF;
    u32 muiNbTypes = 0;
    GOEmitterData* mppEmissionData[kMaxEmissionTypes] = {};
    GEUpdateFrequencyData mEmitterUpdateFrequencyData;
    u32 muiActiveFields = 0;
    u32 muiInstanceCount = 0;

protected:
    GOEmitterBC(const GOEmitterBC& source);

    void Unregister(u32 uiFlags) override;

    /// Where particles of an instance are drawn, from where its source has them.
    [[nodiscard]] BUMatrix GetInstanceOffset() const;
    void UpdateClipDistance();

    GOEmitterField* mpFields[kMaxFields] = {};
    GOEmitterBC* mpInstanceSource = nullptr;
    GOEmitterBC* mpFirstInstance = nullptr; ///< Of its own instances, linked through the next.
    GOEmitterBC* mpNextInstance = nullptr;
    GOEmitterData* mpOwnData[kMaxEmissionTypes] = {}; ///< Put aside while it is an instance.
    u32 muiOwnNbTypes = 0;
    u32 muiRandom = 1; ///< Its own sequence, so that a run repeats whatever else draws numbers.

private:
    /// The particles' box, or a point where there are none.
    void Simulate(GOEmitterData& data, u32 uiEmission, float fDeltaT, const BUVector3& vEmpty);
    void Spawn(GOEmitterData& data, const BUMatrix& emission,
               const GOEmitterPrecalEmitData& precalc, const BUVector3& vAt);
    [[nodiscard]] float Random(float fMin, float fMax);
    void ReleaseInstances();
};
