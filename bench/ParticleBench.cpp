/*
 * Times one frame of a particle emitter, its simulation and the writing of its vertices, for 1,000
 * and 10,000 particles. Start puts both emitters on a disc, named after their counts, and
 * SimulateAndDraw finds the one for its argument by that name. The vertices go to a buffer in
 * memory instead of the graphics pipe.
 */
#include "API/APIEmitter.h"
#include "API/APIGameObj.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWEmitter.h"
#include "DiscWriter/DWParticleType.h"
#include "Engine/GameObj/GOEmitter.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Platform/GX/GXPipe.h"
#include "Support/TestPicture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr u32 kDepth = 30;
/// Room for the largest emitter's quads, at 24 bytes a vertex.
constexpr u32 kPipeBytes = 4u << 20;

/// Emitters of 1,000 and 10,000 particles under gravity and drag, which never die.
TestPicture& Start()
{
    DWDisc disc;
    disc.Main().Add(DWParticleType("dot", {.fMinLifetime = 1e6f, .fMaxLifetime = 1e6f}));
    for (const u32 uiCount : {1000u, 10000u}) {
        // The burst equals the maximum, so a single one fills the emitter.
        const EmissionParams spray = {.uiMaxParticles = uiCount,
                                      .fConeOutside = 0.5f,
                                      .fHeadingMax = 2.0f * kfPi,
                                      .fImpulseMin = 1.0f,
                                      .fImpulseMax = 3.0f,
                                      .uiBurst = uiCount};
        const DWEmitter emitter{
            .emissions = {{"spray", "dot", spray}},
            .fields = {{},
                       {.uiSlot = 1, .eKind = kEmitterField_FieldType_Drag, .fMagnitude = 0.2f}}};
        // The object is paused because the benchmark advances the particles itself, through
        // UpdateParticles.
        disc.Main().Add(emitter.Resource({.name = std::to_string(uiCount),
                                          .local = BUMatrix::Translation({0, 0, kDepth}),
                                          .uiFlags = kGOFlag_Paused}));
    }
    auto* pPicture = new TestPicture(disc);
    pPicture->RunFrames(2);
    return *pPicture;
}

void SimulateAndDraw(benchmark::State& state)
{
    static TestPicture& sPicture = Start();
    const u32 uiCount = static_cast<u32>(state.range(0));
    auto& emitter =
        *static_cast<GOEmitter*>(gpGameObjMgrPtr->FindObj(gpAPIGameObj->FindGameObjFromCRC(
            kGameObjectType_Emitter, DWNameCRC(std::to_string(uiCount)))));
    // This untimed step lets the burst go off, so that the timed frames start with the full count.
    emitter.UpdateParticles(1.0f / 60.0f, true);
    if (emitter.GetParticleCount() != uiCount)
        state.SkipWithError("the burst did not fill the emitter");

    GRCamera* pCam = &TestPicture::RenderCamOf(sPicture.Camera());
    std::vector<u8> pipe(kPipeBytes);
    for (auto _ : state) {
        emitter.UpdateParticles(1.0f / 60.0f, true);
        // Redirected and restored within the iteration, so each frame is given the whole buffer:
        // 10,000 quads of four 24-byte vertices take 960,000 bytes of its 4,194,304.
        GXRedirectWriteGatherPipe(pipe.data(), kPipeBytes);
        GOEmitter::BeginRender(pCam);
        emitter.Render(pCam, kDepth, false);
        GOEmitter::EndRender(pCam);
        GXRestoreWriteGatherPipe();
        // Makes the compiler assume that the buffer is read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SimulateAndDraw)
    ->Name("Particles/Frame")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
