#pragma once

#include "API/APIEmitterTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUShapes.h"

/// Particle emitters and particle types. A setter changes every match, a getter reads the first.
/// An emission index counts from 0 below GetEmissionCount; any other, like a handle that matches
/// nothing, changes nothing and reads as 0, false, 1.0 for an opacity, or 0xFFFFFFFF.
#define APIEmitter_ENTRIES(ENTRY, UNAVAILABLE)                                                     \
    ENTRY(AddFlags, void(GameObjHandle, GetObjParams*, u32 uiFlagsToAdd))                          \
    ENTRY(RemoveFlags, void(GameObjHandle, GetObjParams*, u32 uiFlagsToRemove))                    \
    ENTRY(GetFlags, u32(GameObjHandle, GetObjParams*))                                             \
    ENTRY(ParticleAddFlags, void(ResourceHandle hType, u32 uiFlagsToAdd))                          \
    ENTRY(ParticleRemoveFlags, void(ResourceHandle hType, u32 uiFlagsToRemove))                    \
    ENTRY(ParticleGetFlags, u32(ResourceHandle hType))                                             \
    ENTRY(SimulateUpdate, void(GameObjHandle, GetObjParams*, u32 uiNbFrames, float fFrameTime))    \
    ENTRY(KillParticles, void(GameObjHandle, GetObjParams*))                                       \
    ENTRY(GetParticleTypeDesc, void(ResourceHandle hType, ParticleTypeDesc & desc))                \
    ENTRY(SetParticleTypeDesc, void(ResourceHandle hType, const ParticleTypeDesc& desc))           \
    ENTRY(GetEmissionCount, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(GetEmissionParticleType, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiEmission))   \
    ENTRY(GetEmissionParams_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, EmissionParams&))                     \
    ENTRY(SetEmissionParams_Deprecated,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, const EmissionParams&))               \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(AddParticle, void(GameObjHandle, GetObjParams*, u32 uiEmission, const BUVector3& vPos))  \
    ENTRY(SetUpdateFrequency, void(GameObjHandle, GetObjParams*, const UpdateFrequencyParams&))    \
    ENTRY(SetFieldParams,                                                                          \
          bool(GameObjHandle, GetObjParams*, u32 uiField, const APIEmitterField_Base* pField))     \
    ENTRY(GetFieldParams,                                                                          \
          bool(GameObjHandle, GetObjParams*, u32 uiField, APIEmitterField_Base * pField))          \
    ENTRY(SetUpdateFrequencyInitDelays, void(GameObjHandle, GetObjParams*, float fVisibleDelay,    \
                                             float fHiddenDelay, float fResetDistance))            \
    ENTRY(IsCollidingWith, bool(GameObjHandle, GetObjParams*, const EmitterCollideParams&))        \
    ENTRY(EnableField, void(GameObjHandle, GetObjParams*, u32 uiField, bool bEnable))              \
    ENTRY(IsFieldEnabled, bool(GameObjHandle, GetObjParams*, u32 uiField))                         \
    ENTRY(GetFieldType, EmitterField_FieldType_e(GameObjHandle, GetObjParams*, u32 uiField))       \
    ENTRY(Reset, void(GameObjHandle, GetObjParams*, u32 uiEmission))                               \
    ENTRY(SetParticleTypeOpacity, void(ResourceHandle hType, const float fOpacity))                \
    ENTRY(GetEmissionOpacity, float(GameObjHandle, GetObjParams*, const u32 uiEmission))           \
    ENTRY(SetEmissionOpacity,                                                                      \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, const float fOpacity))          \
    ENTRY(ParticleSetCollisionParameters, void(ResourceHandle hType, u64 uiCollide, u64 uiExclude, \
                                               float fElasticity, float fFriction, u32 uiFlags))   \
    ENTRY(GetEmissionBoundingBox,                                                                  \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, BUBox& box))                    \
    ENTRY(SetEmissionBoundingBox,                                                                  \
          void(GameObjHandle, GetObjParams*, const u32 uiEmission, const BUBox& box))              \
    ENTRY(GetParticleTypeOpacity, float(ResourceHandle hType, float fLifePercentage))              \
    ENTRY(GetEmissionIndex, u32(GameObjHandle, GetObjParams*, const u32 uiEmissionCRC))            \
    ENTRY(GetEmissionParams,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, EmissionParamsV2&))                   \
    ENTRY(SetEmissionParams,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiEmission, const EmissionParamsV2&))             \
    ENTRY(InstanciateFrom,                                                                         \
          void(GameObjHandle, GetObjParams*, GameObjHandle hSource, GetObjParams * pSourceParams)) \
    ENTRY(GetClipDistance, float(GameObjHandle, GetObjParams*))                                    \
    ENTRY(GetGlobalParticleCount, u32(GameObjHandle, GetObjParams*))
API_DECLARE_TABLE(APIEmitter, 39);
