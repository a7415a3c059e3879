/*
 * Times one engine frame under a steady load of moving trails. A single step lambda moves a shared
 * clock on, gives each trail one new point and runs the picture; untimed steps come first, then
 * the benchmark's loop times the same step.
 */
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWPictureResources.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Resources/RZMotionTrail.h"
#include "Support/TestPicture.h"
#include "Support/TestResource.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

/// A frame of the engine in which 64 trails, sampled 30 times a second with one frame between
/// samples and a life of a second, circle in front of the camera and are drawn.
void Frame(benchmark::State& state)
{
    constexpr u32 kTrails = 64;
    DWMotionTrailDesc desc{.fDuration = 1.0f, .uiSamplingFrequency = 30, .uiSampleCount = 1};
    desc.fTime[0] = 0.3f;
    desc.fTime[1] = 0.6f;
    desc.fTime[2] = 1.0f;
    for (auto& row : desc.colors)
        std::fill(std::begin(row), std::end(row), BUVector4(1, 0.5f, 0, 0.5f));
    DWDisc disc;
    disc.Main().Add(DWMotionTrail("look", desc));
    // Built on the first call and never destroyed: the benchmark library may call this function
    // several times, and later calls reuse this picture and ignore the disc they have just made.
    static TestPicture& picture = *new TestPicture(disc);
    GRMotionTrailMgr& trails = gpGraphicsMgrPtr->mMotionTrailMgr;
    const ResourceHandle hLook = FindResource<RZMotionTrail>("look")->GetHandle();
    u32 uiTrails[kTrails];
    for (u32& uiTrail : uiTrails)
        uiTrail = trails.CreateNewGLTrail(hLook, 0.3f);

    float fTime = 0.0f;
    const auto step = [&] {
        fTime += 1.0f / 60.0f;
        for (u32 i = 0; i < kTrails; ++i) {
            // Trails start one radian apart on eight radii from 2 to 9: trail 9 starts at angle 9
            // with radius 2 + 9 % 8 = 3.
            const float fAngle = fTime * 3.0f + static_cast<float>(i);
            const float fRadius = 2.0f + static_cast<float>(i % 8);
            trails.AddGLPosition(uiTrails[i], {fRadius * std::cos(fAngle),
                                               fRadius * std::sin(fAngle) * 0.5f, 25.0f});
        }
        picture.RunFrames();
    };
    // 120 steps of 1/60 bring fTime to 2, twice fDuration, before timing starts.
    for (u32 i = 0; i < 120; ++i)
        step();
    for (auto _ : state)
        step();
    // The manager outlives this call along with the static picture, so trails left here would add
    // to the next call's 64.
    for (const u32 uiTrail : uiTrails)
        trails.DestroyGLTrail(uiTrail);
}
BENCHMARK(Frame)->Name("Trail/Frame")->Unit(benchmark::kMillisecond);

} // namespace
