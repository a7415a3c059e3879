// Blend trees: how blenders mix their children, how cues run through their time, and what the
// logic hears of it.

#include "AnimRig.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/AnimType/ANAnimationKFAdd.h"
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsMgr.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Animation/TreeStruct/ANBlender.h"
#include "Engine/Resources/RZAnimTree.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

TEST(Fade, FollowsItsCurveFromBaseToTarget)
{
    struct Case {
        float p;
        float fLinear;
        float fSmooth;
    };
    // Smooth: p²(3 − 2p), so a quarter through covers 0.15625 of the way and half way half.
    for (const Case& c : {Case{0.0f, 0.0f, 0.0f},
                          {0.25f, 0.25f, 0.15625f},
                          {0.5f, 0.5f, 0.5f},
                          {1.0f, 1.0f, 1.0f}}) {
        const ANFade fade{.fFadeDuration = 2.0f, .fFadeTime = 2.0f * c.p, .fFadeTarget = 1.0f};
        EXPECT_FLOAT_EQ(fade.GetLinearFadeFactor(0.0f), c.fLinear) << c.p;
        EXPECT_FLOAT_EQ(fade.GetCubicFadeFactor(0.0f), c.fSmooth) << c.p;
    }
}

TEST(Fade, IsOneKindForBlendersAndAdditiveAnimations)
{
    // Two fade types of one name would be two meanings of one class in one program.
    static_assert(std::is_same_v<decltype(ANAnimationKFAdd::mFadeInfo), ANFade>);
    const decltype(ANAnimationKFAdd::mFadeInfo) fade{
        .fFadeDuration = 4.0f, .fFadeTime = 1.0f, .fFadeTarget = 1.0f};
    EXPECT_FLOAT_EQ(fade.GetCubicFadeFactor(0.0f), 0.15625f);
    EXPECT_EQ(ANFade::ClampFactor(1.5f), 1.0f);
}

/// A figure with a tree of its own, whose handler serves blenders and trees made by hand.
class Bare : public AnimRig {
protected:
    Bare()
    {
        AddAnim("a", 0.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"one", "aCue"}}});
    }

    ANAnimationHandler& Handler()
    {
        StartFigure(false);
        return *Fig().GetAnimHandler();
    }
};

TEST_F(Bare, AFadeStartsJumpsAndScalesItsDurationAsTheBlenderAsks)
{
    ANAnimationHandler& handler = Handler();
    ANBlender blender;
    BlenderFadeParams params;

    // From 0 to 0 there is nothing to fade.
    blender.SetFadeParameters(0.0f, 0.0f, 0.0f, 0.0f, 0);
    params.fFadeTarget = 0.0f;
    params.fFadeDuration = 3.0f;
    blender.SetFade(handler, params);
    EXPECT_FALSE(blender.mFadeInfo.IsFading());

    // A layering blender asked for 1 stays as it is.
    ANBlender layer;
    params.fFadeTarget = 1.0f;
    layer.SetFade(handler, params);
    EXPECT_EQ(layer.GetBlendMode(), kAnimBlender_ModeLayer);
    EXPECT_FALSE(layer.mFadeInfo.IsFading());

    // 2 s per unit of value, over half a unit.
    blender.SetFadeParameters(0.25f, 0.25f, 0.0f, 0.0f, 0);
    params.uiFadeFlags = kBlenderFade_PerUnit;
    params.fFadeTarget = 0.75f;
    params.fFadeDuration = 2.0f;
    blender.SetFade(handler, params);
    EXPECT_FLOAT_EQ(blender.mFadeInfo.fFadeDuration, 1.0f);
    EXPECT_EQ(blender.GetBlendMode(), kAnimBlender_ModePair);
    EXPECT_FLOAT_EQ(blender.StepFade(1.5f), 0.75f);
    EXPECT_FALSE(blender.mFadeInfo.IsFading());
}

/// A pair blender over three cues, each playing its own looping animation.
class Pair : public AnimRig {
protected:
    Pair()
    {
        AddAnim("a", 0.0f, 1.0f);
        AddAnim("b", 10.0f, 1.0f, {0.0f, 0.5f});
        AddAnim("c", 20.0f, 1.0f);
        AddFigure({"mix", "", 0x2, 0.0f, {{"one", "aCue"}, {"two", "bCue"}, {"three", "cCue"}}});
    }

    void StartPlaying()
    {
        StartFigure();
        AnimCuePlayParams loop;
        loop.uiAnimCueFlags = kAnimCueFlag_Loop;
        for (const auto& [pszCue, pszAnim] : {std::pair("one", "a"), {"two", "b"}, {"three", "c"}})
            Play(pszCue, pszAnim, loop);
    }

    void SetValue(float fValue)
    {
        BlenderFadeParams jump;
        jump.fFadeTarget = fValue;
        ASSERT_TRUE(API().BlenderSetFade(hFig, nullptr, Blender("mix"), jump));
    }
};

TEST_F(Pair, TheBlendValuePicksTwoNeighboursAndWeighsThem)
{
    StartPlaying();
    struct Case {
        float fValue;
        float fExpected;
    };
    // Three children, a step of 0.5 each: 0.75 is half of the second and half of the third.
    for (const Case& c :
         {Case{0.0f, 0.0f}, {0.25f, 5.0f}, {0.5f, 10.0f}, {0.75f, 15.0f}, {1.0f, 20.0f}}) {
        SetValue(c.fValue);
        engine->RunFrames();
        EXPECT_NEAR(Pose(2).x, c.fExpected, 1e-3f) << c.fValue;
    }
}

TEST_F(Pair, EachEventFiresOncePerLoop)
{
    u32 uiEvents = 0;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void*) {
        uiEvents += name == "fig" && uiMessage == kAnimMsg_Event;
        return 0u;
    };
    StartPlaying();
    float fGone = 0.0f;
    while (fGone < 3.2f) {
        engine->RunFrames();
        fGone += gpEngineMgrPtr->mEngineTimer.mfDelta;
    }
    // "b" has events at 0 and 0.5 of each second: four loops have begun, and three halves passed.
    EXPECT_EQ(uiEvents, 4u + 3u);
}

/// Blenders nested 70 deep, each layering a leaf that shows 1 under the next blender; the
/// deepest plays 10. A pass through it needs more scratch poses than the work buffer gives, and
/// more update nodes than a pass holds at first.
class Deep : public AnimRig {
protected:
    static constexpr int kDepth = 70;

    static DWAnimTreeNode Chain(int iDepth)
    {
        if (iDepth == 0)
            return {"deepest", "", 0x1, 1.0f, {{"last", "bCue"}}};
        const std::string level = std::to_string(iDepth);
        return {"b" + level, "", 0x1, 1.0f, {{"leaf" + level, "aCue"}, Chain(iDepth - 1)}};
    }

    Deep()
    {
        AddAnim("a", 1.0f, 1.0f);
        AddAnim("b", 10.0f, 1.0f);
        AddFigure(Chain(kDepth));
    }
};

TEST_F(Deep, TheDeepestLeafOfADeepTreeReachesThePose)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    for (int i = 1; i <= kDepth; ++i)
        Play("leaf" + std::to_string(i), "a", loop);
    Play("last", "b", loop);
    engine->RunFrames(2);
    EXPECT_NEAR(Pose().x, 10.0f, 1e-3f);
}

TEST_F(Bare, ATreeWhoseLeavesLieOutsideItIsRefused)
{
    ANAnimationHandler& handler = Handler();
    RZAnimTree res(kRZNoCRC, false);
    res.mHeader = {1, 1, 0};
    res.mpBlendersInfo.Allocate(1);
    res.mpBlendersInfo[0] = {0, 1, 0, kRZBlenderMode_Layer, 1.0f};
    res.mpAnimsInfo.Allocate(1);
    res.mpAnimsInfo[0] = {{0, 5, kRZNoCRC, 0}, nullptr}; // Its place is past the one child.
    ANTreeUtil tree;
    EXPECT_FALSE(tree.InitializeFromResource(handler, &res));
    EXPECT_EQ(tree.AnimCueGetCount(), 0u);
}

} // namespace

namespace {

class Loop : public AnimRig {
protected:
    Loop()
    {
        AddAnim("step", 1.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "stepCue"}}});
    }
};

TEST_F(Loop, RunningAQuarterPastTheEndAtSpeedTwoCarriesAnEighthOfASecondIntoTheNextLoop)
{
    StartFigure();
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    loop.fStartSpeed = 2.0f;
    Play("main", "step", loop);
    engine->RunFrames(2);
    // The frames keep one length; scaled to 0.25 s each, the next one runs from 0.75 to 0.25
    // past the end of the clip, and the 0.125 s left over plays 0.25 of the next loop.
    const float fFrame = gpEngineMgrPtr->mEngineTimer.mfDelta;
    API().SetAllAnimSpeedScale(hFig, nullptr, 0.25f / fFrame);
    API().AnimCueSetTime(hFig, nullptr, Cue("main"), 0.75f);
    engine->RunFrames();
    ASSERT_FLOAT_EQ(gpEngineMgrPtr->mEngineTimer.mfDelta, fFrame);
    EXPECT_NEAR(API().AnimCueGetTime(hFig, nullptr, Cue("main")), 0.25f, 1e-4f);
    EXPECT_NEAR(Pose().y, 0.25f, 1e-4f);
}

} // namespace

namespace {

/// The logic's own events on a looping clip of one second.
class LogicEvents : public AnimRig {
protected:
    LogicEvents()
    {
        AddAnim("step", 1.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "stepCue"}}});
    }

    struct Heard {
        u32 uiTag;
        float fTime;
        u32 uiData;
    };
};

TEST_F(LogicEvents, FireInEachLoopUntilTheReceiverLetsThemGo)
{
    std::vector<Heard> heard;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        if (name != "fig" || uiMessage != kAnimMsg_LogicEvent)
            return 0u;
        auto& event = *static_cast<AnimEventGL_MsgData*>(pData);
        u32 uiData = 0;
        if (event.pEventData && event.uiDataSize == sizeof(uiData))
            std::memcpy(&uiData, event.pEventData, sizeof(uiData));
        heard.push_back({event.uiCustomTag, event.fAnimCurrentTime, uiData});
        event.bToBeRemoved = event.uiCustomTag == 2 && heard.size() > 1;
        return 0u;
    };
    StartFigure();
    u32 uiOne = 11, uiTwo = 22;
    API().AddAnimEvent(hFig, nullptr, Res("step"), 0.5f, 1, &uiOne, sizeof(uiOne));
    API().AddAnimEvent(hFig, nullptr, Res("step"), 0.25f, 2, &uiTwo, sizeof(uiTwo));
    uiOne = uiTwo = 0; // The slots keep copies.
    AnimCuePlayParams loop;
    loop.uiAnimCueFlags = kAnimCueFlag_Loop;
    Play("main", "step", loop);

    float fGone = 0.0f;
    while (fGone < 2.9f) {
        engine->RunFrames();
        fGone += gpEngineMgrPtr->mEngineTimer.mfDelta;
    }
    // Three loops have passed 0.5 and 0.25; the second event was let go in the second loop.
    std::vector<std::pair<u32, u32>> order;
    for (const Heard& h : heard) {
        order.emplace_back(h.uiTag, h.uiData);
        EXPECT_GE(h.fTime, h.uiTag == 1 ? 0.5f : 0.25f);
    }
    EXPECT_THAT(order,
                testing::ElementsAre(std::pair(2u, 22u), std::pair(1u, 11u), std::pair(2u, 22u),
                                     std::pair(1u, 11u), std::pair(1u, 11u)));

    API().RemoveAnimEvent(hFig, nullptr, Res("step"));
    heard.clear();
    for (int i = 0; i < 70; ++i)
        engine->RunFrames();
    EXPECT_TRUE(heard.empty());
}

TEST_F(LogicEvents, AnEventGivenASizeButNoDataCarriesNone)
{
    std::vector<std::pair<const void*, u32>> heard;
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) {
        if (name == "fig" && uiMessage == kAnimMsg_LogicEvent) {
            const auto& event = *static_cast<AnimEventGL_MsgData*>(pData);
            heard.emplace_back(event.pEventData, event.uiDataSize);
        }
        return 0u;
    };
    StartFigure();
    API().AddAnimEvent(hFig, nullptr, Res("step"), 0.25f, 3, nullptr, 64);
    Play("main", "step", AnimCuePlayParams());
    for (int i = 0; i < 40; ++i)
        engine->RunFrames();
    EXPECT_THAT(heard, testing::ElementsAre(std::pair<const void*, u32>(nullptr, 0u)));
}

/// Figures whose records name their trees: "fig" one that is there, "lost" one that is not,
/// "odd" a cue, which is no tree, and "own" one that its logic replaces in its init.
class NamedTree : public AnimRig {
protected:
    NamedTree()
    {
        AddAnim("a", 7.0f, 1.0f);
        AddAnim("b", 3.0f, 1.0f);
        level.Add(DWAnimTree("tree", {"root", "", 0x1, 1.0f, {{"one", "aCue"}}}));
        level.Add(DWAnimTree("other", {"root", "", 0x1, 1.0f, {{"two", "bCue"}}}));
        for (const auto& [name, tree] : {std::pair{"fig", "tree"}, std::pair{"lost", "missing"},
                                         std::pair{"odd", "aCue"}, std::pair{"own", "tree"}}) {
            const DWGameObj obj{.name = name,
                                .logics = {{"Probe"}},
                                .references = {{kCMResourceType_AnimTree, "tree"},
                                               {kCMResourceType_AnimTree, "other"},
                                               {kCMResourceType_AnimCue, "aCue"},
                                               {kCMResourceType_AnimCue, "bCue"}}};
            logic.AddObject(
                level,
                obj.Resource(DW3dObj{.geometry = "body", .hierarchy = "bones", .blendTree = tree}));
        }
    }

    static std::string Hex(const std::string& name)
    {
        char szHex[9];
        std::snprintf(szHex, sizeof szHex, "%08X", DWNameCRC(name));
        return szHex;
    }
};

TEST_F(NamedTree, AnObjectTakesTheTreeThatItsRecordNamesBeforeItsLogicsPostInit)
{
    u32 uiTreeAtPostInit = 0;
    logic.onStep = [&](const std::string& name, std::string_view step) {
        if (name == "fig" && step == "PostInit")
            uiTreeAtPostInit = API().BlendTreeGetCRC(kGameObjHandleCurrent, nullptr);
        if (name == "own" && step == "Init")
            API().TreeInitializeFromResourceID(kGameObjHandleCurrent, nullptr, Res("other"));
    };
    testing::internal::CaptureStderr();
    StartFigure(false);
    const std::string warnings = testing::internal::GetCapturedStderr();

    EXPECT_EQ(uiTreeAtPostInit, DWNameCRC("tree"));
    Play("one", "a");
    engine->RunFrames(2);
    EXPECT_FLOAT_EQ(Pose().x, 7.0f);
    EXPECT_EQ(API().BlendTreeGetCRC(logic.Find("own"), nullptr), DWNameCRC("other"));

    // The others load, without a tree and with a word about it.
    for (const char* pszName : {"lost", "odd"}) {
        const GameObjHandle hObj = logic.Find(pszName);
        ASSERT_NE(hObj, kGameObjHandleInvalid) << pszName;
        EXPECT_EQ(API().BlendTreeGetCRC(hObj, nullptr), 0xFFFFFFFFu) << pszName;
        EXPECT_THAT(warnings, testing::HasSubstr("3D object " + Hex(pszName))) << pszName;
    }
    for (const char* pszName : {"fig", "own"})
        EXPECT_THAT(warnings, testing::Not(testing::HasSubstr(Hex(pszName)))) << pszName;
}

} // namespace

TEST_F(Pair, NotUpdatingWhatTheBlendValueLeavesOutChangesNothingInThePose)
{
    StartPlaying();
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    const auto timeOf = [&](const char* pszCue) {
        ANOperationFastAccess access;
        return handler.ValidateAnimCue(Cue(pszCue), access, true, false)
            ->GetCurrentAnim()
            ->GetTime();
    };
    struct Case {
        float fValue;
        float fExpected;
        const char* pszLeftOut;
    };
    // Three children, a step of 0.5 each, whether the third or the first is left out.
    for (const Case& c :
         {Case{0.25f, 5.0f, "three"}, {0.75f, 15.0f, "one"}, {0.45f, 9.0f, "three"}}) {
        BlenderFadeParams jump;
        jump.uiFadeFlags = kBlenderFade_SkipLeftOut;
        jump.fFadeTarget = c.fValue;
        ASSERT_TRUE(API().BlenderSetFade(hFig, nullptr, Blender("mix"), jump));
        engine->RunFrames();
        const float fLeftOut = timeOf(c.pszLeftOut);
        engine->RunFrames();
        EXPECT_NEAR(Pose(2).x, c.fExpected, 1e-3f) << c.fValue;
        EXPECT_EQ(timeOf(c.pszLeftOut), fLeftOut) << c.fValue << ": it is not updated";
    }
}

namespace {

class JobMarks : public AnimRig {
protected:
    JobMarks()
    {
        AddAnim("walk", 1.0f, 1.0f);
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "walkCue"}}});
    }
};

// Whatever a node's job is, once it has been handed in the node says so, and keeps its type.
TEST_F(JobMarks, AReadOrABlendWithNothingToDoCountsAsRun)
{
    StartFigure();
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    ANAnimBuffer& pose = *handler.GetActiveTree()->GetBuffer(handler);
    ANAnimationKF slot;
    AnimCueParams params;
    params.hAnimCueHandle = Res("walk");
    ASSERT_TRUE(slot.FillBuffer(handler, pose, params, nullptr, 0));
    for (const float fTime : {0.5f, 2.0f}) { // Keys to read, and none left.
        ANUpdateNode node{};
        node.muiUpdateState = kANUpdateState_updateNow;
        node.mfAnimWeight = node.mfMoveWeight = 1.0f;
        node.mpBuffer = &pose;
        node.mfPreviousTime = 0.4f;
        node.mfCurrentTime = fTime;
        node.mfDeltaT = fTime - 0.4f;
        node.muiJobInfo = kANJobType_Anim | kANJobIndex_None;
        slot.CreateJobs(handler, node, pose);
        EXPECT_EQ(node.muiJobInfo, kANJobType_Anim | kANJobIndex_Done) << fTime;
    }

    ANUpdateNode blender{};
    blender.muiJobInfo = kANJobType_Blend | kANJobIndex_None;
    ANJobBlendBuffers job;
    job.pLeftBuffer = job.pResultBuffer = &pose;
    ASSERT_TRUE(ANJobsMgrBC::IsNullBlendJob(blender, job));
    ANJobsMgrBC::PushJobBlend(blender, job);
    EXPECT_EQ(blender.muiJobInfo, kANJobType_Blend | kANJobIndex_Done);
}

} // namespace
