#pragma once

class GRCamera;
class GRFoliageInfo;

/// Draws the active foliage. Owned by the graphics manager. It keeps none yet.
class GRFoliageMgr {
public:
    void Register(GRFoliageInfo*) {}
    void Unregister(GRFoliageInfo*) {}
    void Update(float) {}
    void Render(GRCamera*) {}
};
