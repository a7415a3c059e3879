/*
 * Writes cut scenes to a test disc, or word by word, loads them through a test engine and checks
 * which chunks are in memory and what reaches the soundtracks. The header with its objects and
 * cues loads first, then the chunk table, after which chunks come and go by request. Requests need
 * frames to take effect, so the tests ask, let the engine run and then read the states that Held
 * spells out. The last test hands both stages straight to the scene and bends single counts and
 * indices.
 */
#include "Engine/Resources/RZCutScene.h"

#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWCutScene.h"
#include "Engine/Animation/Cutscene/ANCutSceneSoundtrack2.h"
#include "Engine/Resources/RZHAnim.h"
#include "Engine/Streaming/STStreamRingBuffer.h"
#include "ModelFixtures.h"

namespace {

using testing::ElementsAre;

/// For each of two objects, the number of the chunk and its own.
DWCutSceneChunk Keys(u8 uiNumber)
{
    // Keys(2) runs from 2 to 3 and gives object 1 the bytes 2, 1, so a wrong chunk or object shows
    // in the data.
    return {1.0f * uiNumber,
            uiNumber + 1.0f,
            {DWBytes().U8(uiNumber).U8(0), DWBytes().U8(uiNumber).U8(1)}};
}

/// One letter for each chunk: whether it is in memory.
std::string Held(const RZCutScene& scene)
{
    std::string held;
    for (const RZCutSceneChunk& chunk : scene.mpCutSceneChunks)
        held += chunk.uiCurrentState == RZCutSceneChunk::kState_Loaded ? 'X' : '-';
    return held;
}

TEST(CutScene, HoldsOnlyTheChunksAskedFor)
{
    DWDisc disc;
    disc.Main().Add(DWAnimation("bow", {.fFrameTime = 0.25f}));
    // Chunk 1 has no keys and ends at 3.5, past the scene's own 3.0; the audio duration below
    // comes from it.
    disc.Main().Add(DWCutScene(
        "finale", {.fDuration = 3.0f,
                   .objects = {{"hero", "bow"}, {.object = "hat", .skipKeys = DWBytes().U8(9)}},
                   .chunks = {Keys(0), {0.0f, 3.5f}, Keys(1), Keys(2)}}));
    TestEngine engine(disc);
    RZCutScene& scene = *FindResource<RZCutScene>("finale");
    const auto settled = [&] {
        engine.RunFrames(kSettleFrames);
        return Held(scene);
    };

    ASSERT_TRUE(AcquireAndWait(engine, &scene));
    EXPECT_EQ(scene.mpCutSceneObj[0].pAnim, FindResource<RZHAnim>("bow"));
    EXPECT_EQ(scene.mfHighestAnimFrameTime, 0.5f);
    EXPECT_EQ(scene.mfAudioCutSceneDuration, 3.5f);
    EXPECT_THAT(scene.mpSkipData[1].Span(), ElementsAre(9));

    scene.RequestChunk(0);
    scene.RequestChunk(3);
    // Chunk 3 is asked for twice, and each request needs a RemoveChunk of its own. Chunk 4 does
    // not exist and is ignored.
    scene.RequestChunk(3);
    scene.RequestChunk(4);
    EXPECT_EQ(settled(), "X--X");
    // The 2 finds the bytes of Keys(2), which lie in chunk 3 because chunk 1 has no keys. Keys(1)
    // was not requested and there is no Keys(3), so both give nothing.
    EXPECT_THAT(scene.GetAnimData(1, 2), ElementsAre(2, 1));
    EXPECT_TRUE(scene.GetAnimData(1, 1).empty());
    EXPECT_TRUE(scene.GetAnimData(1, 3).empty());

    scene.RemoveChunk(0);
    scene.RemoveChunk(3);
    // Chunk 2 has no request to take back, and this must not cancel the one that follows. Chunk 3
    // still has one of its two.
    scene.RemoveChunk(2);
    scene.RequestChunk(2);
    EXPECT_EQ(settled(), "--XX");
    EXPECT_TRUE(scene.mpCutSceneChunks[0].pCutSceneData[0].IsEmpty());

    scene.RemoveChunk(3);
    scene.PreloadFirstChunk();
    EXPECT_EQ(settled(), "X-X-");
    EXPECT_THAT(scene.GetAnimData(1, 0), ElementsAre(0, 1));

    ASSERT_TRUE(ReleaseAndWait(engine, &scene));
    // A released scene has no chunk table, so the request finds nothing and Held returns an empty
    // string.
    scene.RequestChunk(0);
    EXPECT_EQ(settled(), "");
}

TEST(CutScene, FeedsItsTracksOnlyWithSoundThatIsMeantForThem)
{
    const u8 samples[] = {1, 2, 3, 4}, foreign[] = {9, 9, 9, 9};
    // The first four streams each miss on one point: language, track, cue, or a cue that belongs
    // to another track. The nines must not arrive either; a leak would show in the bytes read
    // back.
    const std::vector<DWChunk> sound = {
        DWCutSceneStreamStart({.name = "foreign", .uiLanguageMask = 0x2}),
        DWCutSceneStreamStart({.name = "no such track", .uiTrack = 99}),
        DWCutSceneStreamStart({.name = "no such cue", .uiCue = 99}),
        DWCutSceneStreamStart({.name = "other track's cue", .uiCue = 1}),
        DWCutSceneStreamStart({.name = "speech", .uiTotalSize = 4, .subtitles = DWBytes().U32(5)}),
        DWCutSceneSamples(0, 0.0f, foreign, 0x2),
        DWCutSceneSamples(1, 0.0f, foreign),
        DWCutSceneSamples(99, 0.0f, foreign),
        DWCutSceneSamples(0, 0.0f, samples),
    };
    DWDisc disc;
    disc.Main().Add(DWCutScene("talk", {.objects = {{"hero"}, {"hat"}},
                                        .chunks = {Keys(0), {.sound = sound}},
                                        .biggestSampleBlocks = {16},
                                        .cues = {{"speak", 0.5f, true, 0}, {"bang", 2.0f}}}));
    TestEngine engine(disc);
    RZCutScene& scene = *FindResource<RZCutScene>("talk");
    ASSERT_TRUE(AcquireAndWait(engine, &scene));

    // params[1] ends up in track 3, behind the scene's own two tracks, and the six entries bring
    // the count to 6, not 8.
    const CutsceneSoundtrackParams params[6] = {{}, {.hAudioEvent = 77, .uiParentBoneIndex = 3}};
    scene.SetGameLogicSoundtracksParams(6, params);
    scene.RequestChunk(1);
    ASSERT_TRUE(engine.RunUntil([&] { return Held(scene) == "XX"; }));
    scene.TriggerStaticCues();
    ASSERT_EQ(scene.muiSoundtrackCount, 6u);

    auto& tracks = scene.mSoundtrackInfos.pSoundtrackList2;
    const ANAudioEventInfos& speech = tracks[0].mPendingNextAudioEventParams;
    EXPECT_EQ(speech.uiStreamCRC, "speech"_crc);
    EXPECT_EQ(speech.uiFileNameCRC, "speech"_crc);
    EXPECT_EQ(speech.fPlayTime, 0.5f);
    EXPECT_EQ(speech.pNext, nullptr);
    u8 heard[4] = {};
    EXPECT_EQ(tracks[0].mpRingBuffer->GetData(0, 4, heard, "speech"_crc), 4u);
    EXPECT_THAT(heard, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(tracks[1].mPendingNextAudioEventParams.fPlayTime, 2.0f);
    EXPECT_FALSE(tracks[2].mPendingNextAudioEventParams.bPending);
    EXPECT_EQ(tracks[3].mPendingNextAudioEventParams.hAudioEventRes, 77u);

    ASSERT_TRUE(ReleaseAndWait(engine, &scene));
    EXPECT_TRUE(tracks.IsEmpty());
}

DWChunk SceneByHand(u32 uiSecondTrack = kNone, u32 uiObjects = 1)
{
    // One track is declared, with 640 as its biggest block. A cue whose track is kNone gets a new
    // one: cue 0 takes track 1 and cue 1 track 2, which makes the sizes 640, 0, 0.
    DWBytes header = DWBytes().F32(8).U32(uiObjects).U32(0).U32(1).U32(640).U32(2);
    header.U32(0).U32(kNone).Zeros(16).U32(0).U32(uiSecondTrack).Zeros(16);
    return Group({Fields(header), Fields(DWBytes().U32(1).U32(2).U32(3).U32(4).F32(5).F32(6))});
}

TEST(CutScene, ReadsBothStagesWrittenByHand)
{
    TestEngine engine;
    TestResource<RZCutScene> scene(SceneByHand());
    ASSERT_TRUE(scene.Ok());
    EXPECT_EQ(scene->GetDuration(), 8.0f);
    EXPECT_EQ(scene->mpCutSceneObj[0].uiParentBoneCRC, 4u);
    EXPECT_EQ(scene->mSoundtrackInfos.pPlayCueInfos[1].uiTrackIndex, 2u);
    EXPECT_THAT(scene->mSoundtrackInfos.puiBiggestAudioChunkSize.Span(), ElementsAre(640, 0, 0));

    // The 555 of the first entry does not count: chunk 0 starts at 16 plus the table's size. The
    // 100 of the second is measured from that place.
    const DWChunk table = Words({2, 0, 0, 555, 1, 0, 0, 100, 1});
    ASSERT_EQ(LoadSecondStage(*scene, {table, Words({7})}, 2), "");
    EXPECT_TRUE(scene->mpSkipData.IsEmpty());
    EXPECT_THAT(scene->GetAnimData(0, 0), ElementsAre(0, 0, 0, 7));
    EXPECT_EQ(scene->mpCutSceneChunks[0].uiOffset, 16 + table.Size());
    EXPECT_EQ(scene->mpCutSceneChunks[1].uiOffset, 116 + table.Size());
    scene->UnloadDiscardableData();

    EXPECT_NE(LoadSecondStage(*scene, {table, Words({7})}, 3), "") << "skip data, but no keys";
    EXPECT_NE(LoadSecondStage(*scene, {Words({kNone})}), "");
    EXPECT_TRUE(TestResource<RZCutScene>(SceneByHand(2)).FailedWith("track 2"));
    EXPECT_TRUE(TestResource<RZCutScene>(SceneByHand(0, 2)).FailedWith("2 objects"));
}

} // namespace
