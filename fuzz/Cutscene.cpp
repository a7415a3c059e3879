// A cutscene's streamed chunks as its player takes them: the package that holds the scene is
// loaded, the scene's second stage (its chunk table, its objects' last poses and its first chunk)
// is read when the scene is asked for, and then every chunk is asked for, which the second-stage
// thread reads into keys for each object or into the soundtracks' rings, and given back. Each
// input is that second stage after its first part's header. Whatever it holds, the reads must end
// without reading out of bounds, and the package's unload must leave nothing behind.

#include "CutsceneSeed.h"
#include "FuzzEngine.h"

#include "DiscWriter/DWDisc.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/OS/OSHostCall.h"

#include <algorithm>

namespace {

constexpr u16 kPackageID = 2;
constexpr const char* kName = "Fuzzed";
constexpr size_t kTableEntrySize = 16;

void Fill(DWPackage& package, DWResource scene)
{
    package.Add(DWAnimation("bow", {.fFrameTime = 0.25f}));
    package.Add(std::move(scene));
}

DWResource Scene()
{
    return DWCutScene(kName, CutsceneSeed::Scene());
}

/// The scene with `input` in place of its second stage but for the first part's header, which
/// counts the chunk table that the input begins with.
DWResource WithSecondStage(std::span<const u8> input)
{
    DWResource scene = Scene();
    size_t uiTable = input.size();
    if (input.size() >= 4) {
        const u32 uiCount =
            u32{input[0]} << 24 | u32{input[1]} << 16 | u32{input[2]} << 8 | u32{input[3]};
        uiTable = std::min<u64>(input.size(), 4 + u64{uiCount} * kTableEntrySize);
    }
    DWChunk table(scene.secondStage.at(0).Type(), input.first(uiTable));
    table.Trailing(DWBytes().Bytes(input.subspan(uiTable)));
    scene.secondStage = {table};
    return scene;
}

DWDisc MakeDisc()
{
    DWDisc disc;
    Fill(disc.AddPackage({.uiID = kPackageID, .name = kName}), Scene());
    return disc;
}

/// Asks for the scene and each of its chunks, and gives them all back: whether the scene loaded.
bool Play(TestEngine& engine)
{
    RZCutScene* pScene = RZFromHandle<RZCutScene>(
        gpResourceMgrPtr->GetResourceHandleByCRC(RZCutScene::kType, DWNameCRC(kName)));
    if (!pScene)
        Fuzz::Fault("the package's cutscene is not there");
    gpResourceMgrPtr->AcquireDiscardableData(pScene, kResDiscardablePriority_Urgent, true);
    if (!engine.RunUntilSettled())
        Fuzz::Fault("a cutscene's second stage is never read");
    const bool bLoaded = pScene->IsResLoaded(true);
    const u32 uiChunks = static_cast<u32>(pScene->mpCutSceneChunks.GetCount());
    for (u32 i = 0; i < uiChunks; ++i)
        pScene->RequestChunk(i);
    if (!engine.RunUntilSettled())
        Fuzz::Fault("a cutscene's chunks are never read");
    if (bLoaded)
        pScene->TriggerStaticCues();
    for (u32 i = 0; i < pScene->mpuiAnimChunkOffsets.GetCount(); ++i)
        for (u32 uiObject = 0; uiObject < pScene->mpCutSceneObj.GetCount(); ++uiObject)
            for (const u8 uiByte : pScene->GetAnimData(uiObject, i))
                (void)uiByte;
    for (u32 i = 0; i < uiChunks; ++i)
        pScene->RemoveChunk(i);
    gpResourceMgrPtr->ReleaseDiscardableData(pScene, true);
    if (!engine.RunUntilSettled())
        Fuzz::Fault("a cutscene's chunks are never given back");
    return bLoaded;
}

/// Loads the package, plays its scene and unloads it: whether the scene loaded.
bool Cycle(TestEngine& engine)
{
    gpPackageMgrPtr->LoadPackage(kPackageID, kGameObjHandleInvalid, kPKLoadFlag_Activate,
                                 kLoadingPriority_Medium);
    const PKPackage* pPackage = nullptr;
    if (!engine.RunUntil([&] {
            pPackage = gpPackageMgrPtr->GetPackage(kPackageID);
            return !pPackage || pPackage->HasFlag(kPKFlag_Active | kPKFlag_LoadFailed);
        }))
        Fuzz::Fault("a package's load never ends");
    const bool bLoaded = pPackage && pPackage->HasFlag(kPKFlag_Active) && Play(engine);
    gpPackageMgrPtr->UnloadPackage(kPackageID);
    if (!engine.RunUntilSettled())
        Fuzz::Fault("the engine never settles");
    if (gpPackageMgrPtr->GetPackage(kPackageID))
        Fuzz::Fault("a package is never unloaded");
    return bLoaded;
}

void WarmUp(TestEngine& engine)
{
    if (!Cycle(engine))
        Fuzz::Fault("the cutscene as the disc builder writes it does not load");
    DWPackage package;
    Fill(package, WithSecondStage({}));
    Fuzz::PutFile(engine, kName, ".pak", package.Bytes().Span());
    Cycle(engine);
    Fuzz::ForgetFailure();
}

} // namespace

void FuzzCutscene(std::span<const u8> input)
{
    const OSEngineCall engineCode;
    TestEngine& engine = Fuzz::Engine(MakeDisc, WarmUp);
    DWPackage package;
    Fill(package, WithSecondStage(input));
    Fuzz::PutFile(engine, kName, ".pak", package.Bytes().Span());
    Fuzz::RunWithoutLeaksOrOpenFiles([&] { Cycle(engine); },
                                     "a cutscene's chunks leave memory behind");
}
