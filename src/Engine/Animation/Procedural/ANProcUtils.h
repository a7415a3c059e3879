#pragma once

// Small steps that several procedural controllers share.

#include "API/APIGameObjTypes.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUTransform.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

class ANAnimationHandler;
struct CMHierarchyNode;

struct ANProcUtils {
    /// The hierarchy's node of a bone; the bone must be valid.
    static const CMHierarchyNode& Node(const ANAnimationHandler& handler, BoneID uiBone);
    /// The bone's parent, or kBoneIDNone for a root.
    static BoneID Parent(const ANAnimationHandler& handler, BoneID uiBone);
    [[nodiscard]] static u32 BonesCount(const ANAnimationHandler& handler);

    /// The bone's transform as the output holds it, else the input, else the hierarchy's
    /// default one.
    static CMTransforms CurrentTransform(const ANAnimationHandler& handler, const ANAnimBuffer& out,
                                         const ANAnimBuffer* pIn, BoneID uiBone);
    /// Puts a bone's transform into the pose and marks it present.
    static void WriteBone(ANAnimBuffer& buffer, BoneID uiBone, const CMTransforms& trs);

    /// The smoothing blend of the controllers: spherical, the short way round, and not
    /// renormalised; its scalar part is clamped to [-1, 1]. With `bFlipFirst` it is p, not q,
    /// whose sign turns when they lie in opposite hemispheres.
    static BUQuaternion Blend(const BUQuaternion& p, const BUQuaternion& q, float fT,
                              bool bFlipFirst = false);
};
