// Procedural controllers on a figure of the engine: how they are made from the logic's records,
// where they run, and how they leave their chains.

#include "AnimRig.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANConstraint.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Support/MathMatchers.h"

#include <cmath>

namespace {

class Procedural : public AnimRig {
protected:
    Procedural()
    {
        AddRest();
        // The rest pose underneath, and two empty leaves for controllers.
        AddFigure({"root", "", 0x1, 1.0f, {{"main", "restCue"}, {"look", ""}, {"lean", ""}}});
        StartFigure();
        AnimCuePlayParams loop;
        loop.uiAnimCueFlags = kAnimCueFlag_Loop;
        Play("main", "rest", loop);
        engine->RunFrames(1);
    }

    /// The figure standing still: each bone a unit above its parent.
    void AddRest()
    {
        std::vector<std::vector<CMTransforms>> poses(2);
        for (auto& pose : poses) {
            pose.assign(kBones, CMTransforms::Identity());
            pose[1].trans = pose[2].trans = kvAxisY;
        }
        level.Add(DWAnimation("rest", {.hierarchy = "bones",
                                       .fDuration = 1.0f,
                                       .fFrameTime = 1.0f,
                                       .bones = {"hip", "knee", "foot"},
                                       .keys = DWSampledKeyframes(poses, 1.0f)}));
        level.Add(DWAnimationCue("restCue", {{"rest"}}));
        cues.push_back("restCue");
    }

    ANAnimationHandler& Handler() const { return *Fig().GetAnimHandler(); }

    ANProcedural* Slot(const std::string& cue)
    {
        ANOperationFastAccess access;
        ANAnimCue* pCue = Handler().ValidateAnimCue(Cue(cue), access, false, false);
        return pCue ? ANProcedural::FromSlot(pCue->GetCurrentAnim()) : nullptr;
    }

    /// True when the cue now plays a controller.
    bool PlayProc(const std::string& cue, AnimCueProcPlayParams* pRecords, u32 uiCount = 1)
    {
        (void)API().AnimCuePlayProc(hFig, nullptr, Cue(cue), pRecords, uiCount);
        return Slot(cue) != nullptr;
    }

    /// The post-physics chain, from its head.
    std::vector<ANProcedural*> PostChain() const
    {
        std::vector<ANProcedural*> chain;
        for (ANProcedural* p = Handler().mpPostPhysicAnim; p; p = p->GetNextPostPhysicAnim())
            chain.push_back(p);
        return chain;
    }

    static AnimCueProcBanking Banking(BoneID uiBone = 0)
    {
        AnimCueProcBanking record;
        record.uiBankingBoneID = uiBone;
        return record;
    }
};

TEST_F(Procedural, RefusesRecordsThatNoControllerTakes)
{
    struct Case {
        const char* what;
        u32 uiStructId;
        u32 uiSizeof;
        BoneID uiBone;
        u32 uiCount;
    };
    for (const Case& c : {
             Case{"the plain procedural header", kSId_AnimCueProcPlayParams, 72, 0, 1},
             Case{"a cue record", kSId_AnimCuePlayParams, 72, 0, 1},
             Case{"a short record", kSId_ProceduralBanking, 68, 0, 1},
             Case{"a long record", kSId_ProceduralBanking, 76, 0, 1},
             Case{"a bone the figure lacks", kSId_ProceduralBanking, 72, kBones, 1},
             Case{"no bone", kSId_ProceduralBanking, 72, kBoneIDNone, 1},
             Case{"no record", kSId_ProceduralBanking, 72, 0, 0},
             Case{"more records than it keeps", kSId_ProceduralBanking, 72, 0, 2},
         }) {
        AnimCueProcBanking records[2] = {Banking(c.uiBone), Banking(c.uiBone)};
        for (AnimCueProcBanking& record : records) {
            record.uiStructId = c.uiStructId;
            record.uiSizeof = c.uiSizeof;
        }
        EXPECT_FALSE(PlayProc("look", records, c.uiCount)) << c.what;
        EXPECT_EQ(Handler().mpPostPhysicAnim, nullptr) << c.what;
    }
    AnimCueProcBanking good = Banking();
    EXPECT_TRUE(PlayProc("look", &good));
}

TEST_F(Procedural, TheNewestRunsFirstAndAStoppedOneLeavesItsChainWhateverItsFlags)
{
    AnimCueProcBanking look = Banking();
    AnimCueProcBanking lean = Banking(1);
    ASSERT_TRUE(PlayProc("look", &look));
    ASSERT_TRUE(PlayProc("lean", &lean));
    ANProcedural* pLook = Slot("look");
    ANProcedural* pLean = Slot("lean");
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLean, pLook}));
    EXPECT_EQ(pLean->GetChain(), ANProcChain::PostPhysic);

    // The logic clears the chain bits of the newest, then stops it: it still leaves its chain.
    API().AnimCueChangeFlags(hFig, nullptr, Cue("lean"), 0);
    API().AnimCueStop(hFig, nullptr, Cue("lean"));
    engine->RunFrames(2);
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLook}));
    EXPECT_EQ(pLook->GetNextPostPhysicAnim(), nullptr);

    API().AnimCueStop(hFig, nullptr, Cue("look"));
    engine->RunFrames(2);
    EXPECT_TRUE(PostChain().empty());
    // With its chain empty, the figure is no longer in the manager's list.
    EXPECT_FALSE(gpGameObjMgrPtr->RemovePostPhysicAnim(&Fig()));
}

/// The world matrix of a bone as the figure shows it.
BUMatrix BoneWorld(const GO3dObjBC& fig, u32 uiBone)
{
    return fig.GetBoneFrames()[uiBone].ComputeWorldMat();
}

ProceduralTarget WorldPoint(const BUVector3& v)
{
    return {.uiTargetTypeOffset = kAnimTargetOffset_WorldSpace, .vTargetOffset = v};
}

float AngleBetween(const BUVector3& a, const BUVector3& b)
{
    return std::acos(BUClamp(Dot(Normalized(a), Normalized(b)), -1.0f, 1.0f));
}

TEST_F(Procedural, ABoneTrackTurnsTheKneeSoThatTheFootPointsAtTheTarget)
{
    const BUVector3 vKnee = BoneWorld(Fig(), 1).Trans();
    for (const BUVector3& vAim : {BUVector3(1, 0, 0), BUVector3(0, 0.6f, 0.8f)}) {
        AnimCueProcBoneTrack record;
        record.uiBoneTrackBoneID = 1;
        record.uiChildBoneID = 2;
        record.boneTrackTarget = WorldPoint(vKnee + vAim * 3.0f);
        ASSERT_TRUE(PlayProc("look", &record));
        engine->RunFrames(2);
        const BUVector3 vShin = BoneWorld(Fig(), 2).Trans() - BoneWorld(Fig(), 1).Trans();
        EXPECT_LT(AngleBetween(vShin, vAim), 1e-3f) << vAim.y;
        // The bone turns; it does not stretch.
        EXPECT_NEAR(Length(vShin), 1.0f, 1e-4f);
    }
}

TEST_F(Procedural, AConeLimitsTheAxisToItsHalfSpansEachWay)
{
    // Whole spans of 0.8 and 0.4 in the joint's record are half-angles of 0.4 and 0.2.
    const RZConstraint joint{{1, CMConstraint::kType_Cone, BUQuaternion::Identity()},
                             {.cone = {0.8f, 0.4f, kfPi}}};
    ANConstraintCone cone;
    cone.Init(Handler(), joint, 1, false);
    EXPECT_FLOAT_EQ(cone.mfSwingSpan1, 0.4f);
    EXPECT_FLOAT_EQ(cone.mfSwingSpan2, 0.2f);
    EXPECT_FLOAT_EQ(cone.mfSwingSpanMin, 0.2f);
    ANConstraint constraint;
    ASSERT_TRUE(constraint.Init(Handler(), cone));

    struct Case {
        BUVector3 vTilt; ///< From the knee's rest axis, Y.
        float fWanted;
        float fLimited;
    };
    const BUVector3 vKnee = BoneWorld(Fig(), 1).Trans();
    for (const Case& c : {Case{kvAxisZ, 1.0f, 0.2f},
                          {kvAxisX, 1.0f, 0.4f},
                          {-kvAxisX, 0.7f, 0.4f},
                          {kvAxisX, 0.15f, 0.15f},
                          {kvAxisZ, 0.1f, 0.1f}}) {
        const BUVector3 vDir = kvAxisY * std::cos(c.fWanted) + c.vTilt * std::sin(c.fWanted);
        ANProcTargetInfo target(Handler(), 1, ANProcedural::GetChainPose(Handler()), kBoneIDNone);
        target.SetTarget(vKnee + vDir * 2.0f);
        ANConstraintUpdate update;
        constraint.ComputeRotation(Handler(), target, update, false);
        EXPECT_NEAR(AngleBetween(update.vWantedConeAxis, kvAxisY), c.fLimited, 2e-3f)
            << c.vTilt.x << " " << c.fWanted;
        // It leans the way the target lies.
        EXPECT_GT(Dot(update.vWantedConeAxis, c.vTilt), 0.0f);
    }
}

TEST_F(Procedural, AMultiBoneTrackFollowsItsTargetAcrossTheChain)
{
    // Both bones of the leg turn in a cone about Y, so the chain may take the look.
    RZConstraint joints[2] = {
        {{1, CMConstraint::kType_Cone, BUQuaternion::Identity()}, {.cone = {3.0f, 3.0f, 1.0f}}},
        {{2, CMConstraint::kType_Cone, BUQuaternion::Identity()}, {.cone = {3.0f, 3.0f, 1.0f}}}};
    RZHierarchy& hierarchy = *Fig().GetSourceInfo().pHierarchy;
    hierarchy.mpConstraintGroups.Allocate(1);
    hierarchy.mpConstraintGroups[0] = {2, 0, joints};

    AnimCueProcMultiBoneTrack record;
    record.uiBoneTrackBoneID = 2;
    record.uiBonesCount = 2;
    record.uiConstraintGroupID = 0;
    const BUVector3 vFoot = BoneWorld(Fig(), 2).Trans();
    record.boneTrackTarget = WorldPoint(vFoot + BUVector3(3, 1, 0));
    ASSERT_TRUE(PlayProc("look", &record));
    for (const BUVector3& vTarget : {vFoot + BUVector3(3, 1, 0), vFoot + BUVector3(-2, 2, 1)}) {
        record.boneTrackTarget = WorldPoint(vTarget);
        API().AnimCueUpdateTargetProc(hFig, nullptr, Cue("look"), &record, 1);
        engine->RunFrames(2);
        const BUMatrix foot = BoneWorld(Fig(), 2);
        // The foot aims its X axis at the target, wherever the knee took it.
        EXPECT_LT(AngleBetween(BUVector3(foot.Row(0)), vTarget - foot.Trans()), 1e-3f);
        // And the knee turned part of the way.
        EXPECT_GT(AngleBetween(BUVector3(BoneWorld(Fig(), 1).Row(2)), kvAxisZ), 0.01f);
    }
    hierarchy.mpConstraintGroups = {};
}

TEST(ProceduralAngle, IsTheTurnFromOneRotationToTheOther)
{
    const BUQuaternion a = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f);
    for (const float fTurn : {0.0f, 0.5f, 2.0f, 4.0f}) {
        const BUQuaternion b = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f + fTurn);
        EXPECT_NEAR(ANProcedural::GetAngle(a, b), fTurn, 1e-3f) << fTurn;
    }
}

} // namespace
