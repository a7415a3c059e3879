// Transitions that keep a bone where it stands.

#include "AnimRig.h"
#include "Engine/Animation/AnimType/ANAnimSlot.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"

namespace {

/// Walking puts each of the three bones 10 along x from its parent, running 20.
class Reference : public AnimRig {
protected:
    Reference()
    {
        AddAnim("walk", 10.0f, 4.0f);
        AddAnim("run", 20.0f, 4.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}});
    }

    [[nodiscard]] BUVector3 Foot() const
    {
        return Fig().GetSourceInfo().pFrames[kFoot].ComputeWorldMat().Trans();
    }

    static constexpr BoneID kFoot = 2;
};

TEST_F(Reference, AFootKeptInPlaceHoldsThroughTheCrossFadeAndTheFigureMovesInstead)
{
    StartFigure();
    AnimCuePlayParams walk;
    walk.uiAnimCueFlags = kAnimCueFlag_Loop;
    walk.uiRefBoneForInterpolation = kFoot;
    Play("main", "walk", walk);
    engine->RunFrames(2);
    const float fFootX = Foot().x;
    const float fFigX = Fig().GetWorldPos().x;
    ASSERT_NEAR(fFootX - fFigX, 30.0f, 1e-3f);

    AnimCuePlayParams run;
    run.uiAnimCueFlags = kAnimCueFlag_Loop;
    run.transition = kTransition_CrossFade;
    run.fTransitionDuration = 0.5f;
    Play("main", "run", run);
    // The frozen side holds, while the new pose is two times as long: the figure steps back 30.
    AnimCueParams params;
    ASSERT_TRUE(API().AnimCueGetPlayParams(hFig, nullptr, Cue("main"), params));
    EXPECT_EQ(params.transition, kTransition_CrossFadeOut);
    EXPECT_NEAR(Fig().GetWorldPos().x, fFigX - 30.0f, 1e-3f);
    for (int i = 0; i < 40; ++i) {
        engine->RunFrames();
        EXPECT_NEAR(Foot().x, fFootX, 1e-3f) << "frame " << i;
    }
    EXPECT_EQ(API().AnimCueGetStatus(hFig, nullptr, Cue("main")), kAnimationStatus_Playing);
    EXPECT_NEAR(Pose(kFoot).x, 20.0f, 1e-3f);
}

} // namespace
