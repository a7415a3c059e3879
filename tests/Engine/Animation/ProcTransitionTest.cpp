// Transitions that start from a pose made for the occasion: the present pose frozen with some
// bones let go, and the present pose as an offset on the new animation.

#include "AnimRig.h"
#include "DiscWriter/DWBody.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/Procedural/ANProceduralTransitionBone.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Support/MathMatchers.h"

namespace {

/// Walking puts 10 in every bone's x, running 20; y is each animation's own time.
class ProcTransition : public AnimRig {
protected:
    void Build(bool bWithBody)
    {
        AddAnim("walk", 10.0f, 4.0f);
        AddAnim("run", 20.0f, 4.0f);
        level.Add(DWAnimTree("tree", {"root", "", 0x1, 1.0f, {{"main", "walkCue"}}}));
        DWGameObj fig{.name = "fig",
                      .logics = {{"Probe"}},
                      .references = {{kCMResourceType_AnimTree, "tree"}}};
        for (const std::string& cue : cues)
            fig.references.push_back({kCMResourceType_AnimCue, cue});
        if (bWithBody)
            fig.chunks.push_back(DWBody{.prims = {{DWShape::Box({1, 1, 1}), 0.0f}}}.Chunk());
        logic.AddObject(level, fig.Resource(DW3dObj{.geometry = "body", .hierarchy = "bones"}));
        StartFigure();
        AnimCuePlayParams walk;
        walk.uiAnimCueFlags = kAnimCueFlag_Loop;
        Play("main", "walk", walk);
        engine->RunFrames(3);
    }

    void PlayProc(AnimCueProcPlayParams& record)
    {
        API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &record, 1);
    }

    [[nodiscard]] ANAnimSlot* Slot() const
    {
        ANOperationFastAccess access;
        ANAnimCue* pCue = Fig().GetAnimHandler()->ValidateAnimCue(Cue("main"), access, false, true);
        return pCue ? pCue->GetCurrentAnim() : nullptr;
    }

    [[nodiscard]] AnimationType_e SlotType() const
    {
        return Slot() ? Slot()->GetType() : kAnimation_Count;
    }
};

TEST_F(ProcTransition, AnOffsetTransitionStartsFromThePriorPoseAndFadesIntoTheNewAnimation)
{
    Build(true);
    const BUVector3 before[] = {Pose(0), Pose(1), Pose(2)};
    ASSERT_NEAR(before[0].x, 10.0f, 1e-4f);

    AnimCueProcTransitionAdd add;
    add.hAnimCueHandle = Res("runCue");
    add.fTransitionDuration = 2.0f;
    PlayProc(add);
    ASSERT_EQ(SlotType(), kAnimation_ProcTransitionAdd);

    // The first frame is the prior pose, moved on only by the time that running has played.
    engine->RunFrames();
    // Once the transition ends, running is the cue's own slot.
    const auto RunTime = [&] {
        const ANAnimSlot* pSlot = Slot();
        if (pSlot->IsTransition())
            pSlot = static_cast<const ANAnimationTrans*>(pSlot)->GetIncomingCue()->GetCurrentAnim();
        return pSlot->GetTime();
    };
    ASSERT_GT(RunTime(), 0.0f);
    for (u32 b = 0; b < kBones; ++b) {
        EXPECT_NEAR(Pose(b).x, before[b].x, 1e-4f) << b;
        EXPECT_NEAR(Pose(b).y, before[b].y + RunTime(), 1e-4f) << b;
    }
    // The offset's weight then falls along s(u) = u²(3 − 2u): a half at half the duration, and
    // only running remains at the end.
    float fLastX = Pose(0).x;
    while (RunTime() < 1.0f) {
        engine->RunFrames();
        EXPECT_GE(Pose(0).x, fLastX);
        fLastX = Pose(0).x;
    }
    EXPECT_NEAR(Pose(0).x, 15.0f, 0.3f);
    while (RunTime() < 2.1f)
        engine->RunFrames();
    EXPECT_NEAR(Pose(0).x, 20.0f, 1e-4f);
    EXPECT_NEAR(Pose(2).x, 20.0f, 1e-4f);
}

TEST_F(ProcTransition, AnOffsetTransitionIsRefusedWithoutABodyOrWithAWrongRecord)
{
    Build(false);
    AnimCueProcTransitionAdd add;
    add.hAnimCueHandle = Res("runCue");
    add.fTransitionDuration = 1.0f;
    PlayProc(add);
    EXPECT_EQ(SlotType(), kAnimation_AnimationKF);

    AnimCueProcTransitionAdd noDuration;
    noDuration.hAnimCueHandle = Res("runCue");
    AnimCueProcTransitionAdd shortRecord = add;
    shortRecord.uiSizeof = 56;
    AnimCueProcTransitionAdd notACue = add;
    notACue.hTargetAnimCueHandle = Res("run");
    for (AnimCueProcTransitionAdd* pRecord : {&noDuration, &shortRecord, &notACue}) {
        PlayProc(*pRecord);
        EXPECT_EQ(SlotType(), kAnimation_AnimationKF);
    }
    engine->RunFrames();
    EXPECT_NEAR(Pose(0).x, 10.0f, 1e-4f);
}

TEST_F(ProcTransition, AFrozenPoseHoldsButTheBonesItLetsGoFollowTheNewAnimation)
{
    Build(false);
    u32 uiLetGo[] = {0, 200};
    AnimCueProcTransition frozen;
    frozen.hAnimCueToTransitionTo = Res("runCue");
    frozen.fProcTransitionDuration = 100.0f;
    frozen.uiProcTransition = kTransition_CrossFade;
    frozen.puiNotInTransitionBonesID = uiLetGo;
    frozen.uiNotInTransitionBonesCount = 2;
    PlayProc(frozen);
    ASSERT_EQ(SlotType(), kAnimation_AnimationTransition);
    // Both sides would play in a cross-fade; the frozen one cannot.
    EXPECT_EQ(static_cast<ANAnimationTrans*>(Slot())->muiTransition, kTransition_CrossFadePaused);

    // The frozen side starts at its first bone still held.
    const ANAnimSlot* pFrozen =
        static_cast<ANAnimationTrans*>(Slot())->GetOutgoingCue()->GetCurrentAnim();
    ASSERT_EQ(pFrozen->GetType(), kAnimation_AnimationStatic);
    EXPECT_EQ(static_cast<const ANAnimStatic*>(pFrozen)->GetBuffer()->uiFirstUsedBone, 1u);

    engine->RunFrames(2);
    EXPECT_NEAR(Pose(0).x, 20.0f, 1e-4f);
    EXPECT_NEAR(Pose(1).x, 10.0f, 0.01f);
    EXPECT_NEAR(Pose(2).x, 10.0f, 0.01f);

    AnimCueProcTransition instant = frozen;
    instant.fProcTransitionDuration = 0.0f;
    instant.hAnimCueToTransitionTo = Res("walkCue");
    PlayProc(instant);
    EXPECT_EQ(SlotType(), kAnimation_AnimationTransition);
    EXPECT_EQ(static_cast<ANAnimationTrans*>(Slot())->GetIncomingCue()->GetPlayingCue(),
              Res("runCue"));
}

} // namespace

namespace {

/// Three clips whose first frames lie 20, 2 and 2 from walking's pose; the cue offers all three.
class PlacedTransition : public AnimRig {
protected:
    PlacedTransition()
    {
        AddAnim("walk", 10.0f, 4.0f);
        AddAnim("far", 30.0f, 4.0f);
        AddAnim("near", 12.0f, 4.0f);
        AddAnim("twin", 12.0f, 4.0f);
        level.Add(DWAnimationCue("pickCue", {{"far"}, {"near"}, {"twin"}}));
        cues.push_back("pickCue");
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}});
        StartFigure();
        AnimCuePlayParams walk;
        walk.uiAnimCueFlags = kAnimCueFlag_Loop;
        Play("main", "walk", walk);
        engine->RunFrames(3);
    }

    [[nodiscard]] ANAnimationTrans* Trans() const
    {
        ANOperationFastAccess access;
        ANAnimCue* pCue = Fig().GetAnimHandler()->ValidateAnimCue(Cue("main"), access, false, true);
        ANAnimSlot* pSlot = pCue ? pCue->GetCurrentAnim() : nullptr;
        return pSlot && pSlot->GetType() == kAnimation_AnimationTransition
                   ? static_cast<ANAnimationTrans*>(pSlot)
                   : nullptr;
    }

    [[nodiscard]] BUVector3 BoneWorld(u32 uiBone) const
    {
        return Fig().GetSourceInfo().pFrames[uiBone].ComputeWorldMat().Trans();
    }
};

TEST_F(PlacedTransition, TheAutomaticTransitionPicksTheNearestClipAndStandsTheFigureUnderBoneZero)
{
    const BUVector3 before[] = {BoneWorld(0), BoneWorld(1), BoneWorld(2)};
    AnimCueProcTransitionAuto pick;
    pick.hAnimCueHandle = Res("pickCue");
    // Long enough that the first frame's step of the fade is lost in the tolerance.
    pick.fTransitionDuration = 100.0f;
    pick.transition = kTransition_CrossFadeOut;
    pick.uiRefBone = 2;
    API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &pick, 1);
    ASSERT_NE(Trans(), nullptr);
    // Near and its twin tie; the first in the cue wins.
    EXPECT_EQ(Trans()->GetIncomingCue()->GetPlayingAnim(), Res("near"));
    EXPECT_EQ(Trans()->muiTransition, kTransition_CrossFadeOut);

    // Nothing lies below: the figure moves to bone 0, and every bone keeps its place.
    engine->RunFrames();
    EXPECT_THAT(Fig().GetWorldPos(), IsNear(before[0], 1e-3f));
    for (u32 b = 0; b < kBones; ++b)
        EXPECT_THAT(BoneWorld(b), IsNear(before[b], 1e-3f)) << b;

    // A bone the figure lacks, and a cue without clips, are refused.
    AnimCueProcTransitionAuto badBone = pick;
    badBone.uiRefBone = 7;
    AnimCueProcTransitionAuto notACue = pick;
    notACue.hAnimCueHandle = Res("near");
    for (AnimCueProcTransitionAuto* pRecord : {&badBone, &notACue}) {
        ANAnimationTrans* pBefore = Trans();
        API().AnimCuePlayProc(hFig, nullptr, Cue("main"), pRecord, 1);
        EXPECT_EQ(Trans(), pBefore);
    }
}

TEST_F(PlacedTransition, ABoneWiseTransitionPutsTheGivenBonesWhereTheLogicSays)
{
    const BUVector3 knee = BoneWorld(1);
    AnimTransBone foot;
    foot.uiBoneIndex = 2;
    foot.matOrientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    foot.vTrans = {-4, 2, 1};
    AnimTransBone missing = foot;
    missing.uiBoneIndex = 40; // Past the bones: passed over.
    AnimTransBone given[] = {foot, missing};
    AnimCueProcTransitionBone record;
    record.hAnimCueHandle = Res("nearCue");
    record.fTransitionDuration = 100.0f;
    record.matObjOrientation = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    record.vObjTrans = {5, 0, 0};
    record.uiAnimCueFlags = kAnimCueFlag_UnsafeSetPos;
    record.uiTransBoneCount = 2;
    record.pTransBones = given;
    API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &record, 1);
    ASSERT_NE(Trans(), nullptr);
    const auto* pPose =
        static_cast<const ANProceduralTransitionBone*>(Trans()->GetOutgoingCue()->GetCurrentAnim());
    ASSERT_EQ(pPose->GetType(), kAnimation_ProcTransitionBone);
    EXPECT_FALSE(pPose->mbSafeSetPos);

    engine->RunFrames();
    EXPECT_THAT(Fig().GetWorldPos(), IsNear({5, 0, 0}, 1e-4f));
    EXPECT_THAT(BoneWorld(1), IsNear(knee, 1e-3f));
    EXPECT_THAT(BoneWorld(2), IsNear({-4, 2, 1}, 1e-3f));

    AnimCueProcTransitionBone shortRecord = record;
    shortRecord.uiSizeof = 104;
    ANAnimationTrans* pBefore = Trans();
    API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &shortRecord, 1);
    EXPECT_EQ(Trans(), pBefore);
}

} // namespace
