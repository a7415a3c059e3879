#pragma once

class GRCamera;

/// Keeps the decals on the environment. Owned by the graphics manager. It has none yet.
class GRDecalsMgr {
public:
    void RenderDecals(GRCamera*) {}
};
