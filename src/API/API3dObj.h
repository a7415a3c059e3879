#pragma once

#include "API/API3dObjTypes.h"
#include "API/APIGameObjRecords.h"
#include "API/APIMaterialAnimTypes.h"
#include "API/APIModelRecords.h"
#include "API/APIPackageTypes.h"
#include "API/APITable.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BXMatrix.h"

#include <cstdarg>

/// Drawn objects: their geometries, bones, materials and the way they are shown. A setter changes
/// every object that its handle and query select, a getter answers for the first. An entry
/// ending in ByGeom takes a geometry slot; its twin without it works on slot 0. A material is an
/// index into the materials of a slot's geometry. A bad slot, bone or material, or a resource of
/// the wrong type, changes nothing and gives the neutral value.
#define API3dObj_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    ENTRY(AddChild, void(GameObjHandle hParent, GetObjParams * pParentParams,                      \
                         GameObjHandle hChild, GetObjParams * pChildParams, BoneID uiBone))        \
    ENTRY(IsVisible, bool(GameObjHandle, GetObjParams*))                                           \
    ENTRY(SetFaceCamera, void(GameObjHandle, GetObjParams*, bool bFaceCam))                        \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(SetCamVelocityMaskObj, void(GameObjHandle, GetObjParams*, bool))                         \
    ENTRY(GetCamVelocityMaskObj, bool(GameObjHandle, GetObjParams*))                               \
    ENTRY(GetCamDistance, float(GameObjHandle, GetObjParams*))                                     \
    ENTRY(GetVisibleCamDistance, float(GameObjHandle, GetObjParams*))                              \
    ENTRY(IsVisibleInCam,                                                                          \
          bool(GameObjHandle, GetObjParams*, GameObjHandle hCam, GetObjParams * pCamParams))       \
    ENTRY(SetClipDistance, void(GameObjHandle, GetObjParams*, float fDistance))                    \
    ENTRY(SetFadeDistance, void(GameObjHandle, GetObjParams*, float fDistance))                    \
    ENTRY(SetFadeAndClipDistance,                                                                  \
          void(GameObjHandle, GetObjParams*, float fFadeDistance, float fClipDistance))            \
    ENTRY(GetClipDistance, float(GameObjHandle, GetObjParams*))                                    \
    ENTRY(GetFadeDistance, float(GameObjHandle, GetObjParams*))                                    \
    ENTRY(SetLODDistanceOverride, void(GameObjHandle, GetObjParams*, u32 uiLOD, float fDist))      \
    ENTRY(ClearLODDistanceOverrides, void(GameObjHandle, GetObjParams*))                           \
    ENTRY(GetNbLODs, u32(GameObjHandle, GetObjParams*))                                            \
    ENTRY(SetEnableLodTransition, void(GameObjHandle, GetObjParams*, bool bEnable))                \
    ENTRY(ResetLODTransition, void(GameObjHandle, GetObjParams*))                                  \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCenter, float* pRadius))     \
    ENTRY(SetAccurateBSphereComputation, void(GameObjHandle, GetObjParams*, bool bAccurate))       \
    ENTRY(IsAccurateBSphereComputation, bool(GameObjHandle, GetObjParams*))                        \
    ENTRY(Uninstanciate, void(GameObjHandle, GetObjParams*))                                       \
    ENTRY(InstanciateFrom,                                                                         \
          void(GameObjHandle, GetObjParams*, GameObjHandle hFrom, GetObjParams * pFromParams))     \
    ENTRY(GetInstanceType, Obj3DInstanceTypes_e(GameObjHandle, GetObjParams*))                     \
    ENTRY(SetObjectOpacity, void(GameObjHandle, GetObjParams*, float fOpacity))                    \
    ENTRY(GetObjectOpacity, float(GameObjHandle, GetObjParams*))                                   \
    ENTRY(GetSeeThroughEnvParams, void(GameObjHandle, GetObjParams*, SeeThroughEnvParams&))        \
    ENTRY(SetSeeThroughEnvParams, void(GameObjHandle, GetObjParams*, const SeeThroughEnvParams&))  \
    ENTRY(GetHaloParams, void(GameObjHandle, GetObjParams*, HaloParams&))                          \
    ENTRY(SetHaloParams, void(GameObjHandle, GetObjParams*, const HaloParams&))                    \
    ENTRY(FindConstraintGroupIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))           \
    ENTRY(SetObjectSoftBodyInterpolation, void(GameObjHandle, GetObjParams*, float fFactor))       \
    ENTRY(GetObjectSoftBodyInterpolation, float(GameObjHandle, GetObjParams*))                     \
    ENTRY(SetRenderHeat, void(GameObjHandle, GetObjParams*, bool bHeat))                           \
    ENTRY(GetRenderHeat, bool(GameObjHandle, GetObjParams*))                                       \
    ENTRY(AddObjectToSpecularColorList, void(GameObjHandle, GetObjParams*, BoneID, bool, u32))     \
    ENTRY(RemoveObjectFromSpecularColorList, void(GameObjHandle, GetObjParams*))                   \
    ENTRY(SetColorKeyIndex, void(GameObjHandle, GetObjParams*, u32 uiMaskIndex, float fValue))     \
    ENTRY(GetColorKeyIndex, float(GameObjHandle, GetObjParams*, u32 uiMaskIndex))                  \
    ENTRY(SetColorKeyIndices, void(GameObjHandle, GetObjParams*, float* pIndices))                 \
    ENTRY(SetObjectProbeSetEnable, void(GameObjHandle, GetObjParams*, bool bEnable))               \
    ENTRY(GetObjectProbeSetEnable, bool(GameObjHandle, GetObjParams*))                             \
    ENTRY(GetLightEffectMask, u32(GameObjHandle, GetObjParams*))                                   \
    ENTRY(AddLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiBitsToAdd))                 \
    ENTRY(RemoveLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiBitsToRemove))           \
    ENTRY(SetObjectLightGridEnable, void(GameObjHandle, GetObjParams*, bool bEnable))              \
    ENTRY(GetObjectLightGridEnable, bool(GameObjHandle, GetObjParams*))                            \
    ENTRY(GetShadow3dObjParams, void(GameObjHandle, GetObjParams*, Shadow3dObjParams&))            \
    ENTRY(SetShadow3dObjParams, void(GameObjHandle, GetObjParams*, const Shadow3dObjParams&))      \
    ENTRY(GetLightShadowParams, void(GameObjHandle, GetObjParams*, LightShadowParams&))            \
    ENTRY(SetLightShadowParams, void(GameObjHandle, GetObjParams*, const LightShadowParams&))      \
    ENTRY(GetShadowMapShadowParams, void(GameObjHandle, GetObjParams*, ShadowMapShadowParams&))    \
    ENTRY(SetShadowMapShadowParams,                                                                \
          void(GameObjHandle, GetObjParams*, const ShadowMapShadowParams&))                        \
    ENTRY(IsStaticHierarchy, bool(GameObjHandle, GetObjParams*))                                   \
    ENTRY(ResetHierarchy, void(GameObjHandle, GetObjParams*, bool bStopAllAnims))                  \
    ENTRY(SetGeometry, void(GameObjHandle, GetObjParams*, ResourceHandle hGeometry))               \
    ENTRY(GetGeometry, ResourceHandle(GameObjHandle, GetObjParams*))                               \
    ENTRY(GetHierarchy, ResourceHandle(GameObjHandle, GetObjParams*))                              \
    ENTRY(CopyAndSetHierarchy,                                                                     \
          GameObjHandle(GameObjHandle, GetObjParams*, const BaseArgs* pLogicArgs,                  \
                        ResourceHandle hHier, u32 uiFlags))                                        \
    ENTRY(SetGeometryLODDistance, void(ResourceHandle hGeometry, u32 uiLOD, float fDist))          \
    ENTRY(GetNbSubModel, u32(ResourceHandle hGeometry))                                            \
    ENTRY(GetSubModelInfo, bool(ResourceHandle hGeometry, u32 uiSubModel, SubModelInfo&))          \
    ENTRY(SetGeometryStaticMorph,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMorph, StaticMorph*))             \
    ENTRY(SetGeomCount, void(GameObjHandle, GetObjParams*, u32 uiCount))                           \
    ENTRY(GetGeomCount, u32(GameObjHandle, GetObjParams*))                                         \
    ENTRY(SetGeometryByGeom,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, ResourceHandle hGeometry))              \
    ENTRY(GetGeometryByGeom, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiGeomId))           \
    ENTRY(GetNbLODsByGeom, u32(GameObjHandle, GetObjParams*, u32 uiGeomId))                        \
    ENTRY(AddAuxGeometry, int(GameObjHandle, GetObjParams*, ResourceHandle hGeometry))             \
    ENTRY(RemoveAuxGeometry, bool(GameObjHandle, GetObjParams*, u32 uiGeomId))                     \
    ENTRY(FindBoneIndexFromCRC, BoneID(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    ENTRY(BoneGetWorldPos, void(GameObjHandle, GetObjParams*, BoneID, BUVector3 * pRight,          \
                                BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))             \
    ENTRY(BoneSetWorldPos, void(GameObjHandle, GetObjParams*, BoneID, const BUVector3* pUp,        \
                                const BUVector3* pAt, const BUVector3* pTrans))                    \
    ENTRY(BoneGetLocalPos, void(GameObjHandle, GetObjParams*, BoneID, BUVector3 * pRight,          \
                                BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))             \
    ENTRY(BoneSetLocalPos, void(GameObjHandle, GetObjParams*, BoneID, const BUVector3* pUp,        \
                                const BUVector3* pAt, const BUVector3* pTrans))                    \
    ENTRY(BoneGetNb, u8(GameObjHandle, GetObjParams*))                                             \
    ENTRY(BeginMultiBoneUpdate, void(GameObjHandle, GetObjParams*))                                \
    ENTRY(EndMultiBoneUpdate, void(GameObjHandle, GetObjParams*))                                  \
    ENTRY(FindMotionTrailIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))               \
    ENTRY(MotionTrailGetCount, u32(GameObjHandle, GetObjParams*))                                  \
    ENTRY(MotionTrailSetEnable, void(GameObjHandle, GetObjParams*, bool bEnable, u32 uiIdx))       \
    ENTRY(MotionTrailSetPause, void(GameObjHandle, GetObjParams*, bool bPause, u32 uiIdx))         \
    ENTRY(MotionTrailSetFollowAnimation,                                                           \
          void(GameObjHandle, GetObjParams*, bool bFollow, u32 uiIdx))                             \
    ENTRY(MotionTrailGetFadeLength,                                                                \
          void(ResourceHandle, float& fMinLength, float& fStartFadeLength))                        \
    ENTRY(MotionTrailSetFadeLength,                                                                \
          void(ResourceHandle, float fMinLength, float fStartFadeLength))                          \
    ENTRY(MotionTrailSetTimeScale, void(GameObjHandle, GetObjParams*, float fTimeScale))           \
    ENTRY(MotionTrailGetTimeScale, float(GameObjHandle, GetObjParams*))                            \
    ENTRY(FindMaterialIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                  \
    ENTRY(MaterialSetColor, void(GameObjHandle, GetObjParams*, const BUVector4& vColor))           \
    ENTRY(MaterialGetColor, void(GameObjHandle, GetObjParams*, BUVector4 & vColor))                \
    ENTRY(MaterialSetEnable, void(GameObjHandle, GetObjParams*, u32 uiMatId, bool bEnable))        \
    ENTRY(MaterialSwap, void(GameObjHandle, GetObjParams*, u32 uiSourceMat, u32 uiDestMat))        \
    ENTRY(MaterialSetDistortion, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fAlpha,     \
                                      float fDistortion, bool bFullDistortion))                    \
    ENTRY(MaterialGetDistortion, bool(GameObjHandle, GetObjParams*, u32 uiMatId, float& fAlpha,    \
                                      float& fDistortion, bool& bFullDistortion))                  \
    ENTRY(MaterialSetText, void(GameObjHandle, GetObjParams*, u32 uiMatId, StringHandle, ...))     \
    ENTRY(MaterialGetText,                                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, char16_t* pText, u32 uiCapacity))        \
    ENTRY(MaterialSetTextStyle,                                                                    \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, ResourceHandle hStyle))                  \
    ENTRY(MaterialGetTextStyle, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiMatId))         \
    ENTRY(MaterialSetTextAlternateColor,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiColorID, const BUVector4& vColor)) \
    ENTRY(MaterialGetTextAlternateColor,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiColorID, BUVector4 & vColor))      \
    ENTRY(MaterialGetSpecularColor, BUVector3(GameObjHandle, GetObjParams*, u32 uiMatId))          \
    ENTRY(MaterialSetSpecularColor,                                                                \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, const BUVector3* pColor))                \
    ENTRY(MaterialLoadDiscardableData, void(GameObjHandle, GetObjParams*, u32 uiMatId))            \
    ENTRY(MaterialUnloadDiscardableData, void(GameObjHandle, GetObjParams*, u32 uiMatId))          \
    ENTRY(MaterialIsDiscardableDataLoaded, bool(GameObjHandle, GetObjParams*, u32 uiMatId))        \
    ENTRY(MaterialGetCount, u32(GameObjHandle, GetObjParams*))                                     \
    ENTRY(MaterialGetName, char*(GameObjHandle, GetObjParams*, u32 uiMatId))                       \
    ENTRY(MaterialSetFormatedText,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pText))                  \
    ENTRY(FindMaterialIndexFromCRCByGeom,                                                          \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC))                              \
    ENTRY(MaterialEnableMulti, void(GameObjHandle, GetObjParams*, u32 uiCRC, bool bEnable))        \
    ENTRY(MaterialIsMultiEnabled, bool(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    ENTRY(MaterialSamplerOverride,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiSampler, ResourceHandle hTexture)) \
    ENTRY(HasColorKey, bool(GameObjHandle, GetObjParams*))                                         \
    ENTRY(MaterialGetTextStringDimensions,                                                         \
          BUVector2(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))           \
    ENTRY(MaterialGetTextStringWidth,                                                              \
          float(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))               \
    ENTRY(MaterialGetTextStringHeight,                                                             \
          float(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))               \
    ENTRY(MaterialGetTextOffsetY, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    ENTRY(MaterialSetTextOffsetY, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOffset))  \
    ENTRY(MaterialSetTextSubTitle, u32(GameObjHandle, GetObjParams*, u32 uiMatId,                  \
                                       StringHandle hText, u32 uiSubString, ...))                  \
    ENTRY(MaterialSetTextSubTitleVA,                                                               \
          u32(GameObjHandle, GetObjParams*, u32 uiMatId, StringHandle hText, u32 uiSubString,      \
              std::va_list* pArgs))                                                                \
    ENTRY(MaterialGetTextOpacity, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    ENTRY(MaterialSetTextOpacity, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOpacity)) \
    ENTRY(MaterialGetTextOffsetX, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    ENTRY(MaterialSetTextOffsetX, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOffset))  \
    ENTRY(MaterialResetText, void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))        \
    ENTRY(MaterialSetEnableByGeom,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, bool bEnable))             \
    ENTRY(MaterialGetSpecularColorByGeom,                                                          \
          BUVector3(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                      \
    ENTRY(MaterialSetSpecularColorByGeom,                                                          \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, const BUVector3* pColor))  \
    ENTRY(MaterialSwapByGeom,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiSourceMat, u32 uiDestMat))        \
    ENTRY(MaterialSamplerOverrideByGeom,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, u32 uiSampler,             \
               ResourceHandle hTexture))                                                           \
    ENTRY(MaterialEnableMultiByGeom,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC, bool bEnable))               \
    ENTRY(MaterialIsMultiEnabledByGeom,                                                            \
          bool(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC))                             \
    ENTRY(FindMaterialAnimHandleFromCRC,                                                           \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiCRC))                \
    ENTRY(MaterialAnimStop, void(GameObjHandle, GetObjParams*, u32 uiMatId))                       \
    ENTRY(MaterialAnimPause, void(GameObjHandle, GetObjParams*, u32 uiMatId, bool bPause))         \
    ENTRY(MaterialAnimSetTime, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fTime))       \
    ENTRY(MaterialAnimSetSpeedScale,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, float fSpeedScale))                      \
    ENTRY(MaterialAnimGetSpeedScale, float(GameObjHandle, GetObjParams*, u32 uiMatId))             \
    ENTRY(MaterialAnimPlay,                                                                        \
          void(GameObjHandle, GetObjParams*, u32, MaterialAnimHandle, u32 uiFlags,                 \
               GameObjHandle hNotify, GetObjParams * pNotifyParams))                               \
    ENTRY(MaterialAnimGetDuration, float(GameObjHandle, GetObjParams*, u32 uiMatId))               \
    ENTRY(MaterialAnimSetEnableUpdateFrequency, void(GameObjHandle, GetObjParams*, bool bEnable))  \
    ENTRY(MaterialAnimGetTime, float(GameObjHandle, GetObjParams*, u32 uiMatId))                   \
    ENTRY(FindMaterialAnimHandleFromCRCByGeom,                                                     \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, u32 uiCRC))  \
    ENTRY(MaterialAnimGetCount, u32(GameObjHandle, GetObjParams*, u32 uiMatId))                    \
    ENTRY(MaterialAnimGetHandle,                                                                   \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiAnim))               \
    ENTRY(MaterialAnimPlayByGeomAndCRC,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, u32 uiAnimCRC,            \
               u32 uiFlags, GameObjHandle hNotify, GetObjParams * pNotifyParams))                  \
    ENTRY(MaterialAnimStopByGeomAndCRC,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                          \
    ENTRY(MaterialAnimPauseByGeomAndCRC,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, bool bPause))             \
    ENTRY(MaterialAnimGetDurationByGeomAndCRC,                                                     \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    ENTRY(MaterialAnimSetTimeByGeomAndCRC,                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, float fTime))             \
    ENTRY(MaterialAnimGetTimeByGeomAndCRC,                                                         \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    ENTRY(MaterialAnimSetSpeedScaleByGeomAndCRC,                                                   \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, float fSpeedScale))       \
    ENTRY(MaterialAnimGetSpeedScaleByGeomAndCRC,                                                   \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    ENTRY(MaterialAnimGetCountByGeomAndCRC,                                                        \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                           \
    ENTRY(MaterialAnimGetCurrentValueByType,                                                       \
          bool(GameObjHandle, GetObjParams*, u32 uiMatId, CMMaterialAnimationTypes_e,              \
               u32 uiAdditionalInfo, BUVector4 & vResult))                                         \
    ENTRY(MaterialAnimGetCurrentValueByTypeByGeom,                                                 \
          bool(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId,                            \
               CMMaterialAnimationTypes_e, u32 uiAdditionalInfo, BUVector4 & vResult))             \
    ENTRY(MaterialAnimStopByGeom, void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))   \
    ENTRY(MaterialAnimPauseByGeom,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, bool bPause))              \
    ENTRY(MaterialAnimSetTimeByGeom,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, float fTime))              \
    ENTRY(MaterialAnimSetSpeedScaleByGeom,                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, float fSpeedScale))        \
    ENTRY(MaterialAnimGetSpeedScaleByGeom,                                                         \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    ENTRY(MaterialAnimPlayByGeom,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32, MaterialAnimHandle, u32 uiFlags,   \
               GameObjHandle hNotify, GetObjParams * pNotifyParams))                               \
    ENTRY(MaterialAnimGetDurationByGeom,                                                           \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    ENTRY(MaterialAnimGetTimeByGeom,                                                               \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    ENTRY(MaterialAnimGetCountByGeom,                                                              \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                            \
    ENTRY(BoneGetParent, BoneID(GameObjHandle, GetObjParams*, BoneID uiBone))                      \
    ENTRY(BoneSetWorldPosOri, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix3* pOri,    \
                                   const BUVector3* pTrans))                                       \
    ENTRY(BoneSetWorldTrans, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix4* pMat))    \
    ENTRY(BoneSetLocalPosOri, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix3* pOri,    \
                                   const BUVector3* pTrans))                                       \
    ENTRY(BoneSetLocalTrans, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix4* pMat))    \
    ENTRY(SetZPriority, void(GameObjHandle, GetObjParams*, u8 uiPriority))                         \
    ENTRY(GetZPriority, u8(GameObjHandle, GetObjParams*))                                          \
    ENTRY(MotionTrailGetResourceHandle, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiIdx))   \
    ENTRY(MotionTrailGetDuration, float(ResourceHandle))                                           \
    ENTRY(SetLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiLightMask))                 \
    ENTRY(SetCustomCalcWorldTransform,                                                             \
          void(GameObjHandle, GetObjParams*, void (*pfnCustom)(const BUMatrix&, BUMatrix&)))
API_DECLARE_TABLE(API3dObj, 178);
