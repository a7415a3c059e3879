// Looking toward a target with additive animations, and the inertia that swings with the
// object's starts and stops.

#include "AnimRig.h"
#include "DiscWriter/DWBody.h"
#include "Engine/Animation/Procedural/ANProceduralAutoAddInertia.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Physic/Bodies/PSRigidBodyGO.h"
#include "PoseFixture.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Drives the look-at and inertia controllers directly, outside the figure's tree, and checks the
// slots, factors and flags they leave behind. The fixture loads four additive clips and a plain
// one; a test fills a record, hands it to PlayProc and then steps the controller into a scratch
// pose of its own. The inertia tests reuse that figure and imitate movement by rewriting the
// body's old position, since the controller works from the step between the old and the current
// one. One test goes through the API and a cue instead, to see which records get as far as a slot.
class AutoAdd : public AnimRig {
protected:
    AutoAdd()
    {
        for (const char* pszName : {"right", "left", "up", "down"})
            AddAnim(pszName, 1.0f, 1.0f, {}, kDWAnim_Additive);
        // The one clip that is not additive, for the test that such a clip leaves its slot empty.
        AddAnim("plain", 1.0f, 1.0f);
        level.Add(DWAnimTree("tree", {"root", "", 0x1, 1.0f, {{"main", ""}}}));
        DWGameObj fig{.name = "fig",
                      .logics = {{"Probe"}},
                      .references = {{kCMResourceType_AnimTree, "tree"}}};
        // The inertia tests need this body: they dereference GetPhysic() to set the old position.
        fig.chunks.push_back(DWBody{.prims = {{DWShape::Box({1, 1, 1}), 0.0f}}}.Chunk());
        for (const std::string& cue : cues)
            fig.references.push_back({kCMResourceType_AnimCue, cue});
        logic.AddObject(level, fig.Resource(DW3dObj{.geometry = "body", .hierarchy = "bones"}));
        // Everything must be in the level by now. Starting here gives each test a live handler
        // from its first line.
        StartFigure();
    }

    ANAnimationHandler& Handler() const { return *Fig().GetAnimHandler(); }

    /// Looks from the figure's origin, which faces +z, toward a point of the world.
    AnimCueProcAutoAdd Looking(const BUVector3& vTarget) const
    {
        AnimCueProcAutoAdd record;
        const char* pszNames[] = {"right", "left", "up", "down"};
        // The order of the names is the order of the slots: 0 right, 1 left, 2 up, 3 down. The
        // slot numbers expected in the tests depend on it.
        for (u32 i = 0; i < 4; ++i)
            record.pAnimDef[i].hAnimKFResource = Res(pszNames[i]);
        record.target.uiTargetTypeOffset = kAnimTargetOffset_WorldSpace;
        record.target.vTargetOffset = vTarget;
        return record;
    }

    /// One update into a pose of the figure; false when nothing applied.
    static bool Update(ANAnimationHandler& handler, ANProceduralAutoAdd& look, TestPose& pose,
                       float fWeight = 1.0f, float fDeltaT = 1.0f / 60.0f)
    {
        ANProcUpdate update;
        update.fAnimWeight = fWeight;
        update.fDeltaT = fDeltaT;
        // The update only points at the caller's pose, so the results are read from there
        // afterwards.
        update.pAnimBuffer = &pose.buffer;
        return look.UpdateProc(handler, update);
    }
};

// The factor is the angle over 90°, times the weight: 45° gives 45 / 90 = 0.5, and at half weight
// 0.25. Each case turns along one axis only, so the single factor in the pose belongs to a known
// slot and the other axis must report kNoSlot.
TEST_F(AutoAdd, EachSideAndHeightWeighsItsAngleOverTheOneItStandsFor)
{
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* what;
        BUVector3 vTarget;
        float fWeight;
        u32 uiSide;
        u32 uiVertical;
        float fFactor;
    };
    constexpr u32 kNone = ANProceduralAutoAdd::kNoSlot;
    for (const Case& c : {
             Case{"45° right", {5 * s, 0, 5 * s}, 1.0f, 0, kNone, 0.5f},
             Case{"45° right at half weight", {5 * s, 0, 5 * s}, 0.5f, 0, kNone, 0.25f},
             Case{"90° left", {-5, 0, 0}, 1.0f, 1, kNone, 1.0f},
             Case{"ahead and 45° up", {0, 5, 5}, 1.0f, kNone, 2, 0.5f},
             Case{"ahead and 45° down", {0, -5, 5}, 1.0f, kNone, 3, 0.5f},
         }) {
        // A new controller for each case, so that no slot or factor carries over from the one
        // before.
        ANProceduralAutoAdd look;
        AnimCueProcAutoAdd record = Looking(c.vTarget);
        look.PlayProc(Handler(), &record, 1);
        TestPose pose(kBones);
        ASSERT_TRUE(Update(Handler(), look, pose, c.fWeight)) << c.what;
        EXPECT_EQ(look.muiRightLeft, c.uiSide) << c.what;
        EXPECT_EQ(look.muiUpDown, c.uiVertical) << c.what;
        EXPECT_NEAR(pose->fAdditiveFactor, c.fFactor, 1e-5f) << c.what;
        EXPECT_TRUE(pose->uiBufferFlags & kANBufferFlag_Additive) << c.what;

        // Paused, the same animations again with their last factors.
        TestPose paused(kBones);
        // No time passes, and the pose is a new one, so the factor can only come from what the
        // controller remembers.
        ASSERT_TRUE(Update(Handler(), look, paused, c.fWeight, 0.0f)) << c.what;
        EXPECT_NEAR(paused->fAdditiveFactor, c.fFactor, 1e-5f) << c.what;
    }
    // Straight ahead nothing applies, nor almost straight up.
    for (const BUVector3& vTarget : {BUVector3{0, 0, 5}, BUVector3{0, 5, 0.001f}}) {
        ANProceduralAutoAdd look;
        AnimCueProcAutoAdd record = Looking(vTarget);
        look.PlayProc(Handler(), &record, 1);
        TestPose pose(kBones);
        EXPECT_FALSE(Update(Handler(), look, pose));
    }
}

TEST_F(AutoAdd, OnlyAdditiveAnimationsAreHeldAndTheEarlierRecordHasNoFlags)
{
    // The earlier layout, exactly as long as it says, so that a read past it shows.
    AnimCueProcAutoAdd record = Looking({5, 0, 0});
    record.pAnimDef[1].hAnimKFResource = Res("plain");
    // Set to something other than None, so that the None expected below cannot have been copied
    // from the record.
    record.uiAnimBoneOffset = kAnimTargetOffset_WorldSpace;
    record.uiSizeof = kAnimCueProcAutoAddV1Size;
    const auto pEarlier = std::make_unique<u8[]>(kAnimCueProcAutoAddV1Size);
    std::memcpy(pEarlier.get(), &record, kAnimCueProcAutoAddV1Size);
    ANProceduralAutoAdd look;
    look.PlayProc(Handler(), reinterpret_cast<AnimCueParams*>(pEarlier.get()), 1);
    EXPECT_EQ(look.mAAParams.uiFlags, kAnimAutoAdd_None);
    EXPECT_EQ(look.mAAParams.uiAnimBoneOffset, kAnimTargetOffset_None);
    EXPECT_NE(look.mpAAInfo[0].pAnimRes, nullptr);
    EXPECT_EQ(look.mpAAInfo[1].pAnimRes, nullptr) << "not additive";
    EXPECT_NEAR(look.mpAAInfo[0].fCurrentTime, 1.0f, 1e-6f) << "its duration";
}

TEST_F(AutoAdd, ATargetComesOnlyFromAnAutoAdditiveRecord)
{
    // No PlayProc comes first: a target can be given to a controller that has not been started.
    ANProceduralAutoAddInertia sway;
    // An inertia record is shorter than where the target would be: it is refused unread.
    const auto pShort = std::make_unique<AnimCueProcAutoAddInertia>();
    EXPECT_FALSE(sway.UpdateTarget(Handler(), pShort.get(), 1));
    AnimCueProcAutoAdd look = Looking({1, 2, 3});
    EXPECT_TRUE(sway.UpdateTarget(Handler(), &look, 1));
    EXPECT_EQ(sway.mAAParams.target.vTargetOffset, BUVector3(1, 2, 3));
    AnimCueProcAutoAdd nowhere;
    EXPECT_FALSE(sway.UpdateTarget(Handler(), &nowhere, 1)) << "a target of nothing";
}

TEST_F(AutoAdd, TheLogicsRecordsOfAWrongSizeOrBoneAreRefused)
{
    // kAnimation_Count stands for a cue that holds no animation, which is how a refused record
    // shows.
    const auto SlotType = [&] {
        ANOperationFastAccess access;
        const ANAnimCue* pCue = Handler().ValidateAnimCue(Cue("main"), access, false, true);
        return pCue->GetCurrentAnim() ? pCue->GetCurrentAnim()->GetType() : kAnimation_Count;
    };
    AnimCueProcAutoAdd look = Looking({5, 0, 5});
    AnimCueProcAutoAdd longer = look;
    longer.uiSizeof = 144;
    AnimCueProcAutoAdd noBone = look;
    // Bone ids count from 0, so the number of bones is the first id past the end.
    noBone.uiAnimBoneID = kBones;
    AnimCueProcAutoAddInertia shortSway;
    shortSway.uiSizeof = 68;
    AnimCueProcPlayParams longMouth(kSId_ProceduralPhoneme, 56);
    for (AnimCueProcPlayParams* pRecord :
         std::initializer_list<AnimCueProcPlayParams*>{&longer, &noBone, &shortSway, &longMouth}) {
        API().AnimCuePlayProc(hFig, nullptr, Cue("main"), pRecord, 1);
        EXPECT_EQ(SlotType(), kAnimation_Count) << pRecord->uiStructId << " " << pRecord->uiSizeof;
    }
    // The valid record goes last. Played earlier, it would fill the cue, and the empty slot
    // expected after each refusal would prove nothing. It also shows that the refusals leave the
    // cue usable.
    API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &look, 1);
    EXPECT_EQ(SlotType(), kAnimation_AutoAdd);
}

class Inertia : public AutoAdd {
protected:
    /// A controller with its four animations, the object standing still.
    void Start(ANProceduralAutoAddInertia& sway, AnimAutoAddInertiaFlags_e uiFlags)
    {
        AnimCueProcAutoAddInertia record;
        const char* pszNames[] = {"right", "left", "up", "down"};
        for (u32 i = 0; i < 4; ++i)
            record.pAnimKFAddHandles[i] = Res(pszNames[i]);
        record.uiAAFlags = uiFlags;
        // Old and current position are equal, so the controller starts with a step of zero.
        Body().mOldGOPosition = Fig().GetFrame().mLocalMat.Trans();
        sway.PlayProc(Handler(), &record, 1);
    }

    /// The object moved by `vStep` in the last physics step.
    void Moved(const BUVector3& vStep)
    {
        // The figure itself stays put. Current minus old gives the step back: for a step of 0.5
        // along x, the old position lies 0.5 behind.
        Body().mOldGOPosition = Fig().GetFrame().mLocalMat.Trans() - vStep;
    }

    PSRigidBodyGO& Body() const { return *Fig().GetPhysic(); }
};

TEST_F(Inertia, StartingAndStoppingMakeImpulsesThatPickTheMatchingAnimations)
{
    ANProceduralAutoAddInertia sway;
    Start(sway, kAnimAutoAddInertia_ImpulseOnStart | kAnimAutoAddInertia_ImpulseOnStop);
    EXPECT_EQ(sway.muiMainAnim, kAANAutoAddAnimDir_Count);

    // Setting off to the right swings it the other way: Left, by the step's length.
    Moved({0.5f, 0, 0});
    EXPECT_TRUE(sway.ComputeInertia(Handler(), 0.01f));
    EXPECT_EQ(sway.mvCurrentImpulse, BUVector3(-0.5f, 0, 0));
    EXPECT_EQ(sway.muiMainAnim, kAANAutoAddAnimDir_Left);
    EXPECT_NEAR(sway.mpAAInfo[kAANAutoAddAnimDir_Left].fAddFactor, 0.5f, 1e-6f);
    EXPECT_EQ(sway.muiAAStatus, kAANStatus_Impulse | kAANStatus_FadingIn);

    // Stopping keeps the last step, which makes the impulse one step later; one that comes
    // while another plays only speeds it up.
    Moved(kvZero);
    // The first still call only stores the last step of 0.5; the second one uses it and clears it.
    // Left is still playing then, so the speed goes to 1.1 and no new animation is picked.
    sway.ComputeInertia(Handler(), 0.01f);
    EXPECT_EQ(sway.mvStopImpulse, BUVector3(0.5f, 0, 0));
    sway.ComputeInertia(Handler(), 0.01f);
    EXPECT_NEAR(sway.mfSpeed, 1.1f, 1e-6f);
    EXPECT_EQ(sway.mvStopImpulse, kvZero);
}

TEST_F(Inertia, ImpulsesAreScaledAndSplitAsTheArithmeticSays)
{
    ANProceduralAutoAddInertia sway;
    // Without the start and stop flags, the impulses here are the ones handed to UpdateImpulse by
    // the test.
    Start(sway, kAnimAutoAddInertia_None);
    ANAnimationHandler& handler = Handler();
    EXPECT_FALSE(sway.UpdateImpulse(handler, 0.0f, {0.04f, 0, 0})) << "too small";
    ASSERT_TRUE(sway.UpdateImpulse(handler, 0.0f, {0, 0, 3.0f}));
    EXPECT_NEAR(sway.mvCurrentImpulse.z, 3.0f / 2.999f, 1e-5f);

    // A second controller, because the first already has an impulse running.
    ANProceduralAutoAddInertia steady;
    Start(steady, kAnimAutoAddInertia_None);
    // After 11 frames in one direction the impulse grows by a tenth, 0.5 to 0.55, and the count
    // begins again at 0.
    steady.muiFramesInTheSameDirection = 11;
    ASSERT_TRUE(steady.UpdateImpulse(handler, 0.0f, {0, 0, 0.5f}));
    EXPECT_NEAR(steady.mvCurrentImpulse.z, 0.55f, 1e-6f);
    EXPECT_EQ(steady.muiFramesInTheSameDirection, 0u);

    AANAutoAddAnimDir_e eMain{};
    AANAutoAddAnimDir_e eSecondary{};
    float fMain = 0.0f;
    float fSecondary = 0.0f;
    // The longer axis gives the main animation and the shorter one the secondary, each weighted by
    // its own length: z at 0.5 picks At, x at 0.2 picks Right.
    ASSERT_TRUE(
        sway.ChooseAnimFromImpulse(handler, {0.2f, 0, 0.5f}, eMain, eSecondary, fMain, fSecondary));
    EXPECT_EQ(eMain, kAANAutoAddAnimDir_At);
    EXPECT_EQ(eSecondary, kAANAutoAddAnimDir_Right);
    EXPECT_NEAR(fMain, 0.5f, 1e-6f);
    EXPECT_NEAR(fSecondary, 0.2f, 1e-6f);
    // A purely vertical impulse has no part along x or z, so there is nothing to choose and the
    // main direction comes back as Count.
    EXPECT_FALSE(
        sway.ChooseAnimFromImpulse(handler, {0, 1, 0}, eMain, eSecondary, fMain, fSecondary));
    EXPECT_EQ(eMain, kAANAutoAddAnimDir_Count);
}

} // namespace
