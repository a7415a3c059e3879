/*
 * Times two steps that come before a draw: choosing the lights for a place, and applying the
 * chosen lights and a material's stages. Both benchmarks take their camera from GetCamera, which
 * starts the picture, loads the level once and accepts the camera only if its lists hold all 1,280
 * lights. SetUp sorts once before its loop, and each iteration applies that choice again, then
 * begins and ends a material.
 */
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWMaterial.h"
#include "DiscWriter/DWScenery.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/GameObj/GOLight.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Support/TestPicture.h"
#include "Support/TestRandom.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kLevel = 2;
constexpr u32 kPointLights = 1024, kSpotLights = 256;
constexpr u32 kAllLights = 0xFFFFFFFF;

BUVector3 SomewhereInView(TestRandom& random)
{
    return {random.Float(-40, 40), random.Float(-10, 10), random.Float(100, 180)};
}

/// As many lights as a camera takes, and two materials of four textured layers.
DWDisc MakeDisc()
{
    DWDisc disc;
    DWPackage& level = disc.AddPackage({kLevel, "Level"});
    TestRandom random;
    // The first 1,024 are point lights and the other 256 spot lights; GetCamera compares the
    // camera's lists with the same two constants.
    for (u32 i = 0; i < kPointLights + kSpotLights; ++i) {
        const DWGameObj obj{.name = std::to_string(i),
                            .local = BUMatrix::Translation(SomewhereInView(random))};
        level.Add(obj.Resource(
            DWLight{.uiFlags = i < kPointLights ? kLightFlag_Point : kLightFlag_Spot}));
    }

    DWScenery scenery;
    for (const auto& [name, eBlend] :
         {std::pair("A", kCMStageBlend_Add), {"B", kCMStageBlend_Lerp}}) {
        level.Add(DWPlainTexture(name, kRed));
        const DWMaterialStage layer = {
            .texture = name, .uiFlags = kStageFlag_ConstantColor, .eBlend = eBlend};
        scenery.materials.push_back({name, DWMaterial{name, {layer, layer, layer, layer}}.Chunk()});
    }
    level.Add(DWEnvironment("Place", {scenery.Chunk()}));
    return disc;
}

/// Null, with the benchmark failed, unless it sees all the lights.
GRCamera* GetCamera(benchmark::State& state)
{
    static TestPicture& picture = *new TestPicture(MakeDisc());
    static const bool bLoaded = picture.LoadPackage(kLevel);
    // The camera's light lists are filled by running frames, so this comes after the load and
    // before the counts are read.
    picture.RunFrames(5);

    GRCamera& camera = picture.RenderCamOf(picture.Camera());
    if (bLoaded && camera.mActivePointLigthts.GetCount() == kPointLights &&
        camera.mActiveSpotLights.GetCount() == kSpotLights)
        return &camera;
    state.SkipWithError("the lights are not in view");
    return nullptr;
}

void SortLights(benchmark::State& state)
{
    // A null camera does no harm here: once SkipWithError has been called, the loop body does not
    // run, and pCamera is used nowhere else.
    GRCamera* pCamera = GetCamera(state);
    TestRandom random;
    for (auto _ : state)
        gpLightsMgr->SortLights(pCamera, kAllLights, 0, SomewhereInView(random), 1.0f);
}
BENCHMARK(SortLights)->Name("Lights/SortLights/1280");

/// Six lights and that many layers, for two materials in turn.
void SetUp(benchmark::State& state)
{
    // Here the camera is used before the loop, where SkipWithError alone would not stop it, so
    // null has to be caught by hand.
    GRCamera* pCamera = GetCamera(state);
    if (!pCamera)
        return;
    // The point is the middle of the box in which the lights are strewn.
    gpLightsMgr->SortLights(pCamera, kAllLights, 0, {0, 0, 140}, 1.0f);
    const GROctree& octree = *gpGraphicsMgrPtr->mpOctree.GetHead();

    u32 uiDraw = 0;
    for (auto _ : state) {
        // Made anew each time, as ApplySelectedLights leaves the colour channel index in lighting;
        // it must therefore run before that index is copied to params.
        GRLightApplicationRunTimeParams lighting{.uiFlags = kLightApply_Textured};
        GRMaterialRunTimeParams params{.pCam = pCamera, .uiNbStages = u32(state.range(0))};
        params.uiLightingScale = gpLightsMgr->ApplySelectedLights(lighting);
        params.uiLightingColChanIdx = lighting.uiLightingColChanIdx;

        // Alternating between the two means that Begin never gets the material it had last.
        GRMaterial& material = *octree.GetMaterial(uiDraw++ % 2);
        material.Begin(params);
        material.End(params);
    }
}
BENCHMARK(SetUp)->Name("Material/SetUp")->Arg(1)->Arg(4);

} // namespace
