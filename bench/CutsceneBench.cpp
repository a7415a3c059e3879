// A cutscene with four actors: its clock and chunk window, and the actors' keys streamed in two-
// second chunks, a frame at a time. The disc's own frames run between the measured ones, so that
// the loader delivers the chunks that the window asks for.

#include "API/APIAnimation.h"
#include "API/APICutscene.h"
#include "API/APIGameObj.h"
#include "BenchSkeleton.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWCutScene.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/Animation/ANAnimationHandler.h"
#include "Engine/Animation/ANAnimationMgr.h"
#include "Engine/Animation/Cutscene/ANCutsceneMgr.h"
#include "Engine/GameObj/GO3dObjBC.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kActors = 4;
constexpr u32 kBones = 16;
constexpr float kfDuration = 20.0f;
constexpr float kfChunkLength = 2.0f;
constexpr float kfKeyTime = 1.0f / 30.0f;
constexpr float kfFrameTime = 1.0f / 30.0f;

std::string Name(const char* pszWhat, u32 i)
{
    return pszWhat + std::to_string(i);
}

/// Every bone turns and sways a little, so that each key differs from the one before.
std::vector<DWBytes> Keys()
{
    const u32 uiFrames = static_cast<u32>(std::lround(kfDuration / kfKeyTime));
    std::vector<std::vector<CMTransforms>> poses(uiFrames, std::vector<CMTransforms>(kBones));
    for (u32 f = 0; f < uiFrames; ++f) {
        const float fTime = static_cast<float>(f) * kfKeyTime;
        for (u32 b = 0; b < kBones; ++b)
            poses[f][b] = {BUVector3(b ? 0.1f : 0.1f * fTime, 0.0f, 0.0f),
                           BUQuaternion::FromAxisAngle(kvAxisY, 0.2f * std::sin(fTime + b)),
                           BUVector3(1.0f)};
    }
    return DWKeyBuffers(DWSampledKeyFrames(poses, kfKeyTime),
                        static_cast<size_t>(std::lround(kfChunkLength / kfKeyTime)));
}

DWDisc Stage()
{
    DWDisc disc;
    DWPackage& main = disc.Main();
    const std::vector<std::string> bones = AddChainSkeleton(main, kBones);
    main.Add(DWAnimation("act", {.hierarchy = "skeleton",
                                 .fDuration = kfDuration,
                                 .fFrameTime = kfKeyTime,
                                 .bones = bones}));
    for (u32 i = 0; i < kActors; ++i)
        main.Add(DWGameObj{.name = Name("actor", i)}.Resource(
            DW3dObj{.geometry = "body", .hierarchy = "skeleton"}));

    const std::vector<DWBytes> keys = Keys();
    DWCutSceneDesc scene = {.fDuration = kfDuration};
    for (u32 i = 0; i < kActors; ++i)
        scene.objects.push_back({Name("actor", i), "act", {}, {}, 0.0f, kfDuration});
    for (u32 c = 0; c < keys.size(); ++c) {
        const float fBegin = kfChunkLength * static_cast<float>(c);
        scene.chunks.push_back(
            {fBegin, fBegin + kfChunkLength, std::vector<DWBytes>(kActors, keys[c])});
    }
    main.Add(DWCutScene("scene", scene));
    return disc;
}

/// Prepared on the disc's own frames, then started.
CutsceneHandle Start(TestEngine& engine)
{
    CutscenePlayParams params;
    params.hResCutscene =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC("scene"));
    const CutsceneHandle hHandle = gpAPICutscene->Prepare(params);
    if (hHandle == kCutsceneHandleInvalid ||
        !engine.RunUntil([&] { return gpAPICutscene->IsPrepared(hHandle); }))
        return kCutsceneHandleInvalid;
    CutscenePlayPreparedParams play;
    play.hCutsceneHandle = hHandle;
    return gpAPICutscene->PlayPrepared(play) ? hHandle : kCutsceneHandleInvalid;
}

/// A frame of the cutscene: its clock and window, the four actors' keys and poses, and the end of
/// the update, where the chunks it has passed go back.
void Play(benchmark::State& state)
{
    static auto* spEngine = new TestEngine(Stage());
    static std::vector<GO3dObjBC*> sActors;
    static CutsceneHandle shHandle = kCutsceneHandleInvalid;
    if (sActors.empty()) {
        spEngine->RunFrames(2);
        for (u32 i = 0; i < kActors; ++i) {
            const GameObjHandle hActor =
                gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(Name("actor", i)));
            sActors.push_back(static_cast<GO3dObjBC*>(gpGameObjMgrPtr->FindObj(hActor)));
        }
        shHandle = Start(*spEngine);
    }
    CutsceneHandle& hHandle = shHandle;
    const std::vector<GO3dObjBC*>& actors = sActors;
    u64 uiActorFrames = 0;
    for (auto _ : state) {
        gpAnimationMgrPtr->AnimUpdateStart(kfFrameTime);
        for (GO3dObjBC* pActor : actors) {
            if (pActor->GetAnimHandler()->CutSceneIsPlaying()) {
                pActor->UpdateAnims(kfFrameTime);
                ++uiActorFrames;
            }
        }
        gpAnimationMgrPtr->AnimUpdateEnd();
        gpCutsceneMgrPtr->UpdateSoundtracks(kfFrameTime);

        state.PauseTiming();
        // The loader and the rest of the engine have their turn; near the end it starts again.
        spEngine->RunFrames();
        if (gpAPICutscene->GetTime(hHandle) > kfDuration - 1.0f) {
            gpAPICutscene->StopAll();
            (void)spEngine->RunUntilSettled();
            hHandle = Start(*spEngine);
        }
        state.ResumeTiming();
    }
    if (hHandle == kCutsceneHandleInvalid ||
        uiActorFrames < static_cast<u64>(state.iterations()) * kActors * 9 / 10)
        state.SkipWithError("the actors were not taken on most frames");
    state.counters["us/actor"] =
        benchmark::Counter(static_cast<double>(uiActorFrames) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Play)->Name("Cutscene/Play/4")->Unit(benchmark::kMicrosecond);

} // namespace
