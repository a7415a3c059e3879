#pragma once

#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

class GRCamera;

/// The bits of GOEmitter::muiEmitterFlags.
enum GOEmitterFlags_e : u32 {
    kEmitterFlag_NotRendered = 0x4,
    kEmitterFlag_Heat = 0x400,
    kEmitterFlag_NoDepthTest = 0x2000,
};

/// A source of particles. It has none yet.
class GOEmitter : public GOGameObj, public GRClippableObjBox {
public:
    BU_POOLED(GOEmitter, 16, 64, 32, kMemoryHeap_Main);

    static void BeginRender(GRCamera*) {}
    void Render(GRCamera*, float /*fDistance*/, bool /*bRenderHeat*/) {}
    static void EndRender(GRCamera*) {}

    BUBox GetAndUpdateBoundingVolume() { return GetBoundingVolume(); }

    u32 muiEmitterFlags = 0;
    float mfClipDistance = 0.0f;
};
