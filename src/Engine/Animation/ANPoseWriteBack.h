#pragma once

// The steps by which a finished pose reaches a 3D object: its bones' matrices, its morph weights
// and the sphere around its bones.

#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "BaseUtils/Math/BUShapes.h"

#include <span>

struct ANAnimBuffer;
struct CMHierarchyNode;

/// Main thread; the frames and weights are the 3D object's.
class ANPoseWriteBack {
public:
    /// From the first bone on: a bone that the pose holds gets its local matrix from its
    /// transform, and every bone's world matrix, in the object's space, follows from its parent's.
    /// With nodes given, the sphere grows by each bone's. Returns whether a local matrix changed.
    static bool WriteBones(const ANAnimBuffer& pose, std::span<BUFrame> frames, u32 uiFirstBone,
                           const CMHierarchyNode* pNodes, BUSphere& sphere, bool& bSphereStarted);

    /// Parents come before their children.
    static void UpdateWorld(BUFrame& bone)
    {
        if (bone.mpParent == bone.mpRoot)
            bone.mWorldMat = bone.mLocalMat;
        else
            BUPoseMath::Multiply(bone.mLocalMat, bone.mpParent->mWorldMat, bone.mWorldMat);
    }

    /// A bone whose sphere has no radius adds nothing; the first that has one starts the result.
    static void BSphereComputeBone(const CMHierarchyNode& node, const BUFrame& frame,
                                   BUSphere& result, bool& bInit);

    /// A weight that the pose leaves unset reaches the mesh as 0.
    static void CopyMorphs(const ANAnimBuffer& pose, std::span<float> weights);
};
