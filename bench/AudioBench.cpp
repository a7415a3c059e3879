#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWGameObj.h"
#include "Engine/Audio2/ADAudio2Mgr.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Support/TestEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr u32 kNbEmitters = 288;

/// A running engine whose four listeners stand at the corners of a square, 40 units across.
void StartListeners()
{
    DWDisc disc;
    for (u32 i = 0; i < ADAudio2Mgr::kNbListeners; ++i) {
        DWGameObj listener{.name = "Ear" + std::to_string(i)};
        listener.local.Trans() = BUVector3(i & 1 ? 20.0f : -20.0f, 1.5f, i & 2 ? 20.0f : -20.0f);
        disc.Main().Add(listener.Resource());
    }
    (new TestEngine(disc))->RunFrames(2);
    for (u32 i = 0; i < ADAudio2Mgr::kNbListeners; ++i)
        gpAudio2MgrPtr->SetListener(
            i, gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any,
                                                   DWNameCRC("Ear" + std::to_string(i))));
}

/// Positioned emitters that the kit knows, each 30 units from the middle at its own angle.
std::vector<ADAudioObject*> StartEmitters()
{
    StartListeners();
    std::vector<ADAudioObject*> emitters;
    for (u32 i = 0; i < kNbEmitters; ++i) {
        const BUScopedLock lock(gpAudio2MgrPtr->GetObjectsLock());
        auto* pEmitter = new ADAudioObject(true);
        pEmitter->Register();
        pEmitter->muiFlags |= kADObjFlag_HasSwitches; // So that idleness does not kill it.
        pEmitter->mfMaxDistance = 50.0f;
        emitters.push_back(pEmitter);
    }
    return emitters;
}

// One audio frame, with every emitter moved along its circle.
void Update(benchmark::State& state)
{
    static const auto* spEmitters = new auto(StartEmitters());
    float fTime = 0.0f;
    for (auto _ : state) {
        fTime += 1.0f / 60.0f;
        for (u32 i = 0; i < kNbEmitters; ++i) {
            ADAudioObject& emitter = *(*spEmitters)[i];
            const float fAngle = fTime + static_cast<float>(i) * 0.0218f;
            emitter.mPosition = BUVector3(30.0f * std::cos(fAngle), 1.0f, 30.0f * std::sin(fAngle));
            emitter.muiFlags |= kADObjFlag_PosChanged;
        }
        gpAudio2MgrPtr->Update(1.0f / 60.0f);
    }
    if (gpAudio2MgrPtr->GetAudioObjects().IsEmpty())
        state.SkipWithError("the emitters are gone");
}
BENCHMARK(Update)->Name("Audio/Update/288")->Unit(benchmark::kMicrosecond);

} // namespace
