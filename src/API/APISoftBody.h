#pragma once

#include "API/APIPhysicTypes.h"
#include "API/APIResourceTypes.h"
#include "API/APISoftBodyTypes.h"
#include "API/APITable.h"

/// Ropes, cloth and soft meshes. An array holds one record for each particle. A stale handle, an
/// index past the count or a number that is not finite makes an entry do nothing.
#define APISoftBody_ENTRIES(ENTRY, UNAVAILABLE)                                                    \
    ENTRY(SpringSysCreate, SoftBodyHandle(SBSpringSystemTypes_e, void* pParams, u32 uiFlags))      \
    ENTRY(SpringSysDestroy, void(SoftBodyHandle))                                                  \
    ENTRY(SpringSysSetParams, void(SoftBodyHandle, const SBSpringSystemParams&))                   \
    ENTRY(SpringSysGetParams, void(SoftBodyHandle, SBSpringSystemParams&))                         \
    ENTRY(SpringSysSetNbParticles, void(SoftBodyHandle, u32 uiCount))                              \
    ENTRY(SpringSysGetNbParticles, u32(SoftBodyHandle))                                            \
    ENTRY(SpringSysSetParticlesInfo, void(SoftBodyHandle, SBSpringParticleInfo*))                  \
    ENTRY(ParticleApplyImpulse, void(SoftBodyHandle, u32 uiParticle, const BUVector3&))            \
    ENTRY(ParticleSetMass, void(SoftBodyHandle, u32 uiParticle, float fMass))                      \
    ENTRY(ParticleGetMass, float(SoftBodyHandle, u32 uiParticle))                                  \
    ENTRY(ParticleAddChild, void(SoftBodyHandle, const SBParticleChildParams&))                    \
    ENTRY(ParticleRemoveChild, void(SoftBodyHandle, const SBParticleChildParams&))                 \
    ENTRY(CreateDynamicMesh,                                                                       \
          SoftBodyHandle(GameObjHandle, GetObjParams*, u32 uiMaterial, u32 uiFlags))               \
    ENTRY(GetParticlePositions, u32(SoftBodyHandle, BUVector3*))                                   \
    ENTRY(SpringSysAddCollisionObjFlags, void(SoftBodyHandle, u64))                                \
    ENTRY(SpringSysRemoveCollisionObjFlags, void(SoftBodyHandle, u64))                             \
    ENTRY(SpringSysGetCollisionObjFlags, u64(SoftBodyHandle))                                      \
    ENTRY(SpringSysUseWind, void(SoftBodyHandle, u32 uiWind))                                      \
    ENTRY(ResetDynamicMesh, void(SoftBodyHandle))                                                  \
    ENTRY(SpringSysGetParticlesInfo, void(SoftBodyHandle, SBSpringParticleInfo*))                  \
    ENTRY(SpringSysSetParticleInfo, void(SoftBodyHandle, u32, const SBSpringParticleInfo*))        \
    ENTRY(SpringSysGetParticleInfo, void(SoftBodyHandle, u32, SBSpringParticleInfo*))              \
    ENTRY(SetActivationState, void(SoftBodyHandle, PSActivationState_e))                           \
    ENTRY(GetActivationState, PSActivationState_e(SoftBodyHandle))                                 \
    ENTRY(PauseAllSoftBodies, void(bool bPaused))                                                  \
    ENTRY(SpringSysAddCollisionEnvFlags, void(SoftBodyHandle, u64))                                \
    ENTRY(SpringSysRemoveCollisionEnvFlags, void(SoftBodyHandle, u64))                             \
    ENTRY(SpringSysGetCollisionEnvFlags, u64(SoftBodyHandle))                                      \
    ENTRY(SpringSysAddDisableCollisionFlags, void(SoftBodyHandle, u64))                            \
    ENTRY(SpringSysRemoveDisableCollisionFlags, void(SoftBodyHandle, u64))                         \
    ENTRY(SpringSysGetDisableCollisionFlags, u64(SoftBodyHandle))                                  \
    ENTRY(DrawSoftBody, s32(SoftBodyHandle, ResourceHandle hTexture))                              \
    ENTRY(CreateDynamicMeshByGeom,                                                                 \
          SoftBodyHandle(GameObjHandle, GetObjParams*, u32 uiGeom, u32 uiMaterial, u32 uiFlags))   \
    ENTRY(SpringSysSetCollisionMargin, void(SoftBodyHandle, float))                                \
    ENTRY(SpringSysGetCollisionMargin, float(SoftBodyHandle))
API_DECLARE_TABLE(APISoftBody, 35);
