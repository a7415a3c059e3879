#pragma once

class GRCamera;

/// Works over a camera's finished picture. Owned by the graphics manager. It has no effects yet.
class GRRenderPostEffects {
public:
    void Init() {}
    void Update(GRCamera*) {}
    void RenderPostOpaqueEffects(GRCamera*) {}
    void RenderPostEffects(GRCamera*) {}
};
