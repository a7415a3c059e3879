#pragma once

#include "API/APIFlags.h"
#include "Platform/Types.h"

/// The flags of a game object.
enum GOFlags_e : int {
    kGOFlag_None = 0,
    kGOFlag_Active = 0x1,
    kGOFlag_Paused = 0x2,
    kGOFlag_PackagePaused = 0x4,
    kGOFlag_PhysicSkipped = 0x8, ///< In this frame.
    kGOFlag_IgnorePackageTimeScale = 0x10,
    kGOFlag_Hidden = 0x20,
    kGOFlag_IgnoreEngineTimeScale = 0x40,
    kGOFlag_AutoActive = 0x80, ///< Not stopped for being far from the reference objects.
    kGOFlag_ActivateQueued = 0x200,
    kGOFlag_DeactivateQueued = 0x400,
    kGOFlag_ShownByHUD = 0x800,
    kGOFlag_Copy = 0x2000,
    kGOFlag_NotHitTestable = 0x4000,
    kGOFlag_IgnoreParentScale = 0x20000,
    kGOFlag_PausedByOther = 0x200000,
    kGOFlag_InGOMgrList = 0x1000000, ///< Its package is active.
    kGOFlag_Registered = 0x4000000,  ///< With the logic, the physics and the renderer.
    kGOFlag_Killed = 0x20000000,

    kGOFlags_Running = kGOFlag_Active | kGOFlag_AutoActive,
    kGOFlags_AnyPaused = kGOFlag_Paused | kGOFlag_PackagePaused,
    kGOFlags_RequestQueued = kGOFlag_ActivateQueued | kGOFlag_DeactivateQueued,

    /// Those that a file may set and that a copy takes over.
    kGOFlags_Settings = kGOFlag_Active | kGOFlag_Paused | kGOFlag_IgnorePackageTimeScale |
                        kGOFlag_Hidden | kGOFlag_IgnoreEngineTimeScale | kGOFlag_NotHitTestable |
                        kGOFlag_IgnoreParentScale,
};
API_FLAG_OPERATORS(GOFlags_e)

/// The bits of GO3dObjBC::mui3dObjFlags.
enum GO3dObjFlags_e : u32 {
    k3dObjFlag_None = 0,
    k3dObjFlag_AccurateBSphere = 0x2, ///< Bounded by the spheres of its bones.
    k3dObjFlag_HeatProof = 0x4,
    k3dObjFlag_InstanceSource = 0x8,
    k3dObjFlag_MultiBoneUpdate = 0x80,
    k3dObjFlag_RenderHeat = 0x100, ///< Drawn in the heat pass.
    k3dObjFlag_NoLODTransition = 0x200,
    k3dObjFlag_LightGrid = 0x800,
    k3dObjFlag_ProbeSet = 0x2000,
    k3dObjFlag_Dome = 0x4000,
    k3dObjFlag_CastHalo = 0x8000, ///< Glows.
    k3dObjFlag_FaceCamera = 0x10000,
    k3dObjFlag_NotRendered = 0x20000,
    k3dObjFlag_Haloed = 0x80000,                    ///< In the graphics manager's list.
    k3dObjFlag_NoMatAnimUpdateFrequency = 0x200000, ///< Its materials play on every frame.
    k3dObjFlag_Distortion = 0x400000,
    k3dObjFlag_HideHalo = 0x800000,  ///< Cuts the glow of others out where it lies.
    k3dObjFlag_Deferred = 0x1000000, ///< Drawn after the effects on the opaque picture.
    k3dObjFlag_HaloHiddenByOccluders = 0x2000000,
    k3dObjFlag_StaticHierarchy = 0x4000000,
    k3dObjFlag_ShadowReceiver = 0x8000000, ///< In the object shadows' list of receivers.
    k3dObjFlag_CutsceneRoot = 0x20000000,  ///< A cutscene's animated root places the object.
    k3dObjFlag_ShadowGrouped = 0x40000000, ///< For this frame: its shadow is part of a group.
    k3dObjFlag_NoOwnShadow = 0x80000000,   ///< For this frame: it casts no shadow of its own.

    /// Both put an object in the graphics manager's list of haloed objects.
    k3dObjFlags_Haloed = k3dObjFlag_CastHalo | k3dObjFlag_HideHalo,
    /// Those that a record may set, and that go to a copy.
    k3dObjFlags_Settings = k3dObjFlag_AccurateBSphere | k3dObjFlag_HeatProof |
                           k3dObjFlag_LightGrid | k3dObjFlag_FaceCamera | k3dObjFlag_NotRendered |
                           k3dObjFlag_Distortion | k3dObjFlag_Deferred,
};
API_FLAG_OPERATORS(GO3dObjFlags_e)

/// The flags of a light, with exactly one type bit.
enum GOLightFlags_e : u32 {
    kLightFlag_None = 0,
    kLightFlag_Ambient = 0x8,
    kLightFlag_Point = 0x10,
    kLightFlag_Spot = 0x20,
    kLightFlag_Directional = 0x40,
    kLightFlag_Cast3dObjShadow = 0x80,
    kLightFlag_CastLightShadow = 0x100,
    kLightFlag_CastShadowMap = 0x200,
    kLightFlag_ForceShadowMap = 0x2000,
    kLightFlag_LightsEnvironment = 0x8000,
    kLightFlag_HUD = 0x20000,
    kLightFlag_CastLight = 0x40000, ///< Its intensity is above zero.
    kLightFlag_IrradianceEnv = 0x80000,
    kLightFlag_Area = 0x100000,

    kLightFlags_BlurLevel = 0xE00000, ///< Of its light shadows, from 0 to 7.
    kLightFlags_Type = kLightFlag_Ambient | kLightFlag_Point | kLightFlag_Spot |
                       kLightFlag_Directional | kLightFlag_IrradianceEnv | kLightFlag_Area,
};
API_FLAG_OPERATORS(GOLightFlags_e)

/// The flags of a camera.
enum GOCamFlags_e : u32 {
    kCamFlag_None = 0,
    kCamFlag_Parallel = 0x8,
    kCamFlag_Zoomed = 0x80,
    kCamFlag_HasRenderCam = 0x200,
    kCamFlag_Mirrored = 0x400,
    kCamFlag_ViewChanged = 0x10000000, ///< Its place on the screen; the renderer clears it.
    kCamFlag_RenderBestOccluders = 0x40000000,

    /// Those that a file may set and that a copy takes over.
    kCamFlags_Settings = kCamFlag_Parallel | kCamFlag_Zoomed | kCamFlag_Mirrored,
};
API_FLAG_OPERATORS(GOCamFlags_e)

/// The flags of a zone.
enum GOZoneFlags_e : u32 {
    kZoneFlag_None = 0,
    kZoneFlag_CubeMap = 0x1, ///< It takes one of the renderer's cube-map slots.
};
API_FLAG_OPERATORS(GOZoneFlags_e)

struct GetObjParams;

/// Names a game object: its slot in the upper 16 bits, the slot's generation in the lower.
using GameObjHandle = u32;

inline constexpr GameObjHandle kGameObjHandleCurrent = 0x80000001; ///< Whose logic is running.
inline constexpr GameObjHandle kGameObjHandleGetFirst = 0x80000002;
inline constexpr GameObjHandle kGameObjHandleFirst = kGameObjHandleGetFirst;
inline constexpr GameObjHandle kGameObjHandleGetNext = 0x80000003;
inline constexpr GameObjHandle kGameObjHandleGetAll = 0x80000004;
inline constexpr GameObjHandle kGameObjHandleLastFound = 0x80000006;
inline constexpr GameObjHandle kGameObjHandleNotLoaded = 0x80000010;
inline constexpr GameObjHandle kGameObjHandleInvalid = 0xFFFFFFFF;

/// The index of a bone in its object's hierarchy.
using BoneID = u32;
inline constexpr BoneID kBoneIDNone = 255;

enum GameObjectTypes_e : u16 {
    kGameObjectType_Invalid = 256,
    kGameObjectType_Base = 257,
    kGameObjectType_3dObj = 258,
    kGameObjectType_Emitter = 259,
    kGameObjectType_Light = 260,
    kGameObjectType_Camera = 261,
    kGameObjectType_Zone = 262,
    kGameObjectType_Spline = 263,
    kGameObjectType_Graph = 264,
    kGameObjectType_ProcMesh = 265,
    kGameObjectType_Any = 266,
};
