#pragma once

class GRLightGrid;

/// Keeps the active light grids. Owned by the graphics manager. It keeps none yet.
class GRLightGridsMgr {
public:
    void AddLightGrid(GRLightGrid*) {}
    void RemoveLightGrid(GRLightGrid*) {}

    /// Forgets the texture that it was filling, which was the last frame's memory.
    void ResetFetchState() {}
};

inline GRLightGridsMgr* gpLightGridsMgr = nullptr;
