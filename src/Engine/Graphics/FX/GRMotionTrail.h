#pragma once

#include "Engine/Graphics/Clipping/GRClippable.h"

class GRCamera;

/// The ribbon that a moving thing leaves. It draws nothing yet.
class GRMotionTrail : public GRClippableBox {
public:
    static void BeginRender() {}
    void Render(GRCamera*, float /*fDistance*/, bool /*bRenderHeat*/) {}
    static void EndRender() {}
};
