#pragma once

#include "Engine/GameObj/GOGameObj.h"

class GRCamera;

/// A source of particles. It has none yet.
class GOEmitter : public GOGameObj {
public:
    BU_POOLED(GOEmitter, 16, 64, 32, kMemoryHeap_Main);

    static void BeginRender(GRCamera*) {}
    void Render(GRCamera*, float /*fDistance*/, bool /*bRenderHeat*/) {}
    static void EndRender(GRCamera*) {}
};
