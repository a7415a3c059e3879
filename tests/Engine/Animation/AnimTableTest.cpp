// The animation table, as the logic drives a figure through it.

#include "AnimRig.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/ANAnimationTree.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANTree.h"
#include "Engine/Resources/RZAnimTree.h"
#include "Support/APIEntryNames.h"
#include "Support/HeapBaseline.h"

#include <cmath>
#include <ios>
#include <utility>

namespace {

// Modules that are already built rely on this order.
TEST(AnimationTable, KeepsItsOrder)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APIAnimation),
                 "TreeInitializeFromResourceID AnimationGetCount AnimationGetDuration "
                 "UpdateFrequencySetParams UpdateFrequencyGetParams UpdateFrequencySetInitDelays "
                 "DebugSetParams AnimationGetMoveBoneFinalPosition BlenderSetUpdateChildren "
                 "BlenderGetUpdateChildren BlenderSetMoveChildren BlenderGetMoveChildren "
                 "BlenderSetBlendMode BlenderGetBlendMode BlenderSetFade AnimCueStop AnimCuePause "
                 "AnimCueGetStatus AnimCueGetPlaying AnimCueSetAddFactor AnimCueGetAddFactor "
                 "AnimCueSetTime AnimCueGetTime AnimCueSetSpeed AnimCueGetSpeed "
                 "AnimCueGetPlayParams BlenderGetFadeState AnimCueGetPlayingAnim BlendTreeGetCRC "
                 "AnimCueSetAddFade AnimCuePlay AnimCueResourceGetAnimsCount "
                 "AnimCueResourceGetAnims AnimCueInTransitionGetTime AnimCueUpdateTarget "
                 "AnimCuePlayProc AnimCueUpdateTargetProc AnimCueChangeFlags RagdollExitWithAnim "
                 "AnimGetBoneFirstFramePosition MorphsReset AnimCueAllStop AnimCueAllSetSpeed "
                 "AnimCueGetDuration AnimCueGetPlayingAnimCRC AnimCueGetMoveBoneFinalPosition "
                 "SetAllAnimSpeedScale SetAnimClippingParams AnimProcUserInit "
                 "AnimProcUserTerminate AnimProcUserGetLocalMat AnimProcUserGetLocalModelMat "
                 "AnimProcUserGetObjSpaceMat AnimProcUserGetObjSpaceModelMat "
                 "AnimProcUserGetWorldMat AnimProcUserGetWorldInvMat AnimProcUserSetLocalMat "
                 "AnimProcUserSetObjSpaceMat AnimProcUserSetWorldMat GetAnimEventCount "
                 "GetAnimEvent WasBoneUsedThisFrame AnimationGetHierarchy "
                 "AnimationGetAnimTreeHandle AnimationHasMoveByAnim AddAnimEvent RemoveAnimEvent "
                 "GetAnimTreeInfoNodeCount GetAnimTreeInfo CreateDynAnimTreeResource "
                 "ReleaseDynAnimTreeResource");
}

/// One cue "main" under a layering root, and a pair blender "mix" of three cues.
class Figure : public AnimRig {
protected:
    Figure()
    {
        AddAnim("walk", 10.0f, 4.0f);
        AddAnim("run", 20.0f, 0.5f);
        AddAnim("idle", 0.0f, 2.0f);
        AddAnim("wave", 5.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}});
    }

    /// Runs frames until `fSeconds` of frame time have gone by; returns how many did.
    float RunFor(float fSeconds)
    {
        float fGone = 0.0f;
        while (fGone < fSeconds - 1e-4f) {
            engine->RunFrames();
            fGone += gpEngineMgrPtr->mEngineTimer.mfDelta;
        }
        return fGone;
    }
};

TEST_F(Figure, ACueAtSpeedTwoPlaysTwiceAsFastAndNaNSpeedIsOne)
{
    StartFigure();
    AnimCuePlayParams params;
    params.fStartSpeed = 2.0f;
    Play("main", "walk", params);
    const float fGone = RunFor(0.5f);
    EXPECT_NEAR(API().AnimCueGetTime(hFig, nullptr, Cue("main")), 2.0f * fGone, 1e-3f);
    EXPECT_NEAR(fGone, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(Pose().x, 10.0f);

    API().AnimCueSetSpeed(hFig, nullptr, Cue("main"), std::nanf(""));
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 1.0f);
    API().AnimCueSetSpeed(hFig, nullptr, Cue("main"), -2.0f);
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 0.0f);
    // The all-cues form passes its speed on, and validation keeps a negative one out.
    API().AnimCueAllSetSpeed(hFig, nullptr, Cue("main"), -2.0f);
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(hFig, nullptr, Cue("main")), 0.0f);
}

TEST_F(Figure, ACrossFadeReportsInterpolatingAndIsShortenedToItsClip)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    Play("main", "walk", loop);
    engine->RunFrames(2);

    struct Case {
        const char* pszAnim;
        float fSpeed;
        float fExpected; ///< Seconds of the transition.
        float fPlays;    ///< Seconds until the clip ends.
    };
    // 0.99 of what is left of the clip in frame time: a 0.5 s clip; a 1 s clip at speed 2, which
    // ends after 0.5 s; and one at half speed, which plays for 2 s and so keeps the whole fade.
    for (const Case& c : {Case{"run", 1.0f, 0.495f, 0.5f}, Case{"wave", 2.0f, 0.495f, 0.5f},
                          Case{"wave", 0.5f, 1.0f, 2.0f}}) {
        AnimCuePlayParams fade;
        fade.transition = kTransition_CrossFade;
        fade.fTransitionDuration = 1.0f;
        fade.fStartSpeed = c.fSpeed;
        Play("main", c.pszAnim, fade);
        EXPECT_EQ(API().AnimCueGetStatus(hFig, nullptr, Cue("main")),
                  kAnimationStatus_Interpolating)
            << c.pszAnim;
        AnimCueParams out;
        ASSERT_TRUE(API().AnimCueGetPlayParams(hFig, nullptr, Cue("main"), out));
        EXPECT_NEAR(out.fTransitionDuration, c.fExpected, 1e-5f) << c.pszAnim;
        EXPECT_EQ(out.transition, kTransition_CrossFade) << c.pszAnim;
        RunFor(c.fPlays + 0.1f);
        EXPECT_EQ(API().AnimCueGetPlayingAnim(hFig, nullptr, Cue("main")), kResourceHandleInvalid)
            << "the clip has ended: " << c.pszAnim;
        Play("main", "walk", loop);
        engine->RunFrames();
    }
}

TEST_F(Figure, BadHandlesAndStructIdsDoNothing)
{
    StartFigure();
    AnimCuePlayParams params;
    params.uiStructId = kSId_AnimCueParams + 0x100;
    params.hAnimCueHandle = Res("walkCue");
    EXPECT_EQ(API().AnimCuePlay(hFig, nullptr, Cue("main"), &params), kAnimTreeHandleInvalid);
    EXPECT_EQ(API().AnimCuePlay(0x12345678, nullptr, Cue("main"), &params), kAnimTreeHandleInvalid);
    EXPECT_EQ(API().AnimCuePlay(hFig, nullptr, Cue("nowhere"), &params), kAnimTreeHandleInvalid);
    EXPECT_EQ(API().AnimCueGetStatus(hFig, nullptr, Cue("main")), kAnimationStatus_Stopped);
    EXPECT_FLOAT_EQ(API().AnimCueGetSpeed(0x12345678, nullptr, Cue("main")), 1.0f);
    EXPECT_FLOAT_EQ(API().AnimCueGetAddFactor(hFig, nullptr, Cue("main")), 1.0f);

    // A record whose id no kind of play has, and a handle that is not a cue resource.
    params.uiStructId = 0xD4E50000 + 0x40;
    EXPECT_EQ(API().AnimCuePlay(hFig, nullptr, Cue("main"), &params), kAnimTreeHandleInvalid);
    AnimCuePlayParams wrong;
    wrong.hAnimCueHandle = Res("walk");
    EXPECT_EQ(API().AnimCuePlay(hFig, nullptr, Cue("main"), &wrong), kAnimTreeHandleInvalid);
    EXPECT_EQ(API().AnimCueGetPlaying(hFig, nullptr, Cue("main")), kResourceHandleInvalid);

    // Flags that name no mode, or two, change nothing; the bits beside a mode are dropped.
    for (const u32 uiFlags : {0x600000u, 0xE00000u, 0x0u, 0x000000FFu, 0x08000000u}) {
        EXPECT_FALSE(
            API().BlenderSetBlendMode(hFig, nullptr, Blender("root"), AnimBlenderFlags_e(uiFlags)))
            << std::hex << uiFlags;
        AnimBlenderFlags_e eMode = kAnimBlender_None;
        ASSERT_TRUE(API().BlenderGetBlendMode(hFig, nullptr, Blender("root"), eMode));
        EXPECT_EQ(u32(eMode), 0x200000u) << std::hex << uiFlags;
    }
    const std::pair<u32, u32> kSetAndRead[] = {{0x400000u | 0xFFu, 0x400000u},
                                               {0x800000u | 0x08000000u, 0x800000u},
                                               {0x200000u, 0x200000u}};
    for (const auto& [uiFlags, uiMode] : kSetAndRead) {
        EXPECT_TRUE(
            API().BlenderSetBlendMode(hFig, nullptr, Blender("root"), AnimBlenderFlags_e(uiFlags)));
        AnimBlenderFlags_e eMode = kAnimBlender_None;
        ASSERT_TRUE(API().BlenderGetBlendMode(hFig, nullptr, Blender("root"), eMode));
        EXPECT_EQ(u32(eMode), uiMode) << std::hex << uiFlags;
    }
}

TEST_F(Figure, ABonesFirstFrameIsItsChainOfLocalPlaces)
{
    StartFigure();
    BUVector3 vRight, vUp, vAt, vTrans;
    // Each bone of "walk" sits 10 along x from its parent at time 0.
    ASSERT_TRUE(API().AnimGetBoneFirstFramePosition(hFig, nullptr, 2, Res("walk"), &vRight, &vUp,
                                                    &vAt, &vTrans));
    EXPECT_NEAR(vTrans.x, 30.0f, 1e-4f);
    EXPECT_NEAR(vTrans.y, 0.0f, 1e-4f);
    EXPECT_NEAR(vRight.x, 1.0f, 1e-4f);
    EXPECT_NEAR(vUp.y, 1.0f, 1e-4f);
    EXPECT_NEAR(vAt.z, 1.0f, 1e-4f);
    EXPECT_TRUE(API().AnimGetBoneFirstFramePosition(hFig, nullptr, 0, Res("run"), nullptr, nullptr,
                                                    nullptr, &vTrans));
    EXPECT_NEAR(vTrans.x, 20.0f, 1e-4f);
    // A bone past the hierarchy, and a cue where an animation belongs.
    EXPECT_FALSE(API().AnimGetBoneFirstFramePosition(hFig, nullptr, 3, Res("walk"), nullptr,
                                                     nullptr, nullptr, &vTrans));
    EXPECT_FALSE(API().AnimGetBoneFirstFramePosition(hFig, nullptr, 0, Res("walkCue"), nullptr,
                                                     nullptr, nullptr, &vTrans));
}

TEST_F(Figure, AFadeAQuarterThroughIsAQuarterLinearAndLessSmooth)
{
    StartFigure();
    for (const auto& [uiFlags, fExpected] :
         {std::pair(kBlenderFade_Linear, 0.25f), std::pair(kBlenderFade_None, 0.15625f)}) {
        BlenderFadeParams jump;
        jump.fFadeTarget = 0.0f;
        ASSERT_TRUE(API().BlenderSetFade(hFig, nullptr, Blender("root"), jump));
        BlenderFadeParams fade;
        fade.uiFadeFlags = uiFlags;
        fade.fFadeTarget = 1.0f;
        fade.fFadeDuration = 1.0f;
        ASSERT_TRUE(API().BlenderSetFade(hFig, nullptr, Blender("root"), fade));

        ANBlender& root = *Fig().GetAnimHandler()->GetRootBlender();
        root.mFadeInfo.fFadeTime = 0.25f;
        BlenderFadeState state;
        ASSERT_TRUE(API().BlenderGetFadeState(hFig, nullptr, Blender("root"), state));
        EXPECT_FLOAT_EQ(state.fFadeValue, fExpected) << uiFlags;
        EXPECT_FLOAT_EQ(state.fFadeBase, 0.0f);
        EXPECT_EQ(state.uiFadeFlags, uiFlags);
    }
}

TEST_F(Figure, DynamicTreesAreNamedByAllTheirNodesAndOneThatPlaysOutlivesItsRelease)
{
    StartFigure(false);
    AnimTreeCreateNode walk = {0, {"walkCue"_crc}}, run = {0, {"runCue"_crc}};
    AnimTreeCreateNode first = {2, {0x200000}, 1.0f, {&walk, &run}};
    AnimTreeCreateNode second = {2, {0x200000}, 1.0f, {&run, &walk}};
    const ResourceHandle hFirst = API().CreateDynAnimTreeResource(&first, 1, 2, "first");
    const ResourceHandle hSecond = API().CreateDynAnimTreeResource(&second, 1, 2, "second");
    ASSERT_NE(hFirst, kResourceHandleInvalid);
    ASSERT_NE(hSecond, kResourceHandleInvalid);
    EXPECT_NE(hFirst, hSecond);

    // As the figure's own tree it is in use, and lives on after the logic lets it go.
    API().TreeInitializeFromResourceID(hFig, nullptr, hFirst);
    EXPECT_EQ(API().BlendTreeGetCRC(hFig, nullptr), RZFromHandle(hFirst)->GetCRC());
    // Set once: a second tree leaves the first in place.
    API().TreeInitializeFromResourceID(hFig, nullptr, hSecond);
    EXPECT_EQ(API().BlendTreeGetCRC(hFig, nullptr), RZFromHandle(hFirst)->GetCRC());
    API().ReleaseDynAnimTreeResource(hSecond);
    EXPECT_EQ(RZFromHandle(hSecond), nullptr);
    API().ReleaseDynAnimTreeResource(hFirst);
    EXPECT_NE(RZFromHandle(hFirst), nullptr) << "still played";
    // Released once more, it is still the figure's: the player's usage is not the logic's.
    API().ReleaseDynAnimTreeResource(hFirst);
    engine->RunFrames(4);
    ASSERT_NE(RZFromHandle(hFirst), nullptr) << "released twice";
    EXPECT_EQ(Fig().GetAnimHandler()->BlendTree()->GetResource()->GetHandle(), hFirst);

    // The same tree made twice is one resource, which lasts until both are given back.
    AnimTreeCreateNode again = {2, {0x200000}, 1.0f, {&run, &walk}};
    const ResourceHandle hAgain = API().CreateDynAnimTreeResource(&second, 1, 2, "again");
    EXPECT_EQ(API().CreateDynAnimTreeResource(&again, 1, 2, "again"), hAgain);
    API().ReleaseDynAnimTreeResource(hAgain);
    EXPECT_NE(RZFromHandle(hAgain), nullptr) << "one creation still holds it";
    API().ReleaseDynAnimTreeResource(hAgain);
    EXPECT_EQ(RZFromHandle(hAgain), nullptr);

    // Neither a cue nor a package's tree is the logic's to release.
    for (const char* pszName : {"walkCue", "tree"}) {
        const ResourceHandle hOther = Res(pszName);
        API().ReleaseDynAnimTreeResource(hOther);
        engine->RunFrames(2);
        EXPECT_NE(RZFromHandle(hOther), nullptr) << pszName;
    }
}

TEST_F(Figure, PlayingAndReleasingAHundredTimesLeavesNothingBehind)
{
    StartFigure();
    AnimCuePlayParams fade;
    fade.transition = kTransition_CrossFade;
    fade.fTransitionDuration = 0.2f;
    AnimTreeCreateNode leaf = {0, {"walkCue"_crc}};
    AnimTreeCreateNode root = {1, {0x200000}, 1.0f, {&leaf}};
    ResourceHandle hTree = kResourceHandleInvalid;
    const auto cycle = [&](int i) {
        Play("main", i % 2 ? "walk" : "run", fade);
        hTree = API().CreateDynAnimTreeResource(&root, 1, 1, "cycle");
        engine->RunFrames();
        API().AnimCueStop(hFig, nullptr, Cue("main"));
        API().ReleaseDynAnimTreeResource(hTree);
        engine->RunFrames();
    };
    // The first plays bring the clips' keys in, and what the level's load holds for a while
    // settles.
    for (int i = 0; i < 4; ++i)
        cycle(i);
    engine->RunFrames(60);
    const u32 uiFreeTrees = ANAnimationMgr::GetFreeTreeHandleCount();
    RZResource* pWalk = RZFromHandle(Res("walk"));
    const s32 iWalkUsages = pWalk->Get() - 1;
    pWalk->Release();
    const HeapBaseline heaps;

    for (int i = 0; i < 100; ++i)
        cycle(i);
    engine->RunFrames(4); // Resources are deleted a few frames after their release.
    EXPECT_EQ(RZFromHandle(hTree), nullptr);
    EXPECT_EQ(ANAnimationMgr::GetFreeTreeHandleCount(), uiFreeTrees);
    EXPECT_EQ(pWalk->Get() - 1, iWalkUsages);
    pWalk->Release();
    EXPECT_TRUE(heaps.Holds());
}

/// A short step, and a sub-tree whose one leaf idles, both drawn by a cue that never picks the
/// same one twice in a row.
class SubTree : public AnimRig {
protected:
    SubTree()
    {
        AddAnim("step", 10.0f, 0.25f);
        AddAnim("idle", 0.0f, 0.25f);
        level.Add(DWAnimTree("sub", {"subRoot", "", 0x1, 1.0f, {{"leaf", "idleCue"}}}));
        level.Add(DWAnimationCue("mixCue", {{"step", 0.5f, true}, {"sub", 0.5f, true, 2}}));
        cues.push_back("mixCue");
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "stepCue"}}});
    }

    static s32 Usages(const char* pszName)
    {
        RZResource* pResource = RZFromHandle(Res(pszName));
        const s32 iUsages = pResource->Get() - 1;
        pResource->Release();
        return iUsages;
    }
};

TEST_F(SubTree, ALoopThatSwitchesBetweenAClipAndASubTreeLetsGoOfWhatItPlayedBefore)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    // Runs the loop for a second, and counts the switches between the step and the sub-tree.
    const auto run = [&] {
        Play("main", "mix", loop);
        u32 uiSwitches = 0;
        float fLast = -1.0f;
        for (int i = 0; i < 60; ++i) {
            engine->RunFrames();
            const float fNow = Pose().x;
            uiSwitches += fLast >= 0.0f && std::fabs(fNow - fLast) > 5.0f;
            fLast = fNow;
        }
        API().AnimCueStop(hFig, nullptr, Cue("main"));
        engine->RunFrames(4);
        return uiSwitches;
    };
    // The first run brings the clips' keys in; what the level's load holds for a while settles.
    EXPECT_GE(run(), 2u);
    engine->RunFrames(60);
    const s32 iStepUsages = Usages("step");
    const s32 iSubUsages = Usages("sub");
    const u32 uiFreeTrees = ANAnimationMgr::GetFreeTreeHandleCount();
    const HeapBaseline heaps;

    for (int i = 0; i < 5; ++i)
        EXPECT_GE(run(), 2u);
    EXPECT_EQ(Usages("step"), iStepUsages);
    EXPECT_EQ(Usages("sub"), iSubUsages);
    EXPECT_EQ(ANAnimationMgr::GetFreeTreeHandleCount(), uiFreeTrees);
    EXPECT_TRUE(heaps.Holds());
}

} // namespace

namespace {

/// A clip that the tree names, and one that only the figure holds.
class Outside : public AnimRig {
protected:
    Outside()
    {
        AddAnim("step", 1.0f, 1.0f);
        AddAnim("wave", 5.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "stepCue"}}});
    }
};

/// A figure whose one clip moves its hip alone.
class HipOnly : public AnimRig {
protected:
    HipOnly()
    {
        constexpr float kfFrameTime = 0.1f;
        const std::vector<std::vector<CMTransforms>> poses(3, {CMTransforms::Identity()});
        level.Add(DWAnimation("sway", {.hierarchy = "bones",
                                       .fDuration = 0.2f,
                                       .fFrameTime = kfFrameTime,
                                       .bones = {"hip"},
                                       .keys = DWSampledKeyframes(poses, kfFrameTime)}));
        level.Add(DWAnimationCue("swayCue", {{"sway"}}));
        cues.push_back("swayCue");
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "swayCue"}}});
    }
};

TEST_F(HipOnly, TheBonesThatTheAnimationWroteThisFrameAreTheUsedOnes)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    Play("main", "sway", loop);
    engine->RunFrames(2);
    EXPECT_TRUE(API().WasBoneUsedThisFrame(hFig, nullptr, 0));
    EXPECT_FALSE(API().WasBoneUsedThisFrame(hFig, nullptr, 1)) << "the clip has no knee";
    EXPECT_FALSE(API().WasBoneUsedThisFrame(hFig, nullptr, kBones)) << "past the hierarchy";
    EXPECT_FALSE(API().WasBoneUsedThisFrame(0x12345678, nullptr, 0));

    API().AnimCueStop(hFig, nullptr, Cue("main"));
    engine->RunFrames(2);
    EXPECT_FALSE(API().WasBoneUsedThisFrame(hFig, nullptr, 0)) << "nothing plays";
}

TEST_F(Outside, ACueThatNoTreeNamesPlaysAtItsFirstPlay)
{
    StartFigure();
    // A clip is no sub-tree, so the play's answer says nothing of whether it played.
    EXPECT_EQ(Play("main", "wave"), kAnimTreeHandleInvalid);
    EXPECT_EQ(API().AnimCueGetPlaying(hFig, nullptr, Cue("main")), Res("waveCue"));
    engine->RunFrames();
    EXPECT_FLOAT_EQ(Pose().x, 5.0f);
}

} // namespace
