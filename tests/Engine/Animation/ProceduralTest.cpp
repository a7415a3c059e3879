// Procedural controllers on a figure of the engine: how they are made from the logic's records,
// where they run, and how they leave their chains.

#include "AnimRig.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANConstraint.h"
#include "Engine/Animation/Procedural/ANProcTarget.h"
#include "Engine/Animation/Procedural/ANProceduralBanking.h"
#include "Engine/Animation/Procedural/ANProceduralInertia.h"
#include "Engine/Animation/Procedural/ANProceduralUser.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Physic/Bodies/PSSoftBody.h"
#include "Engine/Physic/SoftBody/SBSoftBodyMgr.h"
#include "Engine/Resources/RZHierarchy.h"
#include "PoseFixture.h"
#include "Support/MathMatchers.h"

#include <cmath>

namespace {

/// A leg on a pelvis: each bone a unit along its parent's X axis, standing still in a loop, with
/// two empty leaves of its tree for controllers.
class Procedural : public AnimRig {
protected:
    // Bones are numbered 0 to 3 from the pelvis down, so this count is also the first bone ID that
    // the figure lacks; the refusal tests use it that way.
    static constexpr u32 kLegBones = 4;

    Procedural()
    {
        level.Add(DWHierarchy("leg", {.bones = {{"pelvis"},
                                                {"hip", "pelvis", {1, 0, 0}},
                                                {"knee", "hip", {1, 0, 0}},
                                                {"foot", "knee", {1, 0, 0}}}}));
        // Two equal poses, the start and the end of a one-second clip, so that the animation
        // itself moves nothing and a change in the leg comes from a controller or from the test.
        std::vector<std::vector<CMTransforms>> poses(2);
        for (auto& pose : poses) {
            pose.assign(kLegBones, CMTransforms::Identity());
            // The pelvis keeps the identity; each other bone stands one unit from its parent.
            // Those unit lengths are what the tests measure against.
            pose[1].trans = pose[2].trans = pose[3].trans = kvAxisX;
        }
        level.Add(DWAnimation("rest", {.hierarchy = "leg",
                                       .fDuration = 1.0f,
                                       .fFrameTime = 1.0f,
                                       .bones = {"pelvis", "hip", "knee", "foot"},
                                       .keys = DWSampledKeyframes(poses, 1.0f)}));
        level.Add(DWAnimationCue("restCue", {{"rest"}}));
        level.Add(DWAnimTree(
            "tree", {"root", "", 0x1, 1.0f, {{"main", "restCue"}, {"look", ""}, {"lean", ""}}}));
        DWGameObj fig{.name = "fig",
                      .logics = {{"Probe"}},
                      .references = {{kCMResourceType_AnimTree, "tree"},
                                     {kCMResourceType_AnimCue, "restCue"}}};
        logic.AddObject(level, fig.Resource(DW3dObj{.geometry = "body", .hierarchy = "leg"}));
        StartFigure();
        AnimCuePlayParams loop;
        loop.uiAnimCueFlags = kAnimCueFlag_Loop;
        Play("main", "rest", loop);
        // Tests read bone positions before they run frames of their own, so the rest clip gets one
        // frame here first.
        engine->RunFrames(1);
    }

    ANAnimationHandler& Handler() const { return *Fig().GetAnimHandler(); }

    // Looks the controller up afresh on each call, since a new play may put another one in the
    // same cue. The pointer belongs to the engine, and null means that the cue did not resolve or
    // holds no controller.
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
        // The result of the call is ignored and the cue's slot is judged instead. A refusal
        // therefore shows only on a cue that held no controller before, which is why the refusal
        // checks use one that is still empty.
        return Slot(cue) != nullptr;
    }

    /// The post-physics chain, from its head.
    std::vector<ANProcedural*> PostChain() const
    {
        // Copies the linked list into a vector, so that order and length can be compared at once
        // and the copy stays as it was when the chain changes later.
        std::vector<ANProcedural*> chain;
        for (ANProcedural* p = Handler().mpPostPhysicAnim; p; p = p->GetNextPostPhysicAnim())
            chain.push_back(p);
        return chain;
    }

    // The flags stay at their defaults, with which the controller joins the post-physics chain;
    // the chain test relies on that.
    static AnimCueProcBanking Banking(BoneID uiBone = 0)
    {
        AnimCueProcBanking record;
        record.uiBankingBoneID = uiBone;
        return record;
    }
};

// Each case differs from an acceptable record in a single respect. The accepted size is 72 bytes,
// so 68 and 76 probe both sides of it.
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
             Case{"a bone the figure lacks", kSId_ProceduralBanking, 72, kLegBones, 1},
             Case{"no bone", kSId_ProceduralBanking, 72, kBoneIDNone, 1},
             Case{"no record", kSId_ProceduralBanking, 72, 0, 0},
             Case{"a second record whose bone the figure lacks", kSId_ProceduralBanking, 72,
                  kLegBones, 2},
         }) {
        // With two records only the second gets the bad bone. The first would be accepted alone,
        // so the refusal shows that all records are checked before one is played.
        AnimCueProcBanking records[2] = {Banking(c.uiCount > 1 ? 0 : c.uiBone), Banking(c.uiBone)};
        for (AnimCueProcBanking& record : records) {
            record.uiStructId = c.uiStructId;
            record.uiSizeof = c.uiSizeof;
        }
        // A refused record must leave neither a controller in the cue nor an entry in the
        // post-physics chain.
        EXPECT_FALSE(PlayProc("look", records, c.uiCount)) << c.what;
        EXPECT_EQ(Handler().mpPostPhysicAnim, nullptr) << c.what;
    }
    // The same cue takes a correct record, so the refusals above came from the records and not
    // from the cue.
    AnimCueProcBanking good = Banking();
    EXPECT_TRUE(PlayProc("look", &good));
    // A kind that plays one record takes the first of several that all check.
    AnimCueProcBanking two[2] = {Banking(1), Banking(2)};
    // The two records name bones 1 and 2; finding bone 1 in the controller tells that the first
    // was used.
    ASSERT_TRUE(PlayProc("lean", two, 2));
    EXPECT_EQ(static_cast<ANProceduralBanking*>(Slot("lean"))->mBankingParams.uiBankingBoneID, 1);
}

TEST_F(Procedural, TheNewestRunsFirstAndAStoppedOneLeavesItsChainWhateverItsFlags)
{
    AnimCueProcBanking look = Banking();
    AnimCueProcBanking lean = Banking(1);
    ASSERT_TRUE(PlayProc("look", &look));
    ASSERT_TRUE(PlayProc("lean", &lean));
    // Kept to compare with the chain by address. After lean is stopped its pointer is not followed
    // again, while look still plays and may be asked for its successor.
    ANProcedural* pLook = Slot("look");
    ANProcedural* pLean = Slot("lean");
    // A new controller is put at the head, so lean, played second, comes before look.
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLean, pLook}));
    EXPECT_EQ(pLean->GetChain(), ANProcChain::PostPhysic);

    // The logic clears the chain bits of the newest, then stops it: it still leaves its chain.
    API().AnimCueChangeFlags(hFig, nullptr, Cue("lean"), kAnimCueFlag_None);
    API().AnimCueStop(hFig, nullptr, Cue("lean"));
    // The chain is examined after frames have run, not straight after the stop call.
    engine->RunFrames(2);
    EXPECT_EQ(PostChain(), (std::vector<ANProcedural*>{pLook}));
    EXPECT_EQ(pLook->GetNextPostPhysicAnim(), nullptr);

    API().AnimCueStop(hFig, nullptr, Cue("look"));
    engine->RunFrames(2);
    EXPECT_TRUE(PostChain().empty());
    // With its chain empty, the figure is no longer in the manager's list; no object never is.
    EXPECT_FALSE(gpGameObjMgrPtr->RemovePostPhysicAnim(&Fig()));
    EXPECT_FALSE(gpGameObjMgrPtr->RemovePostPhysicAnim(nullptr));
    EXPECT_FALSE(gpGameObjMgrPtr->RemovePrePhysicAnim(nullptr));
}

/// The world matrix of a bone as the figure shows it.
BUMatrix BoneWorld(const GO3dObjBC& fig, u32 uiBone)
{
    // Returned by value, so a position taken before a move or a new controller stays as it was and
    // can serve as the reference.
    return fig.GetBoneFrames()[uiBone].ComputeWorldMat();
}

ProceduralTarget WorldPoint(const BUVector3& v)
{
    // In world space the offset is the point itself. The other fields keep their defaults; a test
    // that needs a different reaction speed sets it afterwards.
    return {.uiTargetTypeOffset = kAnimTargetOffset_WorldSpace, .vTargetOffset = v};
}

// Gives the unsigned angle, from 0 to pi. The clamp matters for nearly parallel vectors: rounding
// can push their dot product just above 1, where acos returns NaN and every comparison with it
// fails.
float AngleBetween(const BUVector3& a, const BUVector3& b)
{
    return std::acos(BUClamp(Dot(Normalized(a), Normalized(b)), -1.0f, 1.0f));
}

TEST_F(Procedural, ABoneTrackTurnsABoneSoThatItsChildPointsAtTheTarget)
{
    // The aims are unit vectors, for example 0.6² + 0.8² = 1, so multiplying one by 3 gives a
    // target exactly three units away.
    struct Case {
        const char* what;
        BoneID uiBone;
        BUVector3 vAim;
    };
    for (const Case& c : {Case{"the knee, ahead", 2, {0, 0.6f, 0.8f}},
                          {"the knee, up", 2, {0, 1, 0}},
                          {"the root, which hangs on the object", 0, {0, 0.8f, -0.6f}}}) {
        // Read again for each case, because the controller of the case before has already moved
        // parts of the leg.
        const BUVector3 vBone = BoneWorld(Fig(), c.uiBone).Trans();
        AnimCueProcBoneTrack record;
        record.uiBoneTrackBoneID = c.uiBone;
        // Bone IDs run down the leg, so the next ID is the child.
        record.uiChildBoneID = c.uiBone + 1;
        // The target lies beyond the child, which is only one unit away. The bone can therefore
        // point at it but not reach it, and the length check below can tell turning from
        // stretching.
        record.boneTrackTarget = WorldPoint(vBone + c.vAim * 3.0f);
        ASSERT_TRUE(PlayProc("look", &record)) << c.what;
        engine->RunFrames(2);
        const BUVector3 vChild =
            BoneWorld(Fig(), c.uiBone + 1).Trans() - BoneWorld(Fig(), c.uiBone).Trans();
        EXPECT_LT(AngleBetween(vChild, c.vAim), 1e-3f) << c.what;
        // The bone turns; it does not stretch.
        EXPECT_NEAR(Length(vChild), 1.0f, 1e-4f) << c.what;
    }
}

TEST_F(Procedural, AFastBoneTrackSettlesOnItsTargetAndTakesNoMoreThanFourBones)
{
    // At 100 a second the point would overshoot further each frame; it takes the target instead.
    const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
    AnimCueProcBoneTrack record;
    record.uiBoneTrackBoneID = 2;
    record.uiChildBoneID = 3;
    record.boneTrackTarget = WorldPoint(vKnee + BUVector3(0, 3, 0));
    record.boneTrackTarget.fReactionSpeed = 100.0f;
    // Settles the track on a target straight above the knee first, so that the change below is a
    // quarter turn, from Y to Z.
    ASSERT_TRUE(PlayProc("look", &record));
    engine->RunFrames(2);
    const BUVector3 vAim{0, 0, 1};
    // The record is changed and sent to the running controller, which keeps its state; playing it
    // again would start a new one and not test the approach.
    record.boneTrackTarget.vTargetOffset = vKnee + vAim * 3.0f;
    API().AnimCueUpdateTargetProc(hFig, nullptr, Cue("look"), &record, 1);
    engine->RunFrames(10);
    EXPECT_LT(AngleBetween(BoneWorld(Fig(), 3).Trans() - BoneWorld(Fig(), 2).Trans(), vAim), 1e-3f);

    // Five copies of a record that is known to work, so that only their number can cause the
    // refusal. Four of them are then accepted on the same cue.
    AnimCueProcBoneTrack five[5];
    for (AnimCueProcBoneTrack& one : five)
        one = record;
    EXPECT_FALSE(PlayProc("lean", five, 5));
    EXPECT_TRUE(PlayProc("lean", five, 4));
}

TEST_F(Procedural, AConeLimitsTheAxisToItsHalfSpansEachWay)
{
    // Whole spans of 0.8 and 0.4 in the joint's record are half-angles of 0.4 and 0.2.
    const RZConstraint joint{{2, CMConstraint::kType_Cone, BUQuaternion::Identity()},
                             {.cone = {0.8f, 0.4f, kfPi}}};
    ANConstraintCone cone;
    cone.Init(Handler(), joint, 2, false);
    // The record's spans are halved on the way in, and the smaller half, 0.2, is kept as the
    // minimum.
    EXPECT_FLOAT_EQ(cone.mfSwingSpan1, 0.4f);
    EXPECT_FLOAT_EQ(cone.mfSwingSpan2, 0.2f);
    EXPECT_FLOAT_EQ(cone.mfSwingSpanMin, 0.2f);
    ANConstraint constraint;
    ASSERT_TRUE(constraint.Init(Handler(), cone));

    // `fWanted` is the lean asked for and `fLimited` the lean that the cone should allow, both in
    // radians.
    struct Case {
        BUVector3 vTilt; ///< From the knee's rest axis, Y.
        float fWanted;
        float fLimited;
    };
    const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
    // A lean toward Z stops at 0.2 and one toward X at 0.4, the same on the negative side. The
    // last two cases lie inside the cone and must come through unchanged.
    for (const Case& c : {Case{kvAxisZ, 1.0f, 0.2f},
                          {kvAxisX, 1.0f, 0.4f},
                          {-kvAxisX, 0.7f, 0.4f},
                          {kvAxisX, 0.15f, 0.15f},
                          {kvAxisZ, 0.1f, 0.1f}}) {
        // Each tilt axis is perpendicular to Y, so this is a unit vector at exactly `fWanted` from
        // Y.
        const BUVector3 vDir = kvAxisY * std::cos(c.fWanted) + c.vTilt * std::sin(c.fWanted);
        ANProcTargetInfo target(Handler(), 2, ANProcedural::GetChainPose(Handler()), kBoneIDNone);
        target.SetTarget(vKnee + vDir * 2.0f);
        ANConstraintUpdate update;
        // With false as the last argument the limited direction is read from the cone axis; the
        // tests that pass true read `vWantedAt` instead.
        constraint.ComputeRotation(Handler(), target, update, false);
        // The angle has no sign, so a lean of the right size to the wrong side would pass here;
        // the dot product below rules that out.
        EXPECT_NEAR(AngleBetween(update.vWantedConeAxis, kvAxisY), c.fLimited, 2e-3f)
            << c.vTilt.x << " " << c.fWanted;
        // It leans the way the target lies.
        EXPECT_GT(Dot(update.vWantedConeAxis, c.vTilt), 0.0f);
    }
}

TEST_F(Procedural, AnAimedBoneLeansTheWayItsTargetLiesOnEitherSideOfTheCone)
{
    // A round cone of 0.2 rad about Y and a free twist: the knee's Z axis aims at a target raised
    // 0.5 rad above its rest plane, so the cone holds it at 0.2 rad above, whichever way it turns.
    const RZConstraint joint{{2, CMConstraint::kType_Cone, BUQuaternion::Identity()},
                             {.cone = {0.4f, 0.4f, kfPi}}};
    ANConstraint constraint;
    // The constraint's own Init is not called here, so the flag that marks its cone as present is
    // set by hand beside the cone.
    constraint.muiConstraintFlag = ANConstraint::kFlag_Cone;
    constraint.mCone.Init(Handler(), joint, 2, false);
    const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
    // The headings are a quarter turn apart all the way round, so an error of sign that cancels in
    // front of the bone still shows at the side or behind.
    for (const BUVector3& vHeading : {kvAxisZ, kvAxisX, -kvAxisX, -kvAxisZ}) {
        ANProcTargetInfo target(Handler(), 2, ANProcedural::GetChainPose(Handler()), kBoneIDNone);
        target.SetTarget(vKnee + (vHeading * std::cos(0.5f) + kvAxisY * std::sin(0.5f)) * 2.0f);
        ANConstraintUpdate update;
        constraint.ComputeRotation(Handler(), target, update, true);
        // Compares the whole vector, not just an angle: the heading must survive and only the rise
        // may fall from 0.5 to 0.2 rad.
        EXPECT_THAT(update.vWantedAt,
                    IsNear(vHeading * std::cos(0.2f) + kvAxisY * std::sin(0.2f), 1e-4f))
            << vHeading.x << " " << vHeading.z;
    }
}

// Unlike the swings, the third cone value is not halved: a twist of 1.0 allows one full radian to
// a side, whereas the swing spans of 2.0 allow one radian each.
TEST_F(Procedural, ATwistLimitHoldsForTargetsBehindTheBone)
{
    // Swings wide enough to leave the twist alone; a twist of 1.0 rad about Y.
    const RZConstraint joint{{2, CMConstraint::kType_Cone, BUQuaternion::Identity()},
                             {.cone = {2.0f, 2.0f, 1.0f}}};
    ANConstraint constraint;
    constraint.muiConstraintFlag = ANConstraint::kFlag_Cone;
    constraint.mCone.Init(Handler(), joint, 2, false);
    const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
    // The first yaw lies within the limit; 2.0 and 2.8 are past a quarter turn, so those targets
    // are behind the bone, and both must be held at 1.0.
    for (const float fYaw : {0.5f, 2.0f, 2.8f}) {
        ANProcTargetInfo target(Handler(), 2, ANProcedural::GetChainPose(Handler()), kBoneIDNone);
        // The yaw is measured from Z toward X with no rise, so the aim asks for twist alone.
        target.SetTarget(vKnee + BUVector3(std::sin(fYaw), 0.0f, std::cos(fYaw)) * 2.0f);
        ANConstraintUpdate update;
        constraint.ComputeRotation(Handler(), target, update, true);
        EXPECT_NEAR(AngleBetween(update.vWantedAt, kvAxisZ), BUMin(fYaw, 1.0f), 2e-3f) << fYaw;
    }
}

TEST_F(Procedural, AMultiBoneTrackFollowsItsTargetAcrossTheChain)
{
    // Hip and knee turn in cones about the axis toward their child, so the chain may look.
    RZConstraint joints[2] = {
        {{1, CMConstraint::kType_Cone, BUQuaternion::Identity()}, {.cone = {3.0f, 3.0f, 1.0f}}},
        {{2, CMConstraint::kType_Cone, BUQuaternion::Identity()}, {.cone = {3.0f, 3.0f, 1.0f}}}};
    // The rest hierarchy has no constraint groups, so the test puts one into the loaded hierarchy
    // itself.
    RZHierarchy& hierarchy = *Fig().GetSourceInfo().pHierarchy;
    hierarchy.mpConstraintGroups.Allocate(1);
    // The group is made from the local array `joints`, and the test empties the groups again at
    // its end, before that array goes out of scope.
    hierarchy.mpConstraintGroups[0] = {2, 0, joints};

    AnimCueProcMultiBoneTrack record;
    // The track names the knee and counts two bones upwards, so the hip is the other one; group 0
    // holds one joint for each of them.
    record.uiBoneTrackBoneID = 2;
    record.uiBonesCount = 2;
    record.uiConstraintGroupID = 0;
    const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
    record.boneTrackTarget = WorldPoint(vKnee + BUVector3(1, 3, 0));
    ASSERT_TRUE(PlayProc("look", &record));
    // The first target is the one already played. The second lies on the other side of the knee
    // and must be followed by the same controller.
    for (const BUVector3& vTarget : {vKnee + BUVector3(1, 3, 0), vKnee + BUVector3(-1, 1, 2)}) {
        record.boneTrackTarget = WorldPoint(vTarget);
        API().AnimCueUpdateTargetProc(hFig, nullptr, Cue("look"), &record, 1);
        engine->RunFrames(2);
        // Read after the frames, because turning the hip moves the knee. The aim is measured from
        // where the knee is now, not from `vKnee`.
        const BUMatrix knee = BoneWorld(Fig(), 2);
        // The knee aims its X axis at the target, from wherever the hip took it.
        EXPECT_LT(AngleBetween(BUVector3(knee.Row(0)), vTarget - knee.Trans()), 1e-3f);
        // And the hip turned too.
        EXPECT_GT(AngleBetween(BUVector3(BoneWorld(Fig(), 1).Row(0)), kvAxisX), 0.01f);
    }
    // Takes the test's joints out of the hierarchy.
    hierarchy.mpConstraintGroups = {};
}

// Two segments of one unit give the limb a reach of 2. The first target is about 4.24 from the
// hip, the second exactly 1.3.
TEST_F(Procedural, IKBendsTheLegWithoutStretchingIt)
{
    const BUVector3 vHip = BoneWorld(Fig(), 1).Trans();
    struct Case {
        const char* what;
        BUVector3 vTarget;
    };
    for (const Case& c : {Case{"beyond reach", vHip + BUVector3(4, -1, 1)},
                          {"within reach", vHip + BUVector3(1.2f, 0.4f, 0.3f)}}) {
        AnimCueProcIK record;
        // Only the end bone is named. Its parent and grandparent, knee and hip, complete the limb,
        // which is why an end without a grandparent is refused in the next test.
        record.uiIkBoneID = 3;
        record.ikTarget = WorldPoint(c.vTarget);
        ASSERT_TRUE(PlayProc("look", &record)) << c.what;
        engine->RunFrames(3);
        const BUVector3 vKnee = BoneWorld(Fig(), 2).Trans();
        const BUVector3 vFoot = BoneWorld(Fig(), 3).Trans();
        // The hip is the fixed end of the limb: it may turn but must not move. The two checks
        // after it do the same for the lengths of thigh and shin.
        EXPECT_NEAR(Distance(vHip, BoneWorld(Fig(), 1).Trans()), 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(Distance(vHip, vKnee), 1.0f, 1e-3f) << c.what;
        EXPECT_NEAR(Distance(vKnee, vFoot), 1.0f, 1e-3f) << c.what;
        const BUVector3 vToTarget = c.vTarget - vHip;
        // The limit is the sum of the two segments. Beyond it the leg can only be straight; within
        // it the foot is allowed to stop short of the target.
        if (Length(vToTarget) > 2.0f) {
            // Straight at the target: both segments along the line to it.
            EXPECT_LT(AngleBetween(vKnee - vHip, vToTarget), 1e-3f);
            EXPECT_LT(AngleBetween(vFoot - vKnee, vToTarget), 1e-3f);
        } else {
            // One step of the solver brings the foot most of the way, aiming the shin at it.
            EXPECT_LT(Distance(vFoot, c.vTarget), 0.25f);
            EXPECT_LT(AngleBetween(vFoot - vKnee, c.vTarget - vKnee), 1e-3f);
        }
    }
}

// Bone 1 has the pelvis as parent and nothing above that, so it fails as an end. The foot is a
// good end, as the test above shows, so in the last case only the count is at fault.
TEST_F(Procedural, IKRefusesLimbsItCannotBend)
{
    struct Case {
        const char* what;
        BoneID uiEnd;
        u32 uiCount;
    };
    for (const Case& c : {Case{"an end without a grandparent", 1, 1},
                          {"the root", 0, 1},
                          {"a bone the figure lacks", kLegBones, 1},
                          {"five limbs", 3, 5}}) {
        // All five are filled in each case; `uiCount` decides how many the call is given.
        AnimCueProcIK records[5];
        for (AnimCueProcIK& record : records) {
            record.uiIkBoneID = c.uiEnd;
            record.ikTarget = WorldPoint(kvAxisX);
        }
        EXPECT_FALSE(PlayProc("look", records, c.uiCount)) << c.what;
    }
}

// The controller sends the logic a message in each update. Inside it the logic opens a table of
// bones with Init, reads and sets matrices, and closes it with Terminate, whose last argument
// decides whether the changes reach the pose.
TEST_F(Procedural, TheLogicSetsBonesThroughTheTableOfItsMessage)
{
    AnimCueProcUser record;
    record.uiUserTag = 77;
    record.uiAnimCueFlags = kAnimCueFlag_PostPhysic;
    std::vector<u32> flags;
    const BUVector3 vKneeAt{0.0f, 0.0f, 5.0f};
    bool bApply = true;
    BUMatrix knee = BUMatrix::Identity();
    // The handler holds the test's locals by reference, so it must be removed before the test
    // returns.
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) -> u32 {
        // The handler is shared by all messages of the logic; `pData` may be read as this type
        // only once name and message have matched.
        if (name != "fig" || uiMessage != kAnimMsg_ProcUser)
            return 0;
        auto& msg = *static_cast<AnimCueProcUser_MsgData*>(pData);
        EXPECT_EQ(msg.uiUserTag, 77u);
        flags.push_back(msg.uiFlags);
        // The knee, bone 2, is not named here but lies between the two that are, and it can still
        // be read and set.
        BoneID bones[] = {1, 3};
        API().AnimProcUserInit(msg, bones, 2);
        // The knee moves in world space; its child follows through the table.
        BXMatrix3 axes;
        BUVector3 vPos;
        API().AnimProcUserGetWorldMat(msg, 2, &axes, &vPos);
        vPos = vKneeAt;
        // A null orientation sets the position alone. The knee keeps its axes, so the foot must
        // still lie one unit along X from it.
        API().AnimProcUserSetWorldMat(msg, 2, nullptr, &vPos);
        API().AnimProcUserGetWorldMat(msg, 3, &axes, &vPos);
        EXPECT_NEAR(Distance(vPos, vKneeAt + kvAxisX), 0.0f, 1e-4f);
        // The flag is captured by reference, so changing it later alters what the installed
        // handler does without playing the controller again.
        API().AnimProcUserTerminate(msg, bApply);
        return 0;
    };
    ASSERT_TRUE(PlayProc("look", &record));
    engine->RunFrames(2);
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.back(), AnimCueProcUser_MsgData::kFlag_PostPhysic);
    knee = BoneWorld(Fig(), 2);
    EXPECT_NEAR(Distance(knee.Trans(), vKneeAt), 0.0f, 1e-3f);
    EXPECT_NEAR(Distance(BoneWorld(Fig(), 3).Trans(), vKneeAt + kvAxisX), 0.0f, 1e-3f);

    // Not applied, the pose is the one that came in.
    bApply = false;
    engine->RunFrames(2);
    // The knee is back at one unit from the hip, so the earlier placement did not linger in the
    // pose.
    EXPECT_NEAR(Distance(BoneWorld(Fig(), 2).Trans(), BoneWorld(Fig(), 1).Trans() + kvAxisX), 0.0f,
                1e-3f);

    // Outside the message the token names nothing.
    AnimCueProcUser_MsgData stale;
    // The token is a real one, taken from the controller that still plays. Only the moment is
    // wrong, and Init must then leave the controller without user data.
    stale.uiAnimProc = Slot("look") ? static_cast<ANProceduralUser*>(Slot("look"))->GetToken() : 0;
    BoneID bones[] = {1};
    API().AnimProcUserInit(stale, bones, 1);
    EXPECT_EQ(static_cast<ANProceduralUser*>(Slot("look"))->mpUserData, nullptr);
    logic.onMessage = nullptr;
}

TEST_F(Procedural, ABonePlacedInTheWorldStaysThereWhenItsParentTurnsAfterwards)
{
    AnimCueProcUser record;
    record.uiAnimCueFlags = kAnimCueFlag_PostPhysic;
    const BUVector3 vKneeAt{0.0f, 0.0f, 5.0f};
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) -> u32 {
        if (name != "fig" || uiMessage != kAnimMsg_ProcUser)
            return 0;
        auto& msg = *static_cast<AnimCueProcUser_MsgData*>(pData);
        // Naming the foot is enough to work on the bones above it: the knee and the hip are both
        // set below.
        BoneID bones[] = {3};
        API().AnimProcUserInit(msg, bones, 1);
        BUVector3 vPos = vKneeAt;
        API().AnimProcUserSetWorldMat(msg, 2, nullptr, &vPos);
        // The hip turns after the knee was placed: the knee keeps its place and its axes.
        BXMatrix3 axes =
            ToBXMatrix(BUMatrix3::Rotation(BUQuaternion::FromAxisAngle(kvAxisZ, 1.0f)));
        // A null position turns the hip where it stands. This comes after the knee was placed, so
        // the knee's local matrix has to make up for the turn.
        API().AnimProcUserSetLocalMat(msg, 1, &axes, nullptr);
        API().AnimProcUserTerminate(msg, true);
        return 0;
    };
    ASSERT_TRUE(PlayProc("look", &record));
    engine->RunFrames(2);
    EXPECT_THAT(BoneWorld(Fig(), 2).Trans(), IsNear(vKneeAt, 1e-3f));
    // The foot checks the knee's axes: had the knee turned with the hip, its X axis would lean one
    // radian away and the foot with it.
    EXPECT_THAT(BoneWorld(Fig(), 3).Trans(), IsNear(vKneeAt + kvAxisX, 1e-3f));
    logic.onMessage = nullptr;
}

TEST_F(Procedural, TheTableKeepsTheFirstBoneAtItsPoseAndUndoesAScaledParentFully)
{
    AnimCueProcUser record;
    record.uiAnimCueFlags = kAnimCueFlag_PostPhysic;
    // Started at a value that no check expects, so a handler that never ran cannot pass.
    BUVector3 vFootLocal{-1.0f}, vHipLocal{-1.0f};
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) -> u32 {
        if (name != "fig" || uiMessage != kAnimMsg_ProcUser)
            return 0;
        auto& msg = *static_cast<AnimCueProcUser_MsgData*>(pData);
        BoneID bones[] = {3};
        API().AnimProcUserInit(msg, bones, 1);
        BXMatrix3 axes;
        // The pelvis asked to stand 9 along z stays where the pose has it, at the origin, and
        // the hip placed in the object is placed from there.
        BUVector3 vPos = {0, 0, 9};
        API().AnimProcUserSetObjSpaceMat(msg, 0, nullptr, &vPos);
        vPos = {5, 0, 0};
        API().AnimProcUserSetObjSpaceMat(msg, 1, nullptr, &vPos);
        // The local position tells whether the pelvis moved: with the pelvis still at the origin
        // it is (5, 0, 0), whereas a pelvis at z = 9 would give (5, 0, -9).
        API().AnimProcUserGetLocalMat(msg, 1, &axes, &vHipLocal);
        // The knee, 1 past the hip, grows twice as big; the foot placed 8 along x in the object
        // is then 1 along x below the knee, which stands at 6.
        axes = {{2, 0, 0, 0, 2, 0, 0, 0, 2}};
        API().AnimProcUserSetLocalMat(msg, 2, &axes, nullptr);
        vPos = {8, 0, 0};
        API().AnimProcUserSetObjSpaceMat(msg, 3, nullptr, &vPos);
        // The knee stands at 5 + 1 = 6 and the foot at 8. The gap of 2, divided by the knee's
        // scale of 2, is 1 in local terms; a scale left in would read 2.
        API().AnimProcUserGetLocalMat(msg, 3, &axes, &vFootLocal);
        API().AnimProcUserTerminate(msg, true);
        return 0;
    };
    ASSERT_TRUE(PlayProc("look", &record));
    engine->RunFrames(2);
    logic.onMessage = nullptr;
    EXPECT_THAT(vHipLocal, IsNear({5, 0, 0}, 1e-4f));
    EXPECT_THAT(vFootLocal, IsNear({1, 0, 0}, 1e-4f));
    // The positions were set in the object's space, so the object's matrix takes the expected
    // points into the world.
    const BUMatrix object = Fig().GetWorldMat();
    EXPECT_THAT(BoneWorld(Fig(), 0).Trans(), IsNear(object.Trans(), 1e-3f));
    EXPECT_THAT(BoneWorld(Fig(), 1).Trans(), IsNear(object.TransformPoint({5, 0, 0}), 1e-3f));
    EXPECT_THAT(BoneWorld(Fig(), 3).Trans(), IsNear(object.TransformPoint({8, 0, 0}), 1e-3f));
}

TEST_F(Procedural, ABoneSetButNotAppliedKeepsWhatAnEarlierUpdateApplied)
{
    // In the tree, where the controller's own pose is not its output.
    AnimCueProcUser record;
    // Counts the controller's updates, so that each one performs a different step of the scenario
    // in the handler.
    u32 uiUpdate = 0;
    BUVector3 vRead{-1.0f};
    logic.onMessage = [&](const std::string& name, u32 uiMessage, void* pData) -> u32 {
        if (name != "fig" || uiMessage != kAnimMsg_ProcUser)
            return 0;
        auto& msg = *static_cast<AnimCueProcUser_MsgData*>(pData);
        BoneID bones[] = {2};
        API().AnimProcUserInit(msg, bones, 1);
        BXMatrix3 axes;
        BUVector3 vPos = {0, 3, 0};
        // The count rises after the case is chosen. The position applied first is (0, 3, 0); the
        // second update sets (0, 7, 0) and drops it; the third reads what remains.
        switch (uiUpdate++) {
        case 0: // Set and applied.
            API().AnimProcUserSetLocalMat(msg, 2, nullptr, &vPos);
            API().AnimProcUserTerminate(msg, true);
            break;
        case 1: // Set again, but dropped.
            vPos = {0, 7, 0};
            API().AnimProcUserSetLocalMat(msg, 2, nullptr, &vPos);
            API().AnimProcUserTerminate(msg, false);
            break;
        case 2: // Only read.
            API().AnimProcUserGetLocalMat(msg, 2, &axes, &vRead);
            API().AnimProcUserTerminate(msg, false);
            break;
        // Updates after the third change nothing and leave the value that was read alone.
        default: API().AnimProcUserTerminate(msg, false); break;
        }
        return 0;
    };
    ASSERT_TRUE(PlayProc("look", &record));
    engine->RunFrames(4);
    logic.onMessage = nullptr;
    // Makes sure that the reading step took place before its result is judged.
    ASSERT_GE(uiUpdate, 3u);
    // A 7 here would mean that the dropped change had stayed in the controller's pose.
    EXPECT_THAT(vRead, IsNear({0, 3, 0}, 1e-4f));
}

TEST_F(Procedural, AUserControllerRunsWhereItsFlagsPutIt)
{
    struct Case {
        u32 uiCueFlags;
        u32 uiMessageFlags;
    };
    for (const Case& c : {Case{0, AnimCueProcUser_MsgData::kFlag_Tree},
                          {kAnimCueFlag_PrePhysic, AnimCueProcUser_MsgData::kFlag_PrePhysic},
                          {kAnimCueFlag_PostPhysic, AnimCueProcUser_MsgData::kFlag_PostPhysic}}) {
        std::vector<u32> flags;
        // The handler only notes where it was called from and never opens the bone table, so the
        // controller also has to cope with a logic that does nothing.
        logic.onMessage = [&](const std::string&, u32 uiMessage, void* pData) -> u32 {
            if (uiMessage == kAnimMsg_ProcUser)
                flags.push_back(static_cast<AnimCueProcUser_MsgData*>(pData)->uiFlags);
            return 0;
        };
        // The plain procedural header is enough for this kind when it carries the kind's struct
        // ID; the flags alone choose the place.
        AnimCueProcPlayParams record(kSId_ProceduralUser);
        record.uiAnimCueFlags = AnimCueFlags_e(c.uiCueFlags);
        ASSERT_TRUE(PlayProc("look", &record)) << c.uiCueFlags;
        // Each case plays on the same cue and starts a new list. Three frames must give exactly
        // three equal entries, so a call made twice, or one by the controller of the previous
        // case, would show.
        engine->RunFrames(3);
        // Once a frame, and only where it was put.
        EXPECT_EQ(flags, std::vector<u32>(3, c.uiMessageFlags)) << c.uiCueFlags;
        logic.onMessage = nullptr;
    }
}

/// An inertia chain up the leg, its arrays kept beside it.
struct InertiaChain {
    u32 uiBones = 3;
    u32 puiBones[3] = {1, 2, 3};
    // The record takes a list of chains, one pointer for each inertia object. With a single
    // object, the address of this pointer serves as that list.
    u32* pChain = puiBones;
    // One value for each bone of the chain, so a longer chain needs a longer array as well.
    float pfSpheres[3] = {0.0f, 0.0f, 0.0f};
    float* pSpheres = pfSpheres;
    float fDamping = 0.05f;
    float fStiffness = 1.0f;
    // Without gravity the leg has no reason to sag, and the rest position stays along X.
    BUVector3 vGravity{0.0f};
    u32 uiColObj = 0;
    u32 uiColEnv = 0;
    float fMargin = 0.01f;
    AnimCueProcInertia record;

    // The record points at the members of this very object. A copy's record would still point into
    // the original, so use it where it was made. Members may be changed after construction, and
    // the record sees the new values.
    InertiaChain()
    {
        record.uiNbInertiaObjects = 1;
        record.puiNbBones = &uiBones;
        record.ppBonesWithInertia = &pChain;
        record.ppSphereConstraint = &pSpheres;
        record.pfDamping = &fDamping;
        record.pfLinearStiffness = &fStiffness;
        record.pvGravity = &vGravity;
        record.puiCollisionFlagsObj = &uiColObj;
        record.puiCollisionFlagsEnv = &uiColEnv;
        record.pfCollisionMargin = &fMargin;
    }
};

TEST_F(Procedural, InertiaLetsTheLegLagBehindAMoveAndSettleAgain)
{
    InertiaChain chain;
    ASSERT_TRUE(PlayProc("look", &chain.record));
    engine->RunFrames(3);
    const BUVector3 vHip = BoneWorld(Fig(), 1).Trans();
    // Before the move the chain must stand at the rest pose, so that the lag measured below comes
    // from the jump alone.
    EXPECT_NEAR(Distance(BoneWorld(Fig(), 2).Trans(), vHip + kvAxisX), 0.0f, 1e-2f);

    // The figure jumps a unit across the leg: the hip goes with it, the knee lags at first.
    const BUVector3 vStep{0.0f, 0.0f, 1.0f};
    // The test moves the frame directly, so it shifts the local and the world matrix by the same
    // step to keep them in agreement.
    Fig().mFrame.mLocalMat.Trans() += vStep;
    Fig().mFrame.mWorldMat.Trans() += vStep;
    engine->RunFrames(1);
    // From the hip to the knee, taken after the jump. A negative z means that the knee trails the
    // hip, which moved toward positive z.
    const BUVector3 vShin = BoneWorld(Fig(), 2).Trans() - BoneWorld(Fig(), 1).Trans();
    EXPECT_NEAR(Distance(BoneWorld(Fig(), 1).Trans(), vHip + vStep), 0.0f, 1e-3f);
    EXPECT_LT(vShin.z, -0.05f);
    // The lag is a swing and not a stretch: the bone keeps its unit length within a hundredth.
    EXPECT_NEAR(Length(vShin), 1.0f, 1e-2f);

    // The springs bring it back over the leg.
    engine->RunFrames(120);
    EXPECT_LT(AngleBetween(BoneWorld(Fig(), 2).Trans() - BoneWorld(Fig(), 1).Trans(), kvAxisX),
              0.05f);
}

TEST_F(Procedural, InertiaHoldsABoneThatTheAnimationLeavesOutWhereItStoodAtPlay)
{
    InertiaChain chain;
    ASSERT_TRUE(PlayProc("look", &chain.record));
    auto& inertia = *static_cast<ANProceduralInertia*>(Slot("look"));
    // Reaches the soft body behind the controller's first inertia object, to look at forces and
    // lengths that the pose does not show.
    PSSoftBody& body = *SBSoftBodyMgr::sHandles.GetObj(inertia.mpInertiaObjects[0].mhSoftBody);

    // This frame's pose has the pelvis, the hip and the foot, but not the knee.
    TestPose in(kLegBones);
    TestPose out(kLegBones);
    // Bone 2, the knee, is passed over, so the pose marks it as absent although its array entry
    // still holds the identity.
    for (const u32 uiBone : {0u, 1u, 3u}) {
        CMTransforms trs = CMTransforms::Identity();
        trs.trans = uiBone ? kvAxisX : kvZero;
        in.Set(uiBone, trs);
    }
    // The controller is called directly and not through a frame of the engine, because the rest
    // clip supplies every bone and could not produce such a pose. It reads the left buffer and
    // writes the other.
    ANProcUpdate update{.uiFlags = kANProcUpdate_InPostPhysic,
                        .fDeltaT = 0.02f,
                        .fAnimWeight = 1.0f,
                        .pLeftBuffer = &in.buffer,
                        .pAnimBuffer = &out.buffer};
    ASSERT_TRUE(inertia.UpdateProc(Handler(), update));
    // The knee's particle is where the knee stood, so nothing pulls it; the shin keeps its length.
    EXPECT_THAT(body.mSpringParticlesArray[1].vForceAccumulated, IsNear(kvZero, 1e-6f));
    // The rest length is kept squared; for a bone of one unit both values are 1.
    EXPECT_NEAR(body.mLinkArray[1].mfRestLengthSq, 1.0f, 1e-5f);
}

TEST_F(Procedural, InertiaRefusesChainsThatDoNotFit)
{
    InertiaChain tooLong;
    // One bone more than a chain may have. All entries are bone 1, which exists, so only the
    // length can be refused.
    std::vector<u32> bones(ANProceduralInertia::kMaxChainBones + 1, 1);
    tooLong.uiBones = static_cast<u32>(bones.size());
    tooLong.pChain = bones.data();
    // Sized like the bone list, so that reading one value per bone stays within the array.
    std::vector<float> spheres(bones.size(), 0.0f);
    tooLong.pSpheres = spheres.data();
    EXPECT_FALSE(PlayProc("look", &tooLong.record));

    InertiaChain badBone;
    // Only the last bone is wrong, so a check of the first bones alone would not find it.
    badBone.puiBones[2] = kLegBones;
    EXPECT_FALSE(PlayProc("look", &badBone.record));

    InertiaChain empty;
    // The arrays stay filled in; it is the count of zero that must be refused.
    empty.record.uiNbInertiaObjects = 0;
    EXPECT_FALSE(PlayProc("look", &empty.record));
}

TEST_F(Procedural, BankingPitchesWithForwardSpeedAndBanksWithSidewaysSpeed)
{
    struct Case {
        const char* what;
        BUVector3 vMove; ///< A frame's step, in world space: fast enough for the full tilt.
        AnimBankingFlags_e eFlags;
        BUVector3 vAxis;
        float fAngle;
    };
    // Pitch and bank have different limits, so taking one for the other would show in the angle.
    constexpr float kfPitch = 0.6f;
    constexpr float kfBank = 0.4f;
    const auto both = static_cast<AnimBankingFlags_e>(kAnimBanking_Bank | kAnimBanking_Pitch);
    for (const Case& c :
         {Case{"forward", {0, 0, 0.2f}, both, kvAxisX, kfPitch},
          {"backward", {0, 0, -0.2f}, both, -kvAxisX, kfPitch},
          {"to the right", {0.2f, 0, 0}, both, -kvAxisZ, kfBank},
          {"to the left", {-0.2f, 0, 0}, both, kvAxisZ, kfBank},
          {"forward, banking only", {0, 0, 0.2f}, kAnimBanking_Bank, kvAxisX, 0.0f}}) {
        // The controller tilts the hip, whose rest rotation is the identity, so its local rotation
        // is the tilt itself.
        AnimCueProcBanking record = Banking(1);
        record.uiBankingFlags = c.eFlags;
        record.fReactionSpeed = 1000.0f;
        record.fMaximumPitchAngle = kfPitch;
        record.fMaximumBankAngle = kfBank;
        ASSERT_TRUE(PlayProc("lean", &record)) << c.what;
        auto hipTurn = [&] { return Fig().GetBoneFrames()[1].mLocalMat.ToQuat(); };
        for (int i = 0; i < 40; ++i) {
            // Moving the figure by the same step before each frame gives it a steady speed; 40
            // steps of 0.2 carry it 8 units.
            Fig().mFrame.mLocalMat.Trans() += c.vMove;
            Fig().mFrame.mWorldMat.Trans() += c.vMove;
            engine->RunFrames(1);
        }
        // Smoothed by halves, it has reached its full tilt.
        EXPECT_LT(ANProcedural::GetAngle(hipTurn(), BUQuaternion::FromAxisAngle(c.vAxis, c.fAngle)),
                  1e-3f)
            << c.what;
        // Standing still, it eases back to the rest pose.
        engine->RunFrames(60);
        EXPECT_LT(ANProcedural::GetAngle(hipTurn(), BUQuaternion::Identity()), 1e-3f) << c.what;
    }
}

TEST(ProceduralAngle, IsTheTurnFromOneRotationToTheOther)
{
    const BUQuaternion a = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f);
    // The turn of 4.0 rad is more than pi and must come back as 4.0, not as the shorter way round,
    // 2π − 4 ≈ 2.28. The quaternions' dot product is then cos(2) ≈ −0.42, and its sign must not be
    // dropped.
    for (const float fTurn : {0.0f, 0.5f, 2.0f, 4.0f}) {
        const BUQuaternion b = BUQuaternion::FromAxisAngle(kvAxisY, 0.3f + fTurn);
        EXPECT_NEAR(ANProcedural::GetAngle(a, b), fTurn, 1e-3f) << fTurn;
    }
}

} // namespace
