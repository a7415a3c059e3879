#pragma once

class GRCamera;

/// The ribbon that a moving thing leaves. It draws nothing yet.
class GRMotionTrail {
public:
    static void BeginRender() {}
    void Render(GRCamera*, float /*fDistance*/, bool /*bRenderHeat*/) {}
    static void EndRender() {}
};
