#pragma once

#include "Platform/Types.h"

enum GOFlags_e : int {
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

/// The ids in GOGameObj::mComponentArray, and the types of their values.
enum GOComponents_e : u32 {
    kGOComponent_ParamBlocks = 1,      ///< GLParamBlockArray*
    kGOComponent_Variables = 2,        ///< BUArray<GLVariable*>*
    kGOComponent_Physic = 3,           ///< PSRigidBodyGO*
    kGOComponent_Logic = 4,            ///< GLLogicInstance*, the first
    kGOComponent_Deactivable = 6,      ///< GODeactivableItem*
    kGOComponent_PackagePausable = 8,  ///< u32
    kGOComponent_Parent = 9,           ///< GOGameObj*
    kGOComponent_Sibling = 10,         ///< GOGameObj*
    kGOComponent_Child = 11,           ///< GOGameObj*
    kGOComponent_ParentBone = 12,      ///< BoneID
    kGOComponent_AudioObjects = 13,    ///< ADAudioObjectByBone*, the newest
    kGOComponent_Timers = 14,          ///< GOTimer*, the newest
    kGOComponent_UsedResources = 16,   ///< RZRefResourceArrayRef*
    kGOComponent_TimeScale = 17,       ///< float
    kGOComponent_Scale = 18,           ///< BUVector3*; an x of 0 means not known
    kGOComponent_PrimGroup = 19,       ///< PSPrimGroup*
    kGOComponent_SoftBodyAnchors = 20, ///< u32
    kGOComponent_NbPhysicPrims = 21,   ///< u32
    kGOComponent_Redirect = 23,        ///< GameObjHandle of who gets its messages
    kGOComponent_Lock = 24,            ///< GOCriticalSectionRef*
};
