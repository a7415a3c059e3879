#pragma once

#include "API/APIGameObjTypes.h"
#include "Platform/Types.h"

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
