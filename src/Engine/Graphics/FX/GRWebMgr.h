#pragma once

class GRCamera;

/// Keeps the webs. Owned by the graphics manager. It has none yet.
class GRWebMgr {
public:
    void Update(float) {}
    void RenderWebs(GRCamera*) {}
    void Terminate() {}
};
