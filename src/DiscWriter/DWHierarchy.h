#pragma once

#include "BaseUtils/Math/BUTransform.h"
#include "DiscWriter/DWPackage.h"

#include <optional>

struct DWBone {
    std::string name;
    std::string parent = {}; ///< An earlier bone; empty for none.

    // Its rest pose, relative to its parent.
    BUVector3 vPosition = {};
    BUQuaternion qRotation = BUQuaternion::Identity();
    BUVector3 vScale = BUVector3(1.0f);

    u16 uiFlags = 0;
    BUSphere sphere = {}; ///< In its own space.
};

struct DWBoneBlendWeight {
    std::string bone;
    float fPosition = 1.0f;
    float fSpeed = 1.0f;
};

struct DWBoneConstraint {
    std::string bone;
    u32 uiType = 0; ///< 0x2 a hinge, 0x4 a cone.
    BUQuaternion qRotation = BUQuaternion::Identity();

    /// In radians. A hinge: the lower and the higher. A cone: the two swings and the twist.
    float fLimits[3] = {};
};

struct DWConstraintGroup {
    std::string name;
    std::vector<DWBoneConstraint> constraints;
};

/// A collision primitive, already in the form that the physics reads.
struct DWHierarchyPrim {
    std::string name;
    DWBytes record;
};

struct DWHierarchyDesc {
    std::vector<DWBone> bones;
    u8 uiSphereBone = 0;
    float fSphereRadiusCorrection = 0.0f;
    std::optional<u16> uiFlags = {}; ///< If left out, the flags of the bones decide them.
    float fAnimScale = 1.0f;
    std::vector<DWBoneBlendWeight> blendWeights = {};
    std::vector<DWHierarchyPrim> collisionPrims = {};
    std::vector<DWHierarchyPrim> ragdollPrims = {};
    std::vector<DWConstraintGroup> constraintGroups = {};
    std::string ragdollGroup = {}; ///< Empty for the first.
};

/// Meshes are bound to it in its rest pose. Throws for a bone that it does not have.
DWResource DWHierarchy(const std::string& name, const DWHierarchyDesc& desc);
