#pragma once

#include "API/APIEmitterTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUShapes.h"

/// Particle emitters and particle types. A setter changes every match, a getter reads the first.
/// An emission index counts from 0 below GetEmissionCount; any other, like a handle that matches
/// nothing, changes nothing and reads as its line says. Every query may be null.
#define APIEmitter_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    /* Sets these emitter flags. */                                                                \
    ENTRY(AddFlags, void(GameObjHandle, GetObjParams*, EmitterFlags_e uiFlagsToAdd))               \
    /* Clears these emitter flags. */                                                              \
    ENTRY(RemoveFlags, void(GameObjHandle, GetObjParams*, EmitterFlags_e uiFlagsToRemove))         \
    /* Its emitter flags; none for no emitter. */                                                  \
    ENTRY(GetFlags, EmitterFlags_e(GameObjHandle, GetObjParams*))                                  \
    /* Sets these flags of a particle type. */                                                     \
    ENTRY(ParticleAddFlags, void(ResourceHandle hType, ParticleTypeFlags_e uiFlagsToAdd))          \
    /* Clears these flags of a particle type. */                                                   \
    ENTRY(ParticleRemoveFlags, void(ResourceHandle hType, ParticleTypeFlags_e uiFlagsToRemove))    \
    /* A particle type's flags; none for a bad handle. */                                          \
    ENTRY(ParticleGetFlags, ParticleTypeFlags_e(ResourceHandle hType))                             \
    /* Runs its particles this many steps of this many seconds each, now; nothing for an instance. \
     */                                                                                            \
    ENTRY(SimulateUpdate, void(GameObjHandle, GetObjParams*, u32 uiNbFrames, float fFrameTime))    \
    /* Removes all its living particles. */                                                        \
    ENTRY(KillParticles, void(GameObjHandle, GetObjParams*))                                       \
    /* Fills the record with a particle type's settings; leaves it for a bad handle. */            \
    ENTRY(GetParticleTypeDesc, void(ResourceHandle hType, ParticleTypeDesc & desc))                \
    /* Replaces a particle type's settings. */                                                     \
    ENTRY(SetParticleTypeDesc, void(ResourceHandle hType, const ParticleTypeDesc& desc))           \
    /* How many emission types it has; 0 for none. */                                              \
    ENTRY(GetEmissionCount, u32(GameObjHandle, GetObjParams*))                                     \
    /* The particle type of one emission; kResourceHandleInvalid if none. */                       \
    ENTRY(GetEmissionParticleType, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiEmission))   \
    /* Fills the older record with one emission's settings; leaves it for none. */                 \
    ENTRY(GetEmissionParams_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, EmissionParams&))                     \
    /* Replaces one emission's settings from the older record. */                                  \
    ENTRY(SetEmissionParams_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, const EmissionParams&))               \
    /* Which cameras draw it: those whose mask shares a bit with this. */                          \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    /* Its camera mask; 0 for none. */                                                             \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    /* Emits one particle of an emission at this world point. */                                   \
    ENTRY(AddParticle, void(GameObjHandle, GetObjParams*, u32 uiEmission, const BUVector3& vPos))  \
    /* Replaces its update frequencies, distances in metres and delays in seconds. */              \
    ENTRY(SetUpdateFrequency, void(GameObjHandle, GetObjParams*, const UpdateFrequencyParams&))    \
    /* Replaces one force field's settings from its type's record; whether any emitter took them.  \
     */                                                                                            \
    ENTRY(SetFieldParams,                                                                          \
          bool(GameObjHandle, GetObjParams*, u32 uiField, const APIEmitterField_Base* pField))     \
    /* Fills its type's record with one force field's settings; false if it could not. */          \
    ENTRY(GetFieldParams,                                                                          \
          bool(GameObjHandle, GetObjParams*, u32 uiField, APIEmitterField_Base * pField))          \
    /* Seconds before its first update when seen and when hidden, and the reset distance in        \
     * metres. */                                                                                  \
    ENTRY(SetUpdateFrequencyInitDelays, void(GameObjHandle, GetObjParams*, float fVisibleDelay,    \
                                             float fHiddenDelay, float fResetDistance))            \
    /* Whether any emitter selected has a particle within the sphere given, radius in metres. */   \
    ENTRY(IsCollidingWith, bool(GameObjHandle, GetObjParams*, const EmitterCollideParams&))        \
    /* Switches one force field on or off; nothing for a bad field. */                             \
    ENTRY(EnableField, void(GameObjHandle, GetObjParams*, u32 uiField, bool bEnable))              \
    /* Whether one force field is on; false for a bad field. */                                    \
    ENTRY(IsFieldEnabled, bool(GameObjHandle, GetObjParams*, u32 uiField))                         \
    /* One force field's type; kEmitterField_FieldType_Invalid if none. */                         \
    ENTRY(GetFieldType, EmitterField_FieldType_e(GameObjHandle, GetObjParams*, u32 uiField))       \
    /* Starts one emission again: its timing, its burst and the clip distance. */                  \
    ENTRY(Reset, void(GameObjHandle, GetObjParams*, u32 uiEmission))                               \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetParticleTypeOpacity, void(ResourceHandle hType, const float fOpacity))                \
    /* One emission's opacity; 0 for a bad emission or none. */                                    \
    ENTRY(GetEmissionOpacity, float(GameObjHandle, GetObjParams*, const u32 uiEmission))           \
    /* One emission's opacity, from 0 (unseen) to 1. */                                            \
    ENTRY(SetEmissionOpacity,                                                                      \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, const float fOpacity))          \
    /* Does nothing on this console: particles do not collide. */                                  \
    ENTRY(ParticleSetCollisionParameters,                                                          \
          void(ResourceHandle hType, u64 uiCollide, u64 uiExclude, float fElasticity,              \
               float fFriction, ParticleCollisionFlags_e uiFlags))                                 \
    /* One emission's box, in the emitter's space and metres; leaves it for none. */               \
    ENTRY(GetEmissionBoundingBox,                                                                  \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, BUBox& box))                    \
    /* Replaces one emission's box, in the emitter's space and metres. */                          \
    ENTRY(SetEmissionBoundingBox,                                                                  \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, const BUBox& box))              \
    /* A particle type's alpha at this fraction of a particle's life, from its keys; 1 for a bad   \
     * handle. */                                                                                  \
    ENTRY(GetParticleTypeOpacity, float(ResourceHandle hType, float fLifePercentage))              \
    /* The emission of that name; 0xFFFFFFFF if none. */                                           \
    ENTRY(GetEmissionIndex, u32(GameObjHandle, GetObjParams*, const u32 uiEmissionCRC))            \
    /* Fills the record with one emission's settings; leaves it for none. */                       \
    ENTRY(GetEmissionParams,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, EmissionParamsV2&))                   \
    /* Replaces one emission's settings. */                                                        \
    ENTRY(SetEmissionParams,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, const EmissionParamsV2&))             \
    /* Makes each emitter selected share the source's emissions. */                                \
    ENTRY(InstanciateFrom,                                                                         \
          void(GameObjHandle, GetObjParams*, GameObjHandle hSource, GetObjParams * pSourceParams)) \
    /* Metres beyond which it is not drawn; the float maximum for none. */                         \
    ENTRY(GetClipDistance, float(GameObjHandle, GetObjParams*))                                    \
    /* How many particles it has alive; 0 for none. */                                             \
    ENTRY(GetGlobalParticleCount, u32(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APIEmitter, 39);
