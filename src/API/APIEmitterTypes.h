#pragma once

// What the logic exchanges with the engine about particle emitters.

#include "API/APIFlags.h"
#include "API/APIGameObjRecords.h"
#include "API/APIModelRecords.h"
#include "API/APIUpdateFrequency.h"
#include "BaseUtils/Math/BXMatrix.h"

/// The flags of an emission type. The engine gives no bit a meaning: it keeps the word the logic
/// sets and hands back the same bits, unchanged.
enum EmissionFlags_e : u32 {
    kEmissionFlag_None = 0,
};
API_FLAG_OPERATORS(EmissionFlags_e)

/// How one emission type of an emitter spawns its particles. Angles are in radians, distances in
/// metres, times in seconds; the emission frame's y axis is the middle of the cone.
struct EmissionParams {
    u32 uiStructId = kEmitterStructId_EmissionParams;
    u32 uiSizeof = sizeof(EmissionParams);
    EmissionFlags_e uiFlags = kEmissionFlag_None;
    u32 uiMaxParticles = 0;
    float fFrequency = 0.0f;  ///< Particles a second.
    float fConeInside = 0.0f; ///< A particle leaves between these two angles from the axis,
    float fConeOutside = 0.0f;
    float fHeadingMin = 0.0f; ///< and between these two around it, from the frame's x axis.
    float fHeadingMax = 0.0f;
    float fImpulseMin = 0.0f; ///< Speeds.
    float fImpulseMax = 0.0f;
    BUVector3 volume = {}; ///< Half extents of the box in which particles are born.
    float fClipDistance =
        0.0f; ///< Not drawn beyond, fading out from the fade distance; 0 is never.
    float fFadeDistance = 0.0f;
    float fScale = 1.0f; ///< Of the particles' size.
    float fEmitStart = 0.0f;
    float fEmitDuration = 0.0f; ///< 0 is for ever.
    BUVector3 offset = {};
    float fNearClipDistance = 0.0f; ///< Not drawn nearer, fading in up to the near fade distance.
    float fNearFadeDistance = 0.0f;
    BXMatrix3 emissionTransform = ToBXMatrix(BUMatrix3::Identity());
    u32 uiBurst = 0; ///< Particles that leave at once when emission starts.
};
static_assert(sizeof(EmissionParams) == 136);
static_assert(offsetof(EmissionParams, uiFlags) == 8 && offsetof(EmissionParams, fFrequency) == 16);

/// EmissionParams without its timing, and with what the engine keeps for the logic alone.
struct EmissionParamsV2 {
    u32 uiStructId = kEmitterStructId_EmissionParams;
    u32 uiSizeof = sizeof(EmissionParamsV2);
    EmissionFlags_e uiFlags = kEmissionFlag_None;
    u32 uiMaxParticles = 0;
    float fFrequency = 0.0f;
    float fConeInside = 0.0f;
    float fConeOutside = 0.0f;
    float fHeadingMin = 0.0f;
    float fHeadingMax = 0.0f;
    float fImpulseMin = 0.0f;
    float fImpulseMax = 0.0f;
    BUVector3 volume = {};
    float fClipDistance = 0.0f;
    float fFadeDistance = 0.0f;
    float fScale = 1.0f;
    BUVector3 offset = {};
    float fNearClipDistance = 0.0f;
    float fNearFadeDistance = 0.0f;
    BXMatrix3 emissionTransform = ToBXMatrix(BUMatrix3::Identity());
    u32 uiBurst = 0;
    float fMinimumSpawnUnits = 0.0f;
    float fMaximumSpawnUnits = 0.0f;
    float fDistanceCutoff = 0.0f;
    float pfMovementAxis[3] = {};
};
static_assert(sizeof(EmissionParamsV2) == 152);
static_assert(offsetof(EmissionParamsV2, uiFlags) == 8 &&
              offsetof(EmissionParamsV2, fFrequency) == 16);

/// The flags of a particle type's collision settings. Particles do not collide on this console,
/// so the engine gives no bit a meaning.
enum ParticleCollisionFlags_e : u32 {
    kParticleCollisionFlag_None = 0,
};
API_FLAG_OPERATORS(ParticleCollisionFlags_e)

enum EmitterCollideFlags_e : u32 {
    kEmitterCollideFlag_None = 0,
    kEmitterCollideFlag_AlphaTest = 0x2, ///< Particles fainter than the threshold do not count.
};
API_FLAG_OPERATORS(EmitterCollideFlags_e)

/// A sphere to test against an emitter's particles.
struct EmitterCollideParams {
    u32 uiStructId = kEmitterStructId_EmitterCollideParams;
    u32 uiSizeof = sizeof(EmitterCollideParams);
    EmitterCollideFlags_e uiFlags = kEmitterCollideFlag_None;
    float fAlphaTreshold = 0.0f;
    float fRadius = 0.0f;
    BUVector3 vecOrigin = {};
};
static_assert(sizeof(EmitterCollideParams) == 32);

enum EmitterField_FieldType_e : u32 {
    kEmitterField_FieldType_Base = 0, ///< Pushes nothing.
    kEmitterField_FieldType_Gravity = 1,
    kEmitterField_FieldType_Fan = 2,
    kEmitterField_FieldType_Drag = 3,
    kEmitterField_FieldType_Radial = 4,
    kEmitterField_FieldType_Vortex = 5,
    kEmitterField_FieldType_Invalid = 0xFFFFFFFF,
};

/// Where a field's position and directions are given.
enum EmitterField_SpaceType_e : u32 {
    kEmitterField_SpaceType_Local = 0, ///< In the emitter's frame.
    kEmitterField_SpaceType_World = 1,
    kEmitterField_SpaceType_LocalPos_WorldOri = 2,
};

/// Which of its volumes a field is limited to; without either it acts everywhere.
enum EmitterField_BoundingVolume_e : u16 {
    kEmitterField_BoundingVolume_None = 0,
    kEmitterField_BoundingVolume_Box = 0x1,
    kEmitterField_BoundingVolume_Sphere = 0x2,
};
API_FLAG_OPERATORS(EmitterField_BoundingVolume_e)

/// The flags of a force field. The engine gives no bit a meaning: it keeps the word the logic sets
/// and hands back the same bits, unchanged.
enum EmitterFieldFlags_e : u16 {
    kEmitterFieldFlag_None = 0,
};
API_FLAG_OPERATORS(EmitterFieldFlags_e)

/// What every force field has. Its volumes are in the field's space.
struct APIEmitterField_Base {
    EmitterField_FieldType_e uiType = kEmitterField_FieldType_Base;
    EmitterField_SpaceType_e spaceType = kEmitterField_SpaceType_World;
    BUVector3 position = {};
    BUVector3 direction = {0.0f, -1.0f, 0.0f};
    BUVector3 up = {0.0f, 0.0f, 1.0f};
    EmitterFieldFlags_e uiFlags = kEmitterFieldFlag_None;
    EmitterField_BoundingVolume_e uiBoundingVolumeMask = kEmitterField_BoundingVolume_None;
    BUVector3 effectBoxPosition = {};
    BUVector3 effectBoxDimentions = {}; ///< Half extents.
    BUVector3 effectSpherePosition = {};
    float fEffectSphereRadius = 0.0f;
    u32 uiParticleAffectMask = 0xFFFFFFFF; ///< One bit for each emission type.
};
static_assert(sizeof(APIEmitterField_Base) == 92);
static_assert(offsetof(APIEmitterField_Base, uiFlags) == 44);
static_assert(offsetof(APIEmitterField_Base, effectBoxPosition) == 48);

/// Accelerates along its direction, in metres a second squared.
struct APIEmitterField_Gravity : APIEmitterField_Base {
    APIEmitterField_Gravity() { uiType = kEmitterField_FieldType_Gravity; }
    float fMagnitude = 9.81f;
};

/// Blows along its direction from its position, weakening to nothing at its reach (0 is none).
struct APIEmitterField_Fan : APIEmitterField_Base {
    APIEmitterField_Fan() { uiType = kEmitterField_FieldType_Fan; }
    float fMagnitude = 1.0f;
    float fMaxDistance = 0.0f;
};

/// Slows particles: this much of their speed is lost each second.
struct APIEmitterField_Drag : APIEmitterField_Base {
    APIEmitterField_Drag() { uiType = kEmitterField_FieldType_Drag; }
    float fMagnitude = 1.0f;
};

/// Pushes away from its position, or pulls towards it when negative, weakening to its reach.
struct APIEmitterField_Radial : APIEmitterField_Base {
    APIEmitterField_Radial() { uiType = kEmitterField_FieldType_Radial; }
    float fMagnitude = 1.0f;
    float fMaxDistance = 0.0f;
};

/// Turns particles round the line through its position along its direction, anticlockwise seen
/// from its tip, weakening to its reach.
struct APIEmitterField_Vortex : APIEmitterField_Base {
    APIEmitterField_Vortex() { uiType = kEmitterField_FieldType_Vortex; }
    float fMagnitude = 1.0f;
    float fMaxDistance = 0.0f;
};

/// The bits of an emitter's flags that the logic may use.
enum EmitterFlags_e : u32 {
    kEmitterFlag_None = 0,
    kEmitterFlag_Hidden = 0x4,       ///< Not drawn.
    kEmitterFlag_Instance = 0x10,    ///< Shows the particles of another emitter.
    kEmitterFlag_NoInstances = 0x20, ///< May not be made an instance.
    kEmitterFlag_HeatHaze = 0x400,
    kEmitterFlag_NoDepthTest = 0x2000,
};
API_FLAG_OPERATORS(EmitterFlags_e)
