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
/// the wrong type, changes nothing and gives the neutral value. Every query may be null.
#define API3dObj_ENTRIES(ENTRY, UNAVAILABLE)                                                       \
    /* Hangs each child selected from the parent's bone; nothing for a missing parent or bone. */  \
    ENTRY(AddChild, void(GameObjHandle hParent, GetObjParams * pParentParams,                      \
                         GameObjHandle hChild, GetObjParams * pChildParams, BoneID uiBone))        \
    /* Whether a main camera saw it in the last clipping pass; false if inactive or unregistered.  \
     */                                                                                            \
    ENTRY(IsVisible, bool(GameObjHandle, GetObjParams*))                                           \
    /* Turns it to face the camera as it is drawn (a billboard), and widens its bounds. */         \
    ENTRY(SetFaceCamera, void(GameObjHandle, GetObjParams*, bool bFaceCam))                        \
    /* Sets which cameras may draw it: those whose render mask shares a bit with this. */          \
    ENTRY(SetRenderCamMask, void(GameObjHandle, GetObjParams*, u32 uiMask))                        \
    /* Its camera mask; 0 for none. */                                                             \
    ENTRY(GetRenderCamMask, u32(GameObjHandle, GetObjParams*))                                     \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetCamVelocityMaskObj, void(GameObjHandle, GetObjParams*, bool))                         \
    /* Always false on this console. */                                                            \
    ENTRY(GetCamVelocityMaskObj, bool(GameObjHandle, GetObjParams*))                               \
    /* Metres from the nearest camera that may draw it, seen or not, in the last pass; the float   \
     * maximum if none. */                                                                         \
    ENTRY(GetCamDistance, float(GameObjHandle, GetObjParams*))                                     \
    /* Metres from the nearest camera that saw it; the float maximum if none did. */               \
    ENTRY(GetVisibleCamDistance, float(GameObjHandle, GetObjParams*))                              \
    /* Whether that main camera saw it in the last pass; false for any other camera. */            \
    ENTRY(IsVisibleInCam,                                                                          \
          bool(GameObjHandle, GetObjParams*, GameObjHandle hCam, GetObjParams * pCamParams))       \
    /* Metres beyond which it is not drawn; 0 draws it at any distance. */                         \
    ENTRY(SetClipDistance, void(GameObjHandle, GetObjParams*, float fDistance))                    \
    /* Metres at which it begins to fade out before its clip distance; 0 takes that away. */       \
    ENTRY(SetFadeDistance, void(GameObjHandle, GetObjParams*, float fDistance))                    \
    /* Both of the above at once, in metres. */                                                    \
    ENTRY(SetFadeAndClipDistance,                                                                  \
          void(GameObjHandle, GetObjParams*, float fFadeDistance, float fClipDistance))            \
    /* Its clip distance in metres; the float maximum when unlimited or for none. */               \
    ENTRY(GetClipDistance, float(GameObjHandle, GetObjParams*))                                    \
    /* Its fade distance in metres, else its clip distance; the float maximum for none. */         \
    ENTRY(GetFadeDistance, float(GameObjHandle, GetObjParams*))                                    \
    /* This object's own switch distance, in metres, for one level of detail. */                   \
    ENTRY(SetLODDistanceOverride, void(GameObjHandle, GetObjParams*, u32 uiLOD, float fDist))      \
    /* Goes back to the geometry's own level-of-detail distances. */                               \
    ENTRY(ClearLODDistanceOverrides, void(GameObjHandle, GetObjParams*))                           \
    /* The levels of detail of its slot-0 geometry; 0 without one. */                              \
    ENTRY(GetNbLODs, u32(GameObjHandle, GetObjParams*))                                            \
    /* Keeps a level-of-detail transition flag that nothing on this console reads. */              \
    ENTRY(SetEnableLodTransition, void(GameObjHandle, GetObjParams*, bool bEnable))                \
    /* Does nothing on this console. */                                                            \
    ENTRY(ResetLODTransition, void(GameObjHandle, GetObjParams*))                                  \
    /* Its bounding sphere in world space, centre and radius in metres; either may be null. */     \
    ENTRY(GetBSphere, void(GameObjHandle, GetObjParams*, BUVector3 * pCenter, float* pRadius))     \
    /* Whether its bounds are made from its bones as posed (true) or its geometry. */              \
    ENTRY(SetAccurateBSphereComputation, void(GameObjHandle, GetObjParams*, bool bAccurate))       \
    /* Whether its bounds are made from its bones as posed. */                                     \
    ENTRY(IsAccurateBSphereComputation, bool(GameObjHandle, GetObjParams*))                        \
    /* Gives an instance a copy of its own of its source's hierarchy and materials. */             \
    ENTRY(Uninstanciate, void(GameObjHandle, GetObjParams*))                                       \
    /* Makes each object selected share the source's hierarchy and materials. */                   \
    ENTRY(InstanciateFrom,                                                                         \
          void(GameObjHandle, GetObjParams*, GameObjHandle hFrom, GetObjParams * pFromParams))     \
    /* Instance, source or neither; kObj3DInstanceType_None for none. */                           \
    ENTRY(GetInstanceType, Obj3DInstanceTypes_e(GameObjHandle, GetObjParams*))                     \
    /* Its opacity, clamped to [0, 1]; 1 is opaque. */                                             \
    ENTRY(SetObjectOpacity, void(GameObjHandle, GetObjParams*, float fOpacity))                    \
    /* Its opacity in [0, 1]; 1 when never set or for none. */                                     \
    ENTRY(GetObjectOpacity, float(GameObjHandle, GetObjParams*))                                   \
    /* Does nothing on this console and leaves the record. */                                      \
    ENTRY(GetSeeThroughEnvParams, void(GameObjHandle, GetObjParams*, SeeThroughEnvParams&))        \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetSeeThroughEnvParams, void(GameObjHandle, GetObjParams*, const SeeThroughEnvParams&))  \
    /* Fills the record with its halo settings; the record's defaults for none. */                 \
    ENTRY(GetHaloParams, void(GameObjHandle, GetObjParams*, HaloParams&))                          \
    /* Replaces its halo settings, and joins or leaves the halo pass. */                           \
    ENTRY(SetHaloParams, void(GameObjHandle, GetObjParams*, const HaloParams&))                    \
    /* The index of its hierarchy's constraint group of that name; 0xFFFFFFFF if none. */          \
    ENTRY(FindConstraintGroupIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))           \
    /* How much of its soft body's motion shows, clamped to [0, 1]. */                             \
    ENTRY(SetObjectSoftBodyInterpolation, void(GameObjHandle, GetObjParams*, float fFactor))       \
    /* That share in [0, 1]; 1 when never set or for none. */                                      \
    ENTRY(GetObjectSoftBodyInterpolation, float(GameObjHandle, GetObjParams*))                     \
    /* Keeps a heat-haze flag that nothing on this console reads. */                               \
    ENTRY(SetRenderHeat, void(GameObjHandle, GetObjParams*, bool bHeat))                           \
    /* That heat-haze flag. */                                                                     \
    ENTRY(GetRenderHeat, bool(GameObjHandle, GetObjParams*))                                       \
    /* Does nothing on this console. */                                                            \
    ENTRY(AddObjectToSpecularColorList, void(GameObjHandle, GetObjParams*, BoneID, bool, u32))     \
    /* Does nothing on this console. */                                                            \
    ENTRY(RemoveObjectFromSpecularColorList, void(GameObjHandle, GetObjParams*))                   \
    /* Sets one of its 16 colour-key indices; nothing if it has no colour key. */                  \
    ENTRY(SetColorKeyIndex, void(GameObjHandle, GetObjParams*, u32 uiMaskIndex, float fValue))     \
    /* One of its 16 colour-key indices; -1 without a colour key or for none. */                   \
    ENTRY(GetColorKeyIndex, float(GameObjHandle, GetObjParams*, u32 uiMaskIndex))                  \
    /* Sets all 16 colour-key indices from the array; nothing if it is null. */                    \
    ENTRY(SetColorKeyIndices, void(GameObjHandle, GetObjParams*, float* pIndices))                 \
    /* Keeps a probe-set flag; off also lets its probe-set request go. */                          \
    ENTRY(SetObjectProbeSetEnable, void(GameObjHandle, GetObjParams*, bool bEnable))               \
    /* That probe-set flag. */                                                                     \
    ENTRY(GetObjectProbeSetEnable, bool(GameObjHandle, GetObjParams*))                             \
    /* The mask of lights that may light it; 0 for none. */                                        \
    ENTRY(GetLightEffectMask, u32(GameObjHandle, GetObjParams*))                                   \
    /* Sets these bits of its light mask. */                                                       \
    ENTRY(AddLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiBitsToAdd))                 \
    /* Clears these bits of its light mask. */                                                     \
    ENTRY(RemoveLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiBitsToRemove))           \
    /* Whether its materials that take light-grid light take it from the grid about it. */         \
    ENTRY(SetObjectLightGridEnable, void(GameObjHandle, GetObjParams*, bool bEnable))              \
    /* That light-grid flag. */                                                                    \
    ENTRY(GetObjectLightGridEnable, bool(GameObjHandle, GetObjParams*))                            \
    /* Fills the record with its projected-shadow settings; answers for the last object selected.  \
     */                                                                                            \
    ENTRY(GetShadow3dObjParams, void(GameObjHandle, GetObjParams*, Shadow3dObjParams&))            \
    /* Replaces its projected-shadow settings, texture included, and casts or receives             \
     * accordingly. */                                                                             \
    ENTRY(SetShadow3dObjParams, void(GameObjHandle, GetObjParams*, const Shadow3dObjParams&))      \
    /* Fills the record with its light-shadow settings; answers for the last object selected. */   \
    ENTRY(GetLightShadowParams, void(GameObjHandle, GetObjParams*, LightShadowParams&))            \
    /* Whether it casts light shadows, and for which lights. */                                    \
    ENTRY(SetLightShadowParams, void(GameObjHandle, GetObjParams*, const LightShadowParams&))      \
    /* Fills the record with its shadow-map settings; answers for the last object selected. */     \
    ENTRY(GetShadowMapShadowParams, void(GameObjHandle, GetObjParams*, ShadowMapShadowParams&))    \
    /* Its shadow-map settings; a record without the maximum level sets that to 0. */              \
    ENTRY(SetShadowMapShadowParams,                                                                \
          void(GameObjHandle, GetObjParams*, const ShadowMapShadowParams&))                        \
    /* Whether its hierarchy never moves from its rest pose. */                                    \
    ENTRY(IsStaticHierarchy, bool(GameObjHandle, GetObjParams*))                                   \
    /* Puts its bones back in the rest pose; true stops its animations too. */                     \
    ENTRY(ResetHierarchy, void(GameObjHandle, GetObjParams*, bool bStopAllAnims))                  \
    /* Puts a geometry in slot 0; 0 or an invalid handle empties it, a stale handle changes        \
     * nothing. */                                                                                 \
    ENTRY(SetGeometry, void(GameObjHandle, GetObjParams*, ResourceHandle hGeometry))               \
    /* The geometry in slot 0; kResourceHandleInvalid if empty or for none. */                     \
    ENTRY(GetGeometry, ResourceHandle(GameObjHandle, GetObjParams*))                               \
    /* The hierarchy of the first object selected that has one; kResourceHandleInvalid if none. */ \
    ENTRY(GetHierarchy, ResourceHandle(GameObjHandle, GetObjParams*))                              \
    /* Copies each object selected, its children and logic, with that hierarchy; the last copy's   \
     * handle, or invalid. */                                                                      \
    ENTRY(CopyAndSetHierarchy,                                                                     \
          GameObjHandle(GameObjHandle, GetObjParams*, const BaseArgs* pLogicArgs,                  \
                        ResourceHandle hHier, GOCopyFlags_e uiFlags))                              \
    /* Sets a geometry's switch distance in metres for one level; nothing for a bad level. */      \
    ENTRY(SetGeometryLODDistance, void(ResourceHandle hGeometry, u32 uiLOD, float fDist))          \
    /* How many sub-models the geometry has; 0 for a bad handle. */                                \
    ENTRY(GetNbSubModel, u32(ResourceHandle hGeometry))                                            \
    /* Fills the record with one sub-model's place and names; false, leaving it, if there is none. \
     */                                                                                            \
    ENTRY(GetSubModelInfo, bool(ResourceHandle hGeometry, u32 uiSubModel, SubModelInfo&))          \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetGeometryStaticMorph,                                                                  \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMorph, StaticMorph*))             \
    /* Does nothing: a geometry slot is added with AddAuxGeometry. */                              \
    ENTRY(SetGeomCount, void(GameObjHandle, GetObjParams*, u32 uiCount))                           \
    /* Always 1, whatever slots AddAuxGeometry has added. */                                       \
    ENTRY(GetGeomCount, u32(GameObjHandle, GetObjParams*))                                         \
    /* SetGeometry for one geometry slot. */                                                       \
    ENTRY(SetGeometryByGeom,                                                                       \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, ResourceHandle hGeometry))              \
    /* GetGeometry for one geometry slot. */                                                       \
    ENTRY(GetGeometryByGeom, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiGeomId))           \
    /* GetNbLODs for one slot, answered by the first object with a geometry there. */              \
    ENTRY(GetNbLODsByGeom, u32(GameObjHandle, GetObjParams*, u32 uiGeomId))                        \
    /* Adds a geometry in a new slot of the first object selected; the slot, or -1. */             \
    ENTRY(AddAuxGeometry, int(GameObjHandle, GetObjParams*, ResourceHandle hGeometry))             \
    /* Empties a slot that AddAuxGeometry filled; false if it could not. */                        \
    ENTRY(RemoveAuxGeometry, bool(GameObjHandle, GetObjParams*, u32 uiGeomId))                     \
    /* The bone of that name; kBoneIDNone if none. */                                              \
    ENTRY(FindBoneIndexFromCRC, BoneID(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    /* A bone's world rows, each pointer may be null; the identity for a bad bone or none. */      \
    ENTRY(BoneGetWorldPos, void(GameObjHandle, GetObjParams*, BoneID, BUVector3 * pRight,          \
                                BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))             \
    /* Places a bone in the world; what is null stays, and up and at go together. */               \
    ENTRY(BoneSetWorldPos, void(GameObjHandle, GetObjParams*, BoneID, const BUVector3* pUp,        \
                                const BUVector3* pAt, const BUVector3* pTrans))                    \
    /* A bone's rows relative to its parent, each pointer may be null; all zeros for a bad bone.   \
     */                                                                                            \
    ENTRY(BoneGetLocalPos, void(GameObjHandle, GetObjParams*, BoneID, BUVector3 * pRight,          \
                                BUVector3 * pUp, BUVector3 * pAt, BUVector3 * pTrans))             \
    /* Places a bone relative to its parent; what is null stays, and up and at go together. */     \
    ENTRY(BoneSetLocalPos, void(GameObjHandle, GetObjParams*, BoneID, const BUVector3* pUp,        \
                                const BUVector3* pAt, const BUVector3* pTrans))                    \
    /* How many bones its hierarchy has; 0 for none. */                                            \
    ENTRY(BoneGetNb, u8(GameObjHandle, GetObjParams*))                                             \
    /* Defers the work of the bone setters that follow until EndMultiBoneUpdate. */                \
    ENTRY(BeginMultiBoneUpdate, void(GameObjHandle, GetObjParams*))                                \
    /* Does the work deferred since BeginMultiBoneUpdate, once. */                                 \
    ENTRY(EndMultiBoneUpdate, void(GameObjHandle, GetObjParams*))                                  \
    /* The index of its motion trail of that name; 0xFFFFFFFF if none. */                          \
    ENTRY(FindMotionTrailIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))               \
    /* How many motion trails it leaves; 0 for none. */                                            \
    ENTRY(MotionTrailGetCount, u32(GameObjHandle, GetObjParams*))                                  \
    /* Starts or stops one of its motion trails. */                                                \
    ENTRY(MotionTrailSetEnable, void(GameObjHandle, GetObjParams*, bool bEnable, u32 uiIdx))       \
    /* Freezes or resumes one of its motion trails. */                                             \
    ENTRY(MotionTrailSetPause, void(GameObjHandle, GetObjParams*, bool bPause, u32 uiIdx))         \
    /* Whether one of its motion trails follows its bone as animated. */                           \
    ENTRY(MotionTrailSetFollowAnimation,                                                           \
          void(GameObjHandle, GetObjParams*, bool bFollow, u32 uiIdx))                             \
    /* A trail resource's shortest length and where it begins to fade, in metres; leaves both for  \
     * a bad handle. */                                                                            \
    ENTRY(MotionTrailGetFadeLength,                                                                \
          void(ResourceHandle, float& fMinLength, float& fStartFadeLength))                        \
    /* Sets a trail resource's shortest length and where it begins to fade, in metres. */          \
    ENTRY(MotionTrailSetFadeLength,                                                                \
          void(ResourceHandle, float fMinLength, float fStartFadeLength))                          \
    /* Scales the time of all of its motion trails; 1 is normal speed. */                          \
    ENTRY(MotionTrailSetTimeScale, void(GameObjHandle, GetObjParams*, float fTimeScale))           \
    /* The time scale of its motion trails; 0 for none. */                                         \
    ENTRY(MotionTrailGetTimeScale, float(GameObjHandle, GetObjParams*))                            \
    /* The slot-0 material of that name; 0xFFFFFFFF if none. */                                    \
    ENTRY(FindMaterialIndexFromCRC, u32(GameObjHandle, GetObjParams*, u32 uiCRC))                  \
    /* Tints all its materials by this RGBA in [0, 1]; alpha 0 takes the tint away. */             \
    ENTRY(MaterialSetColor, void(GameObjHandle, GetObjParams*, const BUVector4& vColor))           \
    /* Its tint in [0, 1], zero if none; answers for the last object selected and leaves it for    \
     * none. */                                                                                    \
    ENTRY(MaterialGetColor, void(GameObjHandle, GetObjParams*, BUVector4 & vColor))                \
    /* Shows or hides one slot-0 material. */                                                      \
    ENTRY(MaterialSetEnable, void(GameObjHandle, GetObjParams*, u32 uiMatId, bool bEnable))        \
    /* Draws one slot-0 material with another of the same pass; nothing if the passes differ. */   \
    ENTRY(MaterialSwap, void(GameObjHandle, GetObjParams*, u32 uiSourceMat, u32 uiDestMat))        \
    /* A slot-0 material's distortion alpha and strength, and whether it distorts fully. */        \
    ENTRY(MaterialSetDistortion, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fAlpha,     \
                                      float fDistortion, bool bFullDistortion))                    \
    /* Reads those three; false, leaving them, for a bad material or none. */                      \
    ENTRY(MaterialGetDistortion, bool(GameObjHandle, GetObjParams*, u32 uiMatId, float& fAlpha,    \
                                      float& fDistortion, bool& bFullDistortion))                  \
    /* Sets a material's text from a string and its printf-style arguments, read afresh for each   \
     * match. */                                                                                   \
    ENTRY(MaterialSetText, void(GameObjHandle, GetObjParams*, u32 uiMatId, StringHandle, ...))     \
    /* Copies the first match's text, terminated, into pText of uiCapacity units; leaves it if     \
     * none. */                                                                                    \
    ENTRY(MaterialGetText,                                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, char16_t* pText, u32 uiCapacity))        \
    /* Gives a material's text another style. */                                                   \
    ENTRY(MaterialSetTextStyle,                                                                    \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, ResourceHandle hStyle))                  \
    /* The style of a material's text; kResourceHandleInvalid if none. */                          \
    ENTRY(MaterialGetTextStyle, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiMatId))         \
    /* Sets one of the colours, RGBA in [0, 1], that its text's tags pick; nothing for id 4 or     \
     * more. */                                                                                    \
    ENTRY(MaterialSetTextAlternateColor,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiColorID, const BUVector4& vColor)) \
    /* Reads one of those colours; leaves vColor for id 4 or more, or no text. */                  \
    ENTRY(MaterialGetTextAlternateColor,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiColorID, BUVector4 & vColor))      \
    /* Always zero on this console. */                                                             \
    ENTRY(MaterialGetSpecularColor, BUVector3(GameObjHandle, GetObjParams*, u32 uiMatId))          \
    /* Does nothing on this console. */                                                            \
    ENTRY(MaterialSetSpecularColor,                                                                \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, const BUVector3* pColor))                \
    /* Asks for a slot-0 material's second-stage textures. */                                      \
    ENTRY(MaterialLoadDiscardableData, void(GameObjHandle, GetObjParams*, u32 uiMatId))            \
    /* Gives back a slot-0 material's second-stage textures. */                                    \
    ENTRY(MaterialUnloadDiscardableData, void(GameObjHandle, GetObjParams*, u32 uiMatId))          \
    /* Whether a slot-0 material's second-stage textures are in memory. */                         \
    ENTRY(MaterialIsDiscardableDataLoaded, bool(GameObjHandle, GetObjParams*, u32 uiMatId))        \
    /* How many materials its slot-0 geometry has; 0 for none. */                                  \
    ENTRY(MaterialGetCount, u32(GameObjHandle, GetObjParams*))                                     \
    /* An empty string, names being not kept, for a material it has; null otherwise. */            \
    ENTRY(MaterialGetName, char*(GameObjHandle, GetObjParams*, u32 uiMatId))                       \
    /* Sets a material's text as it stands, already formatted. */                                  \
    ENTRY(MaterialSetFormatedText,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pText))                  \
    /* FindMaterialIndexFromCRC for one geometry slot. */                                          \
    ENTRY(FindMaterialIndexFromCRCByGeom,                                                          \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC))                              \
    /* Shows or hides the slot-0 alternative materials of that name. */                            \
    ENTRY(MaterialEnableMulti, void(GameObjHandle, GetObjParams*, u32 uiCRC, bool bEnable))        \
    /* Whether the first slot-0 alternative material of that name is shown; false for an instance. \
     */                                                                                            \
    ENTRY(MaterialIsMultiEnabled, bool(GameObjHandle, GetObjParams*, u32 uiCRC))                   \
    /* Does nothing on this console. */                                                            \
    ENTRY(MaterialSamplerOverride,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiSampler, ResourceHandle hTexture)) \
    /* Whether it has colour-key indices. */                                                       \
    ENTRY(HasColorKey, bool(GameObjHandle, GetObjParams*))                                         \
    /* How large a string would be on a material, as fractions of its text rectangle; zero for     \
     * none. */                                                                                    \
    ENTRY(MaterialGetTextStringDimensions,                                                         \
          BUVector2(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))           \
    /* The x of MaterialGetTextStringDimensions. */                                                \
    ENTRY(MaterialGetTextStringWidth,                                                              \
          float(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))               \
    /* The y of MaterialGetTextStringDimensions. */                                                \
    ENTRY(MaterialGetTextStringHeight,                                                             \
          float(GameObjHandle, GetObjParams*, u32 uiMatId, const char16_t* pString))               \
    /* How far its text is moved down its rectangle; 0 if none. */                                 \
    ENTRY(MaterialGetTextOffsetY, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    /* Moves its text down its rectangle by that much. */                                          \
    ENTRY(MaterialSetTextOffsetY, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOffset))  \
    /* Sets one sub-string of a subtitle string, formatted, on the first match; its length, 0 for  \
     * none. */                                                                                    \
    ENTRY(MaterialSetTextSubTitle, u32(GameObjHandle, GetObjParams*, u32 uiMatId,                  \
                                       StringHandle hText, u32 uiSubString, ...))                  \
    /* MaterialSetTextSubTitle with its arguments in a list. */                                    \
    ENTRY(MaterialSetTextSubTitleVA,                                                               \
          u32(GameObjHandle, GetObjParams*, u32 uiMatId, StringHandle hText, u32 uiSubString,      \
              std::va_list* pArgs))                                                                \
    /* Its text's opacity in [0, 1]; 1 if none. */                                                 \
    ENTRY(MaterialGetTextOpacity, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    /* Its text's opacity in [0, 1]. */                                                            \
    ENTRY(MaterialSetTextOpacity, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOpacity)) \
    /* How far its text is moved right along its rectangle; 0 if none. */                          \
    ENTRY(MaterialGetTextOffsetX, float(GameObjHandle, GetObjParams*, u32 uiMatId))                \
    /* Moves its text right along its rectangle by that much. */                                   \
    ENTRY(MaterialSetTextOffsetX, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fOffset))  \
    /* Gives a material back its authored text; 0xFFFFFFFF for the slot or material means all. */  \
    ENTRY(MaterialResetText, void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))        \
    /* MaterialSetEnable for one geometry slot. */                                                 \
    ENTRY(MaterialSetEnableByGeom,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, bool bEnable))             \
    /* Always zero on this console. */                                                             \
    ENTRY(MaterialGetSpecularColorByGeom,                                                          \
          BUVector3(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                      \
    /* Does nothing on this console. */                                                            \
    ENTRY(MaterialSetSpecularColorByGeom,                                                          \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, const BUVector3* pColor))  \
    /* MaterialSwap for one geometry slot. */                                                      \
    ENTRY(MaterialSwapByGeom,                                                                      \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiSourceMat, u32 uiDestMat))        \
    /* Does nothing on this console. */                                                            \
    ENTRY(MaterialSamplerOverrideByGeom,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, u32 uiSampler,             \
               ResourceHandle hTexture))                                                           \
    /* MaterialEnableMulti for one geometry slot. */                                               \
    ENTRY(MaterialEnableMultiByGeom,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC, bool bEnable))               \
    /* MaterialIsMultiEnabled for one geometry slot. */                                            \
    ENTRY(MaterialIsMultiEnabledByGeom,                                                            \
          bool(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiCRC))                             \
    /* The animation of that name on a slot-0 material; kMaterialAnimHandleInvalid if none. */     \
    ENTRY(FindMaterialAnimHandleFromCRC,                                                           \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiCRC))                \
    /* Stops the animation on a slot-0 material. */                                                \
    ENTRY(MaterialAnimStop, void(GameObjHandle, GetObjParams*, u32 uiMatId))                       \
    /* Pauses or resumes the animation on a slot-0 material. */                                    \
    ENTRY(MaterialAnimPause, void(GameObjHandle, GetObjParams*, u32 uiMatId, bool bPause))         \
    /* Moves the animation on a slot-0 material to this time, in seconds. */                       \
    ENTRY(MaterialAnimSetTime, void(GameObjHandle, GetObjParams*, u32 uiMatId, float fTime))       \
    /* Scales the speed of the animation on a slot-0 material; 1 is normal. */                     \
    ENTRY(MaterialAnimSetSpeedScale,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiMatId, float fSpeedScale))                      \
    /* That speed scale; 0 with no animation playing or for none. */                               \
    ENTRY(MaterialAnimGetSpeedScale, float(GameObjHandle, GetObjParams*, u32 uiMatId))             \
    /* Plays a material animation; the notify object may be invalid. */                            \
    ENTRY(MaterialAnimPlay, void(GameObjHandle, GetObjParams*, u32, MaterialAnimHandle,            \
                                 MaterialAnimPlayFlags_e uiFlags, GameObjHandle hNotify,           \
                                 GetObjParams * pNotifyParams))                                    \
    /* The playing animation's length in seconds; 0 with none playing. */                          \
    ENTRY(MaterialAnimGetDuration, float(GameObjHandle, GetObjParams*, u32 uiMatId))               \
    /* Keeps an update-frequency flag that nothing on this console reads. */                       \
    ENTRY(MaterialAnimSetEnableUpdateFrequency, void(GameObjHandle, GetObjParams*, bool bEnable))  \
    /* The playing animation's time in seconds; 0 with none playing. */                            \
    ENTRY(MaterialAnimGetTime, float(GameObjHandle, GetObjParams*, u32 uiMatId))                   \
    /* FindMaterialAnimHandleFromCRC for one geometry slot. */                                     \
    ENTRY(FindMaterialAnimHandleFromCRCByGeom,                                                     \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, u32 uiCRC))  \
    /* How many animations a slot-0 material carries; 0 for none. */                               \
    ENTRY(MaterialAnimGetCount, u32(GameObjHandle, GetObjParams*, u32 uiMatId))                    \
    /* The handle of a material's animation by index, checking nothing. */                         \
    ENTRY(MaterialAnimGetHandle,                                                                   \
          MaterialAnimHandle(GameObjHandle, GetObjParams*, u32 uiMatId, u32 uiAnim))               \
    /* MaterialAnimPlay on a material and animation named by CRC, in one slot. */                  \
    ENTRY(MaterialAnimPlayByGeomAndCRC,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, u32 uiAnimCRC,            \
               MaterialAnimPlayFlags_e uiFlags, GameObjHandle hNotify,                             \
               GetObjParams * pNotifyParams))                                                      \
    /* MaterialAnimStop on a material named by CRC, in one slot. */                                \
    ENTRY(MaterialAnimStopByGeomAndCRC,                                                            \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                          \
    /* MaterialAnimPause on a material named by CRC, in one slot. */                               \
    ENTRY(MaterialAnimPauseByGeomAndCRC,                                                           \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, bool bPause))             \
    /* MaterialAnimGetDuration on a material named by CRC, in one slot. */                         \
    ENTRY(MaterialAnimGetDurationByGeomAndCRC,                                                     \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    /* MaterialAnimSetTime on a material named by CRC, in one slot. */                             \
    ENTRY(MaterialAnimSetTimeByGeomAndCRC,                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, float fTime))             \
    /* MaterialAnimGetTime on a material named by CRC, in one slot. */                             \
    ENTRY(MaterialAnimGetTimeByGeomAndCRC,                                                         \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    /* MaterialAnimSetSpeedScale on a material named by CRC, in one slot. */                       \
    ENTRY(MaterialAnimSetSpeedScaleByGeomAndCRC,                                                   \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC, float fSpeedScale))       \
    /* MaterialAnimGetSpeedScale on a material named by CRC, in one slot. */                       \
    ENTRY(MaterialAnimGetSpeedScaleByGeomAndCRC,                                                   \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                         \
    /* MaterialAnimGetCount on a material named by CRC, in one slot. */                            \
    ENTRY(MaterialAnimGetCountByGeomAndCRC,                                                        \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatCRC))                           \
    /* What the playing animation puts in place of one slot-0 material value; false if nothing. */ \
    ENTRY(MaterialAnimGetCurrentValueByType,                                                       \
          bool(GameObjHandle, GetObjParams*, u32 uiMatId, CMMaterialAnimationTypes_e,              \
               u32 uiAdditionalInfo, BUVector4 & vResult))                                         \
    /* MaterialAnimGetCurrentValueByType for one geometry slot. */                                 \
    ENTRY(MaterialAnimGetCurrentValueByTypeByGeom,                                                 \
          bool(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId,                            \
               CMMaterialAnimationTypes_e, u32 uiAdditionalInfo, BUVector4 & vResult))             \
    /* MaterialAnimStop for one geometry slot. */                                                  \
    ENTRY(MaterialAnimStopByGeom, void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))   \
    /* MaterialAnimPause for one geometry slot. */                                                 \
    ENTRY(MaterialAnimPauseByGeom,                                                                 \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, bool bPause))              \
    /* MaterialAnimSetTime for one geometry slot. */                                               \
    ENTRY(MaterialAnimSetTimeByGeom,                                                               \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, float fTime))              \
    /* MaterialAnimSetSpeedScale for one geometry slot. */                                         \
    ENTRY(MaterialAnimSetSpeedScaleByGeom,                                                         \
          void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId, float fSpeedScale))        \
    /* MaterialAnimGetSpeedScale for one geometry slot. */                                         \
    ENTRY(MaterialAnimGetSpeedScaleByGeom,                                                         \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    /* MaterialAnimPlay for one geometry slot. */                                                  \
    ENTRY(MaterialAnimPlayByGeom, void(GameObjHandle, GetObjParams*, u32 uiGeomId, u32,            \
                                       MaterialAnimHandle, MaterialAnimPlayFlags_e uiFlags,        \
                                       GameObjHandle hNotify, GetObjParams * pNotifyParams))       \
    /* MaterialAnimGetDuration for one geometry slot. */                                           \
    ENTRY(MaterialAnimGetDurationByGeom,                                                           \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    /* MaterialAnimGetTime for one geometry slot. */                                               \
    ENTRY(MaterialAnimGetTimeByGeom,                                                               \
          float(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                          \
    /* MaterialAnimGetCount for one geometry slot. */                                              \
    ENTRY(MaterialAnimGetCountByGeom,                                                              \
          u32(GameObjHandle, GetObjParams*, u32 uiGeomId, u32 uiMatId))                            \
    /* The bone's parent bone; kBoneIDNone for the root, a bad bone or none. */                    \
    ENTRY(BoneGetParent, BoneID(GameObjHandle, GetObjParams*, BoneID uiBone))                      \
    /* BoneSetWorldPos from an orientation whose row lengths give the scale; either may be null.   \
     */                                                                                            \
    ENTRY(BoneSetWorldPosOri, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix3* pOri,    \
                                   const BUVector3* pTrans))                                       \
    /* BoneSetWorldPos from a whole matrix, row lengths as scale; nothing if it is null. */        \
    ENTRY(BoneSetWorldTrans, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix4* pMat))    \
    /* BoneSetLocalPos from an orientation whose row lengths give the scale; either may be null.   \
     */                                                                                            \
    ENTRY(BoneSetLocalPosOri, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix3* pOri,    \
                                   const BUVector3* pTrans))                                       \
    /* BoneSetLocalPos from a whole matrix, row lengths as scale; nothing if it is null. */        \
    ENTRY(BoneSetLocalTrans, void(GameObjHandle, GetObjParams*, BoneID, const BXMatrix4* pMat))    \
    /* Does nothing on this console. */                                                            \
    ENTRY(SetZPriority, void(GameObjHandle, GetObjParams*, u8 uiPriority))                         \
    /* Always 0 on this console. */                                                                \
    ENTRY(GetZPriority, u8(GameObjHandle, GetObjParams*))                                          \
    /* The resource that gives one of its motion trails its look; kResourceHandleInvalid if none.  \
     */                                                                                            \
    ENTRY(MotionTrailGetResourceHandle, ResourceHandle(GameObjHandle, GetObjParams*, u32 uiIdx))   \
    /* How long a trail resource's trail lasts, in seconds; 0 for a bad handle. */                 \
    ENTRY(MotionTrailGetDuration, float(ResourceHandle))                                           \
    /* Sets its light mask; with the hierarchy flag on the last found, its direct children's too.  \
     */                                                                                            \
    ENTRY(SetLightEffectMask, void(GameObjHandle, GetObjParams*, u32 uiLightMask))                 \
    /* A function that rewrites its camera-facing matrix each time it is drawn so; null for none.  \
     */                                                                                            \
    ENTRY(SetCustomCalcWorldTransform,                                                             \
          void(GameObjHandle, GetObjParams*, void (*pfnCustom)(const BUMatrix&, BUMatrix&)))
API_DECLARE_TABLE(API3dObj, 178);
