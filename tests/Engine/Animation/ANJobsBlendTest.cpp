/*
 * Checks the jobs that blend, add and replace poses, on small poses whose results can be worked
 * out by hand. Most tests turn bones about the Y axis with Turn, run one ANJobsBlend call and read
 * the angle back with TurnDegrees; the crossfade test instead compares random poses bit for bit
 * with a one-bone reference. Beside the transforms, the tests watch which bones the result holds,
 * its range of used bones, its flags and its morphs, since later jobs can go by these.
 */
#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "PoseFixture.h"
#include "Support/MathMatchers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

CMTransforms Turn(float fDegrees, const BUVector3& vTrans = kvZero)
{
    return {vTrans, BUQuaternion::FromAxisAngle(kvAxisY, BUDegToRad(fDegrees)), BUVector3(1.0f)};
}

float TurnDegrees(const BUQuaternion& q)
{
    // This holds only for turns about Y, where the quaternion is (0, sin(a/2), 0, cos(a/2)). A
    // quaternion and its negative are the same turn but read 360° apart here.
    return BURadToDeg(2.0f * std::atan2(q.y, q.w));
}

TEST(BlendJobs, AQuarterOfTheWayFromNoTurnToARightAngleIs21_60Degrees)
{
    for (const float fSign : {1.0f, -1.0f}) {
        TestPose left(1), right(1), result(1);
        left.Set(0, Turn(0));
        CMTransforms end = Turn(90, {4, 0, 0});
        end.rot = end.rot * fSign; // The same turn; the blend takes the short way.
        right.Set(0, end);
        ANJobBlendBuffers job = {.uiBlendFlags = kANBlend_Blend,
                                 .fBlendFactor = 0.25f,
                                 .pLeftBuffer = &left.buffer,
                                 .pRightBuffer = &right.buffer,
                                 .pResultBuffer = &result.buffer};
        ANJobsBlend::JobBlend(job);
        EXPECT_TRUE(job.uiBlendFlags & kANBlend_Done);
        // The result may come out with either sign, depending on the side the blend flipped.
        // Making w positive first reads both as 21.60°, and not one of them as -338.40°.
        const float fDegrees = TurnDegrees(result->pTRS[0].rot * BUSign(result->pTRS[0].rot.w));
        // The quaternions are mixed linearly and then normalized: half the angle is atan(0.25 ·
        // 0.7071 / (0.75 + 0.25 · 0.7071)) = 10.80°. A turn at constant speed would give 22.5°
        // instead.
        EXPECT_NEAR(fDegrees, 21.60f, 0.01f) << fSign;
        EXPECT_THAT(result->pTRS[0].trans, IsNear({1, 0, 0}));
        EXPECT_TRUE(result->HasBone(0) && ANJobsBlend::HasContent(result.buffer) &&
                    !ANJobsBlend::IsAdditive(result.buffer));
    }
}

TEST(BlendJobs, FactorsNearTheEndsCopyAndPartialPosesFillEachOther)
{
    struct Case {
        float fFactor;
        float fBone0; // Both poses hold bone 0; only the left bone 1, only the right bone 2.
    } const cases[] = {{0.0005f, 10.0f}, {0.9995f, 50.0f}, {0.5f, 30.0f}};
    for (const Case& c : cases) {
        TestPose left(3), right(3), result(3);
        left.Set(0, Turn(10)).Set(1, Turn(20));
        right.Set(0, Turn(50)).Set(2, Turn(60));
        ANJobsBlend::Blend(result, left, right, c.fFactor);
        EXPECT_NEAR(TurnDegrees(result->pTRS[0].rot), c.fBone0, 0.3f) << c.fFactor;
        // A bone that one side alone holds is taken whole, whatever the factor; it doesn't fade in
        // or out with the blend.
        EXPECT_NEAR(TurnDegrees(result->pTRS[1].rot), 20.0f, 1e-3f) << c.fFactor;
        EXPECT_NEAR(TurnDegrees(result->pTRS[2].rot), 60.0f, 1e-3f) << c.fFactor;
        // The used range must cover the bones of both sides: 0 to 1 on the left and 0 to 2 on the
        // right give 0 to 2.
        EXPECT_EQ(result->uiFirstUsedBone, 0u);
        EXPECT_EQ(result->uiLastUsedBone, 2u);
    }
}

// Runs of bones that both poses hold go eight at a time; bones that one side holds, or neither,
// and runs that start or end inside a byte of flags go one at a time. Each bone must come out as
// the blend of that one bone would make it.
TEST(BlendJobs, ACrossfadeOfManyBonesGivesEachBoneItsOwnBlend)
{
    // 43 bones are five whole groups of eight and three left over, so the tail of the pose is
    // tested too.
    constexpr u32 kBones = 43;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto Any = [&] {
        // The fixed z of 1 keeps the axis from having zero length, which could not be normalized.
        const BUVector3 vAxis = Normalized(BUVector3(unit(random), unit(random), 1.0f));
        return CMTransforms{BUVector3(unit(random), unit(random), unit(random)),
                            BUQuaternion::FromAxisAngle(vAxis, 3.0f * unit(random)),
                            BUVector3(1.0f + unit(random), 1.0f, 1.0f - unit(random))};
    };
    // The chance that a side holds a bone, and the first and last bones that may be held.
    struct Case {
        // Bones 8 to 15 fill one byte of flags exactly, while 9 to 16 are as many bones spread
        // over two bytes. With a chance of 0.6, about 36% of the bones in range are held by both
        // sides, 48% by one and 16% by neither, which breaks up the runs.
        float fHeld;
        u32 uiFirst, uiLast;
    } const cases[] = {{1.0f, 0, kBones - 1}, {1.0f, 3, 37}, {0.9f, 0, kBones - 1},
                       {0.6f, 5, 40},         {1.0f, 8, 15}, {1.0f, 9, 16}};
    for (const Case& c : cases) {
        for (u32 uiRound = 0; uiRound < 20; ++uiRound) {
            TestPose left(kBones), right(kBones), result(kBones);
            std::bernoulli_distribution held(c.fHeld);
            for (u32 i = c.uiFirst; i <= c.uiLast; ++i) {
                if (held(random))
                    left.Set(i, Any());
                if (held(random))
                    right.Set(i, Any());
            }
            // The factor stays between 0.01 and 0.99, away from the ends, where a plain copy of
            // one side may stand in for the blend.
            const float fFactor = 0.5f + 0.49f * unit(random);
            ANJobsBlend::Blend(result, left, right, fFactor);
            for (u32 i = 0; i < kBones; ++i) {
                const bool bLeft = left->HasBone(i), bRight = right->HasBone(i);
                ASSERT_EQ(result->HasBone(i), bLeft || bRight) << i;
                if (!bLeft && !bRight)
                    continue;
                const CMTransforms& a = left->pTRS[i];
                const CMTransforms& b = right->pTRS[i];
                const CMTransforms expected =
                    !bRight  ? a
                    : !bLeft ? b
                             : CMTransforms{Lerp(a.trans, b.trans, fFactor),
                                            BUPoseMath::Plain::BlendRotation(a.rot, b.rot, fFactor),
                                            Lerp(a.scale, b.scale, fFactor)};
                // Equal bits, not near values: a bone's result must not depend on whether its
                // neighbours let it go through the group of eight. Even a reordered sum in one of
                // the two paths could fail here.
                ASSERT_TRUE(SameBits(result->pTRS[i], expected))
                    << "bone " << i << " of " << c.uiFirst << " to " << c.uiLast;
            }
        }
    }
}

TEST(BlendJobs, ALayerAddsOnlyToTheBonesOfItsBase)
{
    struct Case {
        float fLayerFactor;
        // The layer's turn is scaled by its factor and put on top of the base's: 10° + 0.5 · 40° =
        // 30°, and 10° + 1 · 40° = 50°.
        float fBone0; // The base turns bone 0 by 10°, the layer by 40°.
    } const cases[] = {{0.00005f, 10.0f}, {0.0005f, 10.0f}, {0.5f, 30.0f}, {1.0f, 50.0f}};
    for (const Case& c : cases) {
        TestPose base(3, 1), layer(3, 1), result(3, 1);
        base.Set(0, Turn(10, {1, 0, 0})).Set(1, Turn(5));
        // The layer's offset lies along the axis of the turns, so no rotation can change it and
        // the expected sum stays simple.
        layer.Set(0, Turn(40, {0, 2, 0})).Set(2, Turn(70)).Additive(c.fLayerFactor);
        base->pfMorphs[0] = 0.25f;
        layer->pfMorphs[0] = 0.5f;
        ANJobsBlend::Add(result, base, layer);
        EXPECT_NEAR(TurnDegrees(result->pTRS[0].rot), c.fBone0, 0.3f) << c.fLayerFactor;
        EXPECT_TRUE(result->HasBone(1)) << c.fLayerFactor;
        EXPECT_FALSE(result->HasBone(2)) << "only the layer moves it";
        EXPECT_FALSE(ANJobsBlend::IsAdditive(result.buffer));
        // For the two tiny factors only the turn and the bones held are checked, not the offset or
        // the morph.
        if (c.fLayerFactor > 0.001f) {
            EXPECT_THAT(result->pTRS[0].trans, IsNear({1, 2 * c.fLayerFactor, 0}));
            EXPECT_FLOAT_EQ(result->pfMorphs[0], 0.25f + 0.5f * c.fLayerFactor);
        }
    }
}

TEST(BlendJobs, TwoLayersSumTheirBonesAndTheirMorphs)
{
    TestPose left(2, 2), right(2, 2), result(2, 2);
    left.Set(0, Turn(20, {1, 0, 0})).Additive(0.5f);
    right.Set(0, Turn(40)).Set(1, Turn(10)).Additive(0.25f);
    left->pfMorphs[0] = 0.8f;
    right->pfMorphs[0] = 0.4f;
    right->pfMorphs[1] = 1.0f;
    // The expected values follow from each layer's own factor: 0.5 · 20° + 0.25 · 40° = 20° for
    // bone 0, and 0.25 · 10° = 2.5° for bone 1, which the right layer alone holds.
    ANJobsBlend::AddAdd(result, left, right, 0.75f);
    EXPECT_NEAR(TurnDegrees(result->pTRS[0].rot), 20.0f, 0.1f) << "10° and 10°";
    EXPECT_THAT(result->pTRS[0].trans, IsNear({0.5f, 0, 0}));
    EXPECT_NEAR(TurnDegrees(result->pTRS[1].rot), 2.5f, 0.05f);
    EXPECT_FLOAT_EQ(result->pfMorphs[0], 0.5f * 0.8f + 0.25f * 0.4f) << "both layers' morphs";
    EXPECT_FLOAT_EQ(result->pfMorphs[1], 0.25f);
    EXPECT_TRUE(ANJobsBlend::IsAdditive(result.buffer));
    // Both layers' factors are already worked into the sum. Any other factor here would scale the
    // bones a second time when the result is added to a base.
    EXPECT_EQ(result->fAdditiveFactor, 1.0f);

    ANJobsBlend::AddBlend(result, left, right, 0.5f);
    EXPECT_NEAR(TurnDegrees(result->pTRS[0].rot), 10.0f, 0.1f) << "halfway from 10° to 10°";
    EXPECT_TRUE(ANJobsBlend::IsAdditive(result.buffer));
}

TEST(BlendJobs, ReplaceCopiesPresentBonesAndEmptiesFromAnEmptySource)
{
    TestPose pose(4, 1), empty(4, 1), result(4, 1);
    pose.Set(1, Turn(30)).Set(2, Turn(45));
    pose->pfMorphs[0] = 0.5f;
    // Source and target are the same buffer here. The pose must survive, so the target can't be
    // emptied before the source is read.
    ANJobsBlend::Replace(pose, pose);
    EXPECT_EQ(pose->uiFirstUsedBone, 1u);

    ANJobsBlend::Replace(result, pose);
    EXPECT_NEAR(TurnDegrees(result->pTRS[2].rot), 45.0f, 1e-3f);
    EXPECT_FALSE(result->HasBone(0));
    EXPECT_EQ(result->pfMorphs[0], 0.5f);
    EXPECT_EQ(result->uiLastUsedBone, 2u);

    empty->uiBufferFlags |= kANBufferFlag_Additive;
    // The result still holds bones 1 and 2 and a morph of 0.5 from the copy before. An empty
    // source must clear them all, or the old pose would show through.
    ANJobsBlend::Replace(result, empty);
    EXPECT_FALSE(result->HasBone(1) || result->HasBone(2));
    EXPECT_TRUE(ANJobsBlend::IsAdditive(result.buffer)) << "it takes the source's flags";
    EXPECT_EQ(result->pfMorphs[0], kfMorphNotSet);
}

TEST(BlendJobs, ALayerOverItsOwnBaseInPlaceKeepsTheBonesThatItLacks)
{
    // A base of bones 0 and 1 and a morph, under a layer that holds bone 1, or mouth shapes alone,
    // or nothing: laid over the base in the base's own buffer or into a third, the result is the
    // same.
    struct Case {
        const char* pszLayer;
        bool bBone1;
        float fMorph1;
        float fBone1; ///< Degrees of bone 1 in the result.
    };
    for (const Case& c :
         {Case{"bone 1", true, kfMorphNotSet, 60.0f}, Case{"mouth shapes", false, 0.75f, 20.0f},
          Case{"nothing", false, kfMorphNotSet, 20.0f}}) {
        for (const bool bInPlace : {true, false}) {
            TestPose base(3, 2), layer(3, 2), apart(3, 2);
            base.Set(0, Turn(10)).Set(1, Turn(20));
            base->pfMorphs[0] = 0.5f;
            if (c.bBone1)
                layer.Set(1, Turn(60));
            if (c.fMorph1 != kfMorphNotSet) {
                layer->pfMorphs[1] = c.fMorph1;
                // Writing a morph straight into the array raises no flag, and this layer holds no
                // bones, so the test marks the content itself.
                layer->uiBufferFlags |= kANBufferFlag_HasContent;
            }
            // In place, the result is the base's own buffer, so whatever the call clears or
            // overwrites there is lost to it as input.
            ANAnimBuffer& result = bInPlace ? base.buffer : apart.buffer;
            ANJobsBlend::ReplaceBoth(result, base, layer);
            const std::string what = std::string(c.pszLayer) + (bInPlace ? " in place" : " apart");
            ASSERT_TRUE(result.HasBone(0) && result.HasBone(1)) << what;
            EXPECT_FALSE(result.HasBone(2)) << what;
            EXPECT_NEAR(TurnDegrees(result.pTRS[0].rot), 10.0f, 1e-3f) << what;
            // Where both hold bone 1 the layer wins outright with 60°, with no mixing; otherwise
            // the base's 20° stays.
            EXPECT_NEAR(TurnDegrees(result.pTRS[1].rot), c.fBone1, 1e-3f) << what;
            EXPECT_EQ(result.uiFirstUsedBone, 0u) << what;
            EXPECT_EQ(result.uiLastUsedBone, 1u) << what;
            EXPECT_EQ(result.pfMorphs[0], 0.5f) << what;
            EXPECT_EQ(result.pfMorphs[1], c.fMorph1) << what;
        }
    }
}

} // namespace
