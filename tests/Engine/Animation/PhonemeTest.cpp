// Mouth shapes that follow the voice line an object's emitter plays.

#include "AnimRig.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "Engine/Animation/AnimType/ANProcedural.h"
#include "Engine/Animation/Procedural/ANProceduralPhoneme.h"
#include "Engine/Animation/TreeStruct/ANAnimCue.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/Audio2/ADAudioObject.h"
#include "PoseFixture.h"

namespace {

/// A face with two mouth shapes, open and wide, and an emitter of its own.
class Phoneme : public AnimRig {
protected:
    Phoneme()
    {
        const DWMesh rest = DWMesh::Quad(kvZero, kvAxisX, kvAxisY);
        const DWMesh open = DWMesh::Quad({0, -1, 0}, kvAxisX, kvAxisY);
        const DWMesh wide = DWMesh::Quad(kvZero, 2.0f * kvAxisX, kvAxisY);
        DWGeomPrim prim{.mesh = rest,
                        .morphs = {DWMorphBetween(rest, open), DWMorphBetween(rest, wide)}};
        level.Add(DWGeometry("face", {.lods = {{.prims = {prim}}},
                                      .materials = {{"paint"}},
                                      .morphTargets = {"MouthOpen", "MouthWide"}}));
        level.Add(DWAnimTree("tree", {"root", "", 0x1, 1.0f, {{"main", ""}}}));
        DWGameObj fig{.name = "fig",
                      .logics = {{"Probe"}},
                      .references = {{kCMResourceType_AnimTree, "tree"}}};
        logic.AddObject(level, fig.Resource(DW3dObj{.geometry = "face", .hierarchy = "bones"}));
        StartFigure();
        mpEmitter = gpAudio2MgrPtr->GetAudioObjectForGameObjOwner(&Fig(), true, kBoneIDNone, false,
                                                                  true, false);
        // The line drives wide and a frown that the face lacks, in that order.
        mCRCs = {DWNameCRC("MouthWide"), DWNameCRC("Frown")};
        const DWBytes keys =
            DWKeyframes({{.fTime = 0.0f, .morphs = {{0, 0.5f, 0.5f, 1}, {1, 1.0f, 1.0f, 1}}},
                         {.fTime = 0.5f, .morphs = {{0, 0.2f, 0.2f, 1}}}});
        mKeys.assign(keys.Span().begin(), keys.Span().end());
        Speak(mKeys);
    }

    /// The emitter's line becomes one with those keys; it plays no sound, so at time 0.
    void Speak(std::span<const u8> keys)
    {
        mLine.assign(keys.begin(), keys.end());
        mpEmitter->mCurrentPhoneme = {static_cast<u32>(mCRCs.size()), mCRCs.data(),
                                      static_cast<u32>(mLine.size()), mLine.data()};
    }

    /// One update of a controller of its own into a pose of the face's two morphs.
    bool Update(ANProceduralPhoneme& mouth, TestPose& pose)
    {
        ANProcUpdate update;
        update.pAnimBuffer = &pose.buffer;
        ANJobsBlend::ResetUpdate(&pose.buffer);
        return mouth.UpdateProc(*Fig().GetAnimHandler(), update);
    }

    ADAudioObject* mpEmitter = nullptr;
    std::vector<u32> mCRCs;
    std::vector<u8> mKeys;
    std::vector<u8> mLine;
};

TEST_F(Phoneme, TheLinesKeysMoveTheMorphsOfTheSameNames)
{
    ANProceduralPhoneme mouth;
    TestPose pose(kBones, 2);
    ASSERT_TRUE(Update(mouth, pose));
    EXPECT_NEAR(pose->pfMorphs[1], 0.5f, 1e-6f) << "wide";
    EXPECT_EQ(pose->pfMorphs[0], kfMorphNotSet) << "open, which the line does not drive";
    EXPECT_EQ(mouth.muiNbMorphs, 2u);
    EXPECT_EQ(mouth.mpMorphMap, (std::vector<u8>{1, 255}));
    EXPECT_GT(mouth.muiOffsetChange, 0u);

    // A line without mouth shapes: nothing, and the next line is read from its start.
    mpEmitter->mCurrentPhoneme.pMorphData = nullptr;
    EXPECT_FALSE(Update(mouth, pose));
    EXPECT_EQ(mouth.mpPreviousMorphData, nullptr);
    Speak(mKeys);
    ASSERT_TRUE(Update(mouth, pose));
    EXPECT_NEAR(pose->pfMorphs[1], 0.5f, 1e-6f);
}

TEST_F(Phoneme, ANewLineWhoseKeysLandWhereTheLastOnesWereIsReadAfresh)
{
    ANProceduralPhoneme mouth;
    TestPose pose(kBones, 2);
    ASSERT_TRUE(Update(mouth, pose));
    ASSERT_GT(mouth.muiOffsetChange, 0u);

    // The next line drives only the open mouth, and its shorter keys reuse the last line's bytes.
    const u8* pLastKeys = mLine.data();
    mCRCs = {DWNameCRC("MouthOpen")};
    const DWBytes keys = DWKeyframes({{.fTime = 0.0f, .morphs = {{0, 0.7f, 0.7f, 1}}}});
    Speak(keys.Span());
    ASSERT_EQ(mLine.data(), pLastKeys);
    TestPose next(kBones, 2);
    ASSERT_TRUE(Update(mouth, next));
    EXPECT_EQ(mouth.mpMorphMap, (std::vector<u8>{0}));
    EXPECT_NEAR(next->pfMorphs[0], 0.7f, 1e-6f) << "open";
    EXPECT_EQ(next->pfMorphs[1], kfMorphNotSet) << "wide, which this line does not drive";
}

TEST_F(Phoneme, KeysThatDoNotHoldTogetherMoveNoMouth)
{
    ANProceduralPhoneme mouth;
    TestPose pose(kBones, 2);
    for (const size_t uiCut : {size_t{3}, mKeys.size() - 5}) {
        Speak(std::span(mKeys).first(uiCut));
        EXPECT_FALSE(Update(mouth, pose)) << uiCut;
        EXPECT_EQ(pose->pfMorphs[1], kfMorphNotSet);
    }
}

TEST_F(Phoneme, PlayedInACueTheControllerWritesTheTreesMorphs)
{
    // The post-physics bit means nothing to this kind: it plays in the tree all the same.
    AnimCueProcPlayParams record(kSId_ProceduralPhoneme, sizeof(AnimCueProcPlayParams));
    record.uiAnimCueFlags = kAnimCueFlag_PostPhysic;
    API().AnimCuePlayProc(hFig, nullptr, Cue("main"), &record, 1);
    ANOperationFastAccess access;
    const ANAnimCue* pCue =
        Fig().GetAnimHandler()->ValidateAnimCue(Cue("main"), access, false, true);
    ASSERT_NE(pCue->GetCurrentAnim(), nullptr);
    EXPECT_EQ(pCue->GetCurrentAnim()->GetType(), kAnimation_ProcPhoneme);
    EXPECT_FALSE(pCue->GetCurrentAnim()->HasFlag(kAnimCueFlag_PostPhysic));
    EXPECT_EQ(Fig().GetAnimHandler()->mpPostPhysicAnim, nullptr);
    engine->RunFrames(2);
    ANAnimationHandler& handler = *Fig().GetAnimHandler();
    EXPECT_NEAR(handler.GetActiveTree()->GetBuffer(handler)->pfMorphs[1], 0.5f, 1e-6f);
}

} // namespace
