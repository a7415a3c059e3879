// A cutscene that drives four actors of sixteen bones each from its streamed chunks, against the
// same level with the actors left alone: the difference is what the scene costs a frame.

#include "API/APICutscene.h"
#include "API/APIGameObj.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWAnimationKeys.h"
#include "DiscWriter/DWCutScene.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWMaterial.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"

#include "BenchChain.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kActors = 4;
constexpr u32 kBones = 16;
constexpr float kfDuration = 10.0f;
constexpr float kfFrameTime = 1.0f / 30.0f;
constexpr float kfChunkLength = 2.0f;
constexpr u32 kChunks = static_cast<u32>(kfDuration / kfChunkLength);

/// Each bone turns about its own axis, a little further down the chain.
std::vector<DWBytes> SwayKeys()
{
    std::vector<std::vector<CMTransforms>> poses;
    for (u32 f = 0; static_cast<float>(f) * kfFrameTime <= kfDuration; ++f) {
        std::vector<CMTransforms>& pose = poses.emplace_back(kBones);
        for (u32 b = 0; b < kBones; ++b)
            pose[b] = {BUVector3(b ? 0.1f : 0.0f, 0, 0),
                       BUQuaternion::FromAxisAngle(kvAxisZ, 0.1f * std::sin(0.2f * (f + b))),
                       BUVector3(1.0f)};
    }
    return DWKeyBuffers(DWSampledKeyFrames(poses, kfFrameTime),
                        static_cast<size_t>(std::lround(kfChunkLength / kfFrameTime)));
}

DWDisc Stage()
{
    DWDisc disc;
    DWPackage& main = disc.Main();
    const std::vector<std::string> bones = AddBenchChain(main, kBones);
    main.Add(DWAnimation("sway", {.hierarchy = "skeleton",
                                  .fDuration = kfDuration,
                                  .fFrameTime = kfFrameTime,
                                  .bones = bones}));
    std::vector<DWCutSceneObject> objects;
    for (u32 i = 0; i < kActors; ++i) {
        main.Add(DWGameObj{.name = BenchName("actor", i)}.Resource(
            DW3dObj{.geometry = "body", .hierarchy = "skeleton"}));
        objects.push_back({BenchName("actor", i), "sway", {}, {}, 0.0f, kfDuration});
    }
    const std::vector<DWBytes> keys = SwayKeys();
    std::vector<DWCutSceneChunk> chunks;
    for (u32 c = 0; c < kChunks; ++c)
        chunks.push_back(
            {kfChunkLength * c, kfChunkLength * (c + 1), std::vector<DWBytes>(kActors, keys[c])});
    main.Add(DWCutScene("scene", {.fDuration = kfDuration, .objects = objects, .chunks = chunks}));
    return disc;
}

TestEngine& Engine()
{
    static auto* spEngine = new TestEngine(Stage());
    return *spEngine;
}

/// Plays the scene from its start; false if it would not.
bool Start(CutsceneHandle& hScene)
{
    CutscenePlayParams params;
    params.hResCutscene =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC("scene"));
    hScene = gpAPICutscene->Prepare(params);
    if (hScene == kCutsceneHandleInvalid ||
        !Engine().RunUntil([&] { return gpAPICutscene->IsPrepared(hScene); }))
        return false;
    CutscenePlayPreparedParams play;
    play.hCutsceneHandle = hScene;
    return gpAPICutscene->PlayPrepared(play);
}

/// One engine frame while the scene plays; it starts again whenever it has ended, outside the
/// timing.
void Play(benchmark::State& state)
{
    TestEngine& engine = Engine();
    CutsceneHandle hScene = kCutsceneHandleInvalid;
    const ResourceHandle hFirst =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_CutScene, DWNameCRC("scene"));
    const GameObjHandle hActor =
        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("actor0"));
    for (auto _ : state) {
        if (gpAPICutscene->GetPlayingOnObj(hActor, nullptr) != hFirst) {
            state.PauseTiming();
            engine.RunFrames(2); // The last one lets go of its chunks.
            if (!Start(hScene)) {
                state.SkipWithError("the cutscene would not play");
                break;
            }
            engine.RunFrames(1);
            state.ResumeTiming();
        }
        engine.RunFrames(1);
    }
    if (hScene != kCutsceneHandleInvalid)
        gpAPICutscene->StopAll();
    engine.RunFrames(3);
}
BENCHMARK(Play)->Name("Cutscene/Play/4")->Unit(benchmark::kMicrosecond);

/// The same frame with the actors standing still: the level's cost without the scene.
void Idle(benchmark::State& state)
{
    TestEngine& engine = Engine();
    for (auto _ : state)
        engine.RunFrames(1);
}
BENCHMARK(Idle)->Name("Cutscene/Idle/4")->Unit(benchmark::kMicrosecond);

} // namespace
