#include "API/API3dObj.h"
#include "API/APIGameObj.h"
#include "API/APIResource.h"
#include "DiscWriter/DW3dObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Platform/GX/GX.h"
#include "Support/TestPicture.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

/// A glowing square before a camera that asks for every effect that draws here.
DWDisc GlowDisc()
{
    DWDisc disc;
    disc.Main().Add(DWGeometry("lamp", DWMesh::Quad(kvZero, kvAxisX, kvAxisY),
                               {"white", DWMaterial::Plain("white", 0xFFFFFFFF).Chunk()}));
    disc.Main().Add(DWGameObj{.name = "Lamp", .local = BUMatrix::Translation({0, 0, 20})}.Resource(
        DW3dObj{.geometry = "lamp"}));
    DWResource noise = DWPlainTexture("Noise", {128, 128, 128, 255}, 16, 16);
    noise.bPreload = true;
    disc.Main().Add(noise);
    return disc;
}

/// One picture for every benchmark here: the engine boots once in a process.
TestPicture& GlowPicture()
{
    static TestPicture& picture = *new TestPicture(GlowDisc());
    return picture;
}

double ProcessMilliseconds()
{
    timespec time = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

/// The effects' passes over and over, waiting for the GPU each time. The renderer's threads work
/// for the process, not for the thread that times the loop, so their CPU is counted apart.
void RenderEffects(benchmark::State& state, GRCamera& cam)
{
    GRRenderPostEffects& effectsDriver = gpGraphicsMgrPtr->mRenderPostEffects;
    const u64 uiReadBacks = GXGetCounters().uiReadBacks;
    const double fStart = ProcessMilliseconds();
    for (auto _ : state) {
        effectsDriver.RenderPostEffects(&cam);
        GXDrawDone();
    }
    state.counters["process_cpu_ms"] =
        benchmark::Counter(ProcessMilliseconds() - fStart, benchmark::Counter::kAvgIterations);
    if (GXGetCounters().uiReadBacks != uiReadBacks)
        state.SkipWithError("the effects read something back");
}

/// Bloom, depth of field, film grain and a halo over a whole screen, and the GPU's time for them.
void Chain(benchmark::State& state)
{
    TestPicture& picture = GlowPicture();
    picture.RunFrames();
    GOPostFX_Params& effects = picture.Camera().mPostFXParams;
    effects.Bloom = {.fThreshold = 0.5f, .fFactor = 1.0f};
    effects.DepthOfField = {.fNear = 10.0f, .fFar = 30.0f, .fFocus = 1.0f};
    effects.Halo = {.fFactor = 1.0f, .fRadiance = 3.0f};
    effects.Grain = {.fFactor = 0.3f, .vLuminance = {0.3f, 0.6f, 0.1f}, .vScale = {1, 1}};
    effects.pGrainTex = RZFromHandle<RZTexture>(
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_Texture, DWNameCRC("Noise")));
    effects.uiPostFxFlags = PostFxFlags_e(kPostFxFlag_Bloom | kPostFxFlag_DepthOfField |
                                          kPostFxFlag_Grain | kPostFxFlag_Halo);
    gpAPI3dObj->SetHaloParams(
        gpAPIGameObj->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC("Lamp")), nullptr,
        {.bCastHalo = true, .vHaloColor = {1, 0.5f, 0}});
    picture.RunFrames();

    RenderEffects(state, TestPicture::RenderCamOf(picture.Camera()));
    effects.pGrainTex = nullptr;
}
BENCHMARK(Chain)->Name("Post/Chain")->Unit(benchmark::kMillisecond)->UseRealTime();

/// Bloom alone, without depth of field, over a whole screen, as the courtyard's camera asks.
void Bloom(benchmark::State& state)
{
    TestPicture& picture = GlowPicture();
    picture.RunFrames();
    GOPostFX_Params& effects = picture.Camera().mPostFXParams;
    effects.Bloom = {.fThreshold = 0.5f, .fFactor = 1.0f};
    effects.uiPostFxFlags = kPostFxFlag_Bloom;
    picture.RunFrames();
    RenderEffects(state, TestPicture::RenderCamOf(picture.Camera()));
}
BENCHMARK(Bloom)->Name("Post/Bloom")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
