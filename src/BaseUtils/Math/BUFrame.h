#pragma once

#include "BaseUtils/Math/BUMatrix.h"

/// Where a game object or a bone is. Links run from child to parent only, and own nothing.
/// The matrices start uninitialised.
struct BUFrame {
    BUMatrixAligned mWorldMat; ///< In world space; for a bone, in the space of its object.
    BUMatrixAligned mLocalMat; ///< Relative to the parent.
    BUFrame* mpParent = nullptr;
    BUFrame* mpRoot = nullptr; ///< For a bone, the frame of its object.

    BUMatrix& GetWorldMat() { return mWorldMat; }
    BUMatrix& GetLocalMat() { return mLocalMat; }
    const BUMatrix& GetWorldMat() const { return mWorldMat; }
    const BUMatrix& GetLocalMat() const { return mLocalMat; }
    const BUMatrix& GetBoneObjSpaceMat() const { return mWorldMat; }

    /// In world space, for a bone too.
    [[nodiscard]] BUMatrix ComputeWorldMat() const
    {
        return mpRoot ? mWorldMat * mpRoot->mWorldMat : GetWorldMat();
    }
    void GetWorldMat(BUMatrix& out) const { out = ComputeWorldMat(); }

    void RemoveChild(BUFrame* pChild) { pChild->mpParent = nullptr; }
};
