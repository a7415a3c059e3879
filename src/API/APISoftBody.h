#pragma once

#include "API/APIPhysicTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APISoftBodyTypes.h"
#include "API/APITable.h"

/// Ropes, cloth and soft meshes. An array holds one record for each particle. A stale handle, an
/// index past the count or a number that is not finite makes an entry do nothing. An array holds
/// SpringSysGetNbParticles records. Every query may be null.
#define APISoftBody_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    /* A soft body of this kind from its kind's record (none for a generic one); the invalid       \
     * handle if it cannot. */                                                                     \
    ENTRY(SpringSysCreate,                                                                         \
          SoftBodyHandle(SBSpringSystemTypes_e, void* pParams, SBCreationFlags_e uiFlags))         \
    /* Ends a soft body. */                                                                        \
    ENTRY(SpringSysDestroy, void(SoftBodyHandle))                                                  \
    /* Replaces its gravity in metres a second squared, damping and stiffness. */                  \
    ENTRY(SpringSysSetParams, void(SoftBodyHandle, const SBSpringSystemParams&))                   \
    /* Fills the record with its settings; leaves it for a stale handle. */                        \
    ENTRY(SpringSysGetParams, void(SoftBodyHandle, SBSpringSystemParams&))                         \
    /* Gives it this many particles, afresh. */                                                    \
    ENTRY(SpringSysSetNbParticles, void(SoftBodyHandle, u32 uiCount))                              \
    /* How many particles it has; 0 for a stale handle. */                                         \
    ENTRY(SpringSysGetNbParticles, u32(SoftBodyHandle))                                            \
    /* Sets every particle's place, last place and velocity from the array; nothing for null. */   \
    ENTRY(SpringSysSetParticlesInfo, void(SoftBodyHandle, SBSpringParticleInfo*))                  \
    /* Strikes one particle, in newton seconds. */                                                 \
    ENTRY(ParticleApplyImpulse, void(SoftBodyHandle, u32 uiParticle, const BUVector3&))            \
    /* One particle's mass in kilograms; one not above 0 makes it immovable. */                    \
    ENTRY(ParticleSetMass, void(SoftBodyHandle, u32 uiParticle, float fMass))                      \
    /* One particle's mass in kilograms; 0 for a bad one. */                                       \
    ENTRY(ParticleGetMass, float(SoftBodyHandle, u32 uiParticle))                                  \
    /* Hangs an object from a particle as the record describes. */                                 \
    ENTRY(ParticleAddChild, void(SoftBodyHandle, const SBParticleChildParams&))                    \
    /* Takes that object off the particle. */                                                      \
    ENTRY(ParticleRemoveChild, void(SoftBodyHandle, const SBParticleChildParams&))                 \
    /* Makes a material of slot 0 of the first drawn object selected soft; the invalid handle if   \
     * it cannot. */                                                                               \
    ENTRY(CreateDynamicMesh,                                                                       \
          SoftBodyHandle(GameObjHandle, GetObjParams*, u32 uiMaterial, SBCreationFlags_e uiFlags)) \
    /* Writes every particle's world place to the array; the count, or 0 for null. */              \
    ENTRY(GetParticlePositions, u32(SoftBodyHandle, BUVector3*))                                   \
    /* Adds collision types of objects that it collides with. */                                   \
    ENTRY(SpringSysAddCollisionObjFlags, void(SoftBodyHandle, u64))                                \
    /* Takes away collision types of objects that it collides with. */                             \
    ENTRY(SpringSysRemoveCollisionObjFlags, void(SoftBodyHandle, u64))                             \
    /* The collision types of objects that it collides with; 0 for a stale handle. */              \
    ENTRY(SpringSysGetCollisionObjFlags, u64(SoftBodyHandle))                                      \
    /* Blows it with this wind of its own as well as the global one. */                            \
    ENTRY(SpringSysUseWind, void(SoftBodyHandle, u32 uiWind))                                      \
    /* Puts a soft mesh's particles back where its object's geometry has them. */                  \
    ENTRY(ResetDynamicMesh, void(SoftBodyHandle))                                                  \
    /* Writes every particle's place, last place and velocity to the array; nothing for null. */   \
    ENTRY(SpringSysGetParticlesInfo, void(SoftBodyHandle, SBSpringParticleInfo*))                  \
    /* Sets one particle's place, last place and velocity; nothing for null. */                    \
    ENTRY(SpringSysSetParticleInfo, void(SoftBodyHandle, u32, const SBSpringParticleInfo*))        \
    /* Writes one particle's place, last place and velocity; nothing for null. */                  \
    ENTRY(SpringSysGetParticleInfo, void(SoftBodyHandle, u32, SBSpringParticleInfo*))              \
    /* Wakes it, puts it to sleep or takes it out of the simulation. */                            \
    ENTRY(SetActivationState, void(SoftBodyHandle, PSActivationState_e))                           \
    /* Its activation state; kPSActivationState_Disabled for a stale handle. */                    \
    ENTRY(GetActivationState, PSActivationState_e(SoftBodyHandle))                                 \
    /* Stops or restarts every soft body. */                                                       \
    ENTRY(PauseAllSoftBodies, void(bool bPaused))                                                  \
    /* Adds environment collision types that it collides with. */                                  \
    ENTRY(SpringSysAddCollisionEnvFlags, void(SoftBodyHandle, u64))                                \
    /* Takes away environment collision types that it collides with. */                            \
    ENTRY(SpringSysRemoveCollisionEnvFlags, void(SoftBodyHandle, u64))                             \
    /* The environment collision types that it collides with; 0 for a stale handle. */             \
    ENTRY(SpringSysGetCollisionEnvFlags, u64(SoftBodyHandle))                                      \
    /* Adds collision types that it never collides with. */                                        \
    ENTRY(SpringSysAddDisableCollisionFlags, void(SoftBodyHandle, u64))                            \
    /* Takes away collision types that it never collides with. */                                  \
    ENTRY(SpringSysRemoveDisableCollisionFlags, void(SoftBodyHandle, u64))                         \
    /* The collision types that it never collides with; 0 for a stale handle. */                   \
    ENTRY(SpringSysGetDisableCollisionFlags, u64(SoftBodyHandle))                                  \
    /* Draws it as a web with this texture, in place of any earlier one; the web's id, or -1. */   \
    ENTRY(DrawSoftBody, s32(SoftBodyHandle, ResourceHandle hTexture))                              \
    /* CreateDynamicMesh for one geometry slot; main thread only. */                               \
    ENTRY(CreateDynamicMeshByGeom, SoftBodyHandle(GameObjHandle, GetObjParams*, u32 uiGeom,        \
                                                  u32 uiMaterial, SBCreationFlags_e uiFlags))      \
    /* How far, in metres, its particles keep from what they collide with. */                      \
    ENTRY(SpringSysSetCollisionMargin, void(SoftBodyHandle, float))                                \
    /* That margin in metres; -1 for a stale handle. */                                            \
    ENTRY(SpringSysGetCollisionMargin, float(SoftBodyHandle))
API_DECLARE_TABLE(APISoftBody, 35);
