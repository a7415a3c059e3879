#pragma once

#include "API/APIEmitterTypes.h"
#include "DiscWriter/DWGameObj.h"

/// One emission type of an emitter: a particle type, by name, and how it leaves.
struct DWEmission {
    std::string name;
    std::string particleType;
    EmissionParams params = {.uiMaxParticles = 256, .fFrequency = 10.0f};
};

/// A force field in one of the emitter's 32 slots.
struct DWEmitterField {
    u32 uiSlot = 0;
    EmitterField_FieldType_e eKind = kEmitterField_FieldType_Gravity;
    EmitterField_SpaceType_e eSpace = kEmitterField_SpaceType_World;
    BUVector3 vPosition = kvZero;
    BUVector3 vDirection = -kvAxisY;
    BUVector3 vUp = kvAxisZ;
    EmitterFieldFlags_e uiFlags = kEmitterFieldFlag_None;
    EmitterField_BoundingVolume_e uiVolumes = kEmitterField_BoundingVolume_None;
    BUVector3 vBoxPosition = kvZero;
    BUVector3 vBoxHalfDims = kvZero;
    BUVector3 vSpherePosition = kvZero;
    float fSphereRadius = 0.0f;
    u32 uiAffectMask = 0xFFFFFFFF; ///< By emission type.
    float fMagnitude = 9.81f;
    float fMaxDistance = 0.0f; ///< Of fans, radial fields and vortices; 0 is none.

    [[nodiscard]] DWChunk Chunk() const;
};

/// The record of a particle emitter. Its particle types must be loaded already.
///
///     package.Add(DWEmitter{.emissions = {{"Spray", "Droplet"}}, .fields = {{}}}
///                     .Resource(DWGameObj{.name = "Fountain", .local = place}));
struct DWEmitter {
    static constexpr GameObjectTypes_e kType = kGameObjectType_Emitter;

    EmitterFlags_e uiFlags = kEmitterFlag_None;
    u32 uiRenderCamMask = 0xF;
    u32 uiLightMask = 0xFFFFFFFF;
    u32 uiActiveFields = 0xFFFFFFFF; ///< By slot.
    std::vector<DWEmission> emissions;
    std::vector<DWEmitterField> fields = {};

    /// Without the fields.
    [[nodiscard]] DWChunk Chunk() const;
    /// The object with this record and the fields.
    [[nodiscard]] DWResource Resource(const DWGameObj& object) const;
};
