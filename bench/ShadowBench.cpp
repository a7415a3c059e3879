#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DW3dObjShadow.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/GameObj/GO3dObj.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"
#include "Platform/GX/GX.h"
#include "Support/TestPicture.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr u32 kLevel = 2;
constexpr u32 kCellsX = 64, kCellsZ = 96; ///< Two triangles each: as many as a cache takes.
constexpr BUSphere kCaster = {{0, 3, 0}, 1.15f};
constexpr float kReach = 10.0f;

/// A floor of small triangles that lies wholly inside the wide volume of the shadow below.
DWDisc MakeDisc()
{
    DWDisc disc;
    DWScenery scenery;
    scenery.materials.push_back({"Stone", DWMaterial::Plain("Stone", 0xFFFFFFFF).Chunk()});
    scenery.meshes = {{DWMesh::Plane(2, 2, kCellsX, kCellsZ), "Stone"}};
    disc.AddPackage({kLevel, "Level"}).Add(DWEnvironment("Floor", {scenery.Chunk()}));
    return disc;
}

/// Both levels of one shadow's cache, built from nothing.
void CacheBuild(benchmark::State& state)
{
    static TestPicture& picture = *new TestPicture(MakeDisc());
    if (!picture.LoadPackage(kLevel))
        return state.SkipWithError("the floor did not load");
    picture.RunFrames(2);

    GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    GR3dObjShadowCasterInfos caster;
    const BUVector3 vDown(0, -1, 0);
    GR3dObjShadowsMgr::ComputeViewAndProjMatrices(
        kCaster, kCaster.mOrigin - vDown * (kCaster.mfRadius + 0.3f), {0, 0, 1}, kReach, caster);

    u32 uiTriangles = 0;
    for (auto _ : state) {
        GRProjShadowCache cache;
        mgr.GenerateCache(cache, caster);
        uiTriangles = cache.muiL2NbTris;
        benchmark::DoNotOptimize(cache.muiL1NbTris);
    }
    if (uiTriangles != 2 * kCellsX * kCellsZ)
        state.SkipWithError("the cache did not take every triangle of the floor");
}
BENCHMARK(CacheBuild)->Name("Shadow/CacheBuild")->Unit(benchmark::kMillisecond);

/// A bar that casts a shadow softened once, over a plain floor, its texture that many sizes below
/// the largest.
DWDisc BarDisc(u32 uiSizesDown = 0)
{
    DWDisc disc;
    DWPackage& package = disc.AddPackage({kLevel, "Level"});
    DWScenery scenery;
    scenery.materials.push_back({"Stone", DWMaterial::Plain("Stone", 0xFFFFFFFF).Chunk()});
    scenery.meshes = {{DWMesh::Plane(8, 8), "Stone"}};
    package.Add(DWEnvironment("Floor", {scenery.Chunk()}));
    package.Add(DWGeometry("Bar", DWMesh::Box({0.9f, 0.15f, 0.2f}),
                           {"Bar", DWMaterial::Plain("Bar", 0xFFFFFFFF).Chunk()}));
    DW3dObjShadow shadow = {.uiFlags = k3dObjShadowFlag_Casts | k3dObjShadowFlag_Rendered |
                                       GO3dObjShadowFlags_e(1u << k3dObjShadowBlurShift),
                            .fEnvFadeDistance = 9,
                            .fEnvClipDistance = 10};
    for (u32 i = 0; i < uiSizesDown; ++i)
        shadow.pfTexLOD[i] = 0.0f;
    package.Add(DWGameObj{
        .name = "Bar", .local = BUMatrix::Translation({0, 3, 0}), .chunks = {shadow.Chunk()}}
                    .Resource(DW3dObj{.geometry = "Bar"}));
    return disc;
}

double ProcessMilliseconds()
{
    timespec time = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

/// A whole frame of a bar that turns a little each time, so that its shadow's texture, softened
/// once, is drawn anew in every frame, and the GPU's time for it.
void TurningBarFrames(benchmark::State& state, TestPicture& picture)
{
    if (!picture.LoadPackage(kLevel))
        return state.SkipWithError("the floor did not load");
    picture.RunFrames(5);
    TestPicture::Place(picture.Camera(), {0, 6, -6}, {0, 0, 0});
    picture.RunFrames(2);

    auto& bar = *static_cast<GO3dObj*>(gpGameObjMgrPtr->FindObj(
        gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_3dObj, DWNameCRC("Bar"), false)));
    const GR3dObjShadowsMgr& mgr = gpGraphicsMgrPtr->m3dObjShadowsMgr;
    const u32 uiDrawn = mgr.muiShadowsDrawn;
    const double fStart = ProcessMilliseconds();
    // On from where the last run left it, which drew it at the angle it stands at.
    static float fAngle = 0.0f;
    for (auto _ : state) {
        fAngle += 0.01f;
        bar.SetWorldTransform(BUMatrix::Rotation({0, 1, 0}, fAngle) *
                                  BUMatrix::Translation({0, 3, 0}),
                              true, true, false, true);
        picture.RunFrames();
        GXDrawDone();
    }
    // The renderer's threads work for the process, not for the thread that times the loop.
    state.counters["process_cpu_ms"] =
        benchmark::Counter(ProcessMilliseconds() - fStart, benchmark::Counter::kAvgIterations);
    if (mgr.muiShadowsDrawn - uiDrawn < state.iterations())
        state.SkipWithError("the shadow was not drawn anew in every frame");
}
/// At the largest size, 480 texels softened to 240.
void TextureFrame(benchmark::State& state)
{
    static TestPicture& picture = *new TestPicture(BarDisc());
    TurningBarFrames(state, picture);
}
BENCHMARK(TextureFrame)->Name("Shadow/TextureFrame")->Unit(benchmark::kMillisecond)->UseRealTime();

/// Two sizes down, 128 texels softened to 64, as the physics and effects scenes draw theirs.
void SmallerTextureFrame(benchmark::State& state)
{
    static TestPicture& picture = *new TestPicture(BarDisc(2));
    TurningBarFrames(state, picture);
}
BENCHMARK(SmallerTextureFrame)
    ->Name("Shadow/SmallerTextureFrame")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
