#pragma once

class GRLightGrid;

/// Keeps the active light grids. Owned by the graphics manager. It keeps none yet.
class GRLightGridsMgr {
public:
    void AddLightGrid(GRLightGrid*) {}
    void RemoveLightGrid(GRLightGrid*) {}
};

inline GRLightGridsMgr* gpLightGridsMgr = nullptr;
