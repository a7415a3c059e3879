#pragma once

#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANConstraint.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"

/// Turns up to four bones toward their targets, each within its joint's cone when its group has
/// one. All records share one smoothed target point, which follows the latest resolved point at
/// each record's reaction speed (a fraction a second). Main thread only.
class ANProceduralBoneTrack : public ANProcedural {
public:
    static constexpr u32 kMaxRecords = 4;

    ANProceduralBoneTrack() : ANProceduralBoneTrack(kAnimation_BoneTrack) {}

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    /// Takes the records' targets in order, up to the first that does not check.
    bool UpdateTarget(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    /// Starts from the records, which the caller checked; at most kMaxRecords.
    void PlayBoneTrack(ANAnimationHandler& handler, const AnimCueProcBoneTrack* pRecords,
                       u32 uiCount);
    bool BoneUpdate(ANAnimationHandler& handler, ANProcUpdate& update, u32 uiRecord);

    AnimCueProcBoneTrack mpBTParams[kMaxRecords];
    u32 muiBTParamsCount = 0;
    ANProcTargetSaved mpTarget[kMaxRecords];
    BUVector3 mvCurWorldTarget{0.0f};
    BUVector3 mvDesiredWorldTarget{0.0f};
    ANConstraint mpConstraints[kMaxRecords];
    bool mbDesiredWorldTargetSet = false;

protected:
    explicit ANProceduralBoneTrack(AnimationType_e eType) : ANProcedural(eType) {}
};

/// Spreads one look-at over a chain of up to four bones that ends in the named one: the bones
/// before the last turn part of the way, by how much of the chain's summed twist the aim asks
/// for, and the last one aims. Every bone of the chain needs a cone, all about one axis.
class ANProceduralMultiBoneTrack final : public ANProceduralBoneTrack {
public:
    ANProceduralMultiBoneTrack() : ANProceduralBoneTrack(kAnimation_MultiBoneTrack) {}

    static ANProcedural* Make(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount);

    void PlayProc(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateTarget(ANAnimationHandler& handler, AnimCueParams* pParams, u32 uiCount) override;
    bool UpdateProc(ANAnimationHandler& handler, ANProcUpdate& update) override;

    ProceduralTarget mTarget;
    ANConstraint mTotalConstraint;
};
