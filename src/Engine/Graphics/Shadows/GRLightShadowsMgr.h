#pragma once

class GOLight;

/// Keeps the shadows of lights. Owned by the graphics manager. It has none yet.
class GRLightShadowsMgr {
public:
    /// A light is added for as long as it is registered and casts such shadows.
    void AddLight(GOLight*) {}
    void RemoveLight(GOLight*) {}
};
