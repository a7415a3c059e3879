#pragma once

class GOLight;

/// Keeps the shadows that objects cast. Owned by the graphics manager. It has none yet.
class GR3dObjShadowsMgr {
public:
    /// A light is added for as long as it is registered and casts such shadows.
    void AddLight(GOLight*) {}
    void RemoveLight(GOLight*) {}
};
