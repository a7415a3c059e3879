#pragma once

#include "API/APIGameObjTypes.h"
#include "Engine/Animation/ANAnimationHandler.h"

class ANAnimationKF;
struct ANAnimBuffer;

/// Where a keyframe slot's displacement bone was at its last update, in the pose's space.
struct ANMoveByAnim {
    /// Keeps the bone.
    void Reset()
    {
        vTransCurrentFrame = kvZero;
        vTransLastFrame = kvZero;
        rotCurrentFrame = BUQuaternion::Identity();
        rotLastFrame = BUQuaternion::Identity();
    }

    BoneID uiMoveBoneId = kBoneIDNone; ///< The object's bone.
    BUVector3 vTransCurrentFrame = kvZero;
    BUVector3 vTransLastFrame = kvZero;
    BUQuaternion rotCurrentFrame = BUQuaternion::Identity();
    BUQuaternion rotLastFrame = BUQuaternion::Identity();
};

/// One update's root motion: from the slot's state and its evaluated pose to a displacement.
struct ANJobMoveByAnim {
    float fPreviousTime = 0.0f;
    float fCurrentTime = 0.0f;
    float fMoveWeight = 1.0f;
    bool bRotationAnim = false; ///< The bone's turn moves the object too.
    ANMoveByAnim moveByAnimInfo;
    ANMoveByAnimDisplacements curMove;
    ANAnimationKF* pAnimKF = nullptr;
    ANAnimationHandler* pAnimHandler = nullptr;
};
