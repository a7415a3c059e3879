#pragma once

// The records of a body in a package. See docs/formats/bodies.md.

#include "API/APICollision.h"
#include "BaseUtils/Math/BUMatrix.h"

/// Distances to the nearest camera; 0 or less stands for never.
struct CMUpdatePhysicFrequencyParams {
    float fVisibleDistanceToPause = 0.0f;
    float fHiddenDistanceToPause = 0.0f;
};

struct CMUpdatePhysicAutoDeactivateParams {
    float fDistanceToDeactivate = 0.0f;
};

struct CMChunkGOPhysic {
    static constexpr u32 kStoredSize = 16;

    PSPhysicFlags_e uiFlags{};
    CMUpdatePhysicFrequencyParams updateFrequencyParams;
    CMUpdatePhysicAutoDeactivateParams autoDeactivateParams;
};

struct CMColPrimDef {
    static constexpr u32 kStoredSize = 120;
    static constexpr u32 kNoParent = 0xFFFFFFFF;

    /// What follows, in this order, before the shape.
    enum DataFlags_e : u32 {
        kData_RigidBody = 0x1,
        kData_Ragdoll = 0x8,
    };

    CMColPrimTypes_e uiType;
    u32 uiParent; ///< A bone.
    BUMatrix transform;
    PSPrimFlags_e uiFlags;
    u32 uiDataFlags;
    u64 uiCollisionType;
    u64 uiCollisionCollide;
    u64 uiCollisionDisable;
    u64 uiCollisionNoCR;
    u32 uiSurfaceTypeObj;
};

struct CMColPrimRBDef {
    float fMass = 0.0f;
    BUVector3 vCenterOfMass{0.0f}; ///< In the shape's space.
};

struct CMColPrimRagdollDef {
    static constexpr u32 kNoPrim = 0xFFFFFFFF;

    u32 uiCorrespondingColPrimCRC = kNoPrim;
};
