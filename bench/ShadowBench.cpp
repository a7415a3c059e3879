#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/Shadows/GR3dObjShadowsMgr.h"
#include "Support/TestPicture.h"

#include <benchmark/benchmark.h>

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

} // namespace
