#pragma once

#include "API/APIResourceTypes.h"

class GRCamera;
struct BUVector3;

/// A textured strand through some points. There is none yet.
class GRWeb {
public:
    void RefreshBasePositions(int /*iCount*/, const BUVector3*) {}
};

/// Keeps the webs. Owned by the graphics manager. It has none yet.
class GRWebMgr {
public:
    /// Returns the web's id, or -1 if there is no room for it: so far, always.
    int AddWeb(int /*iCount*/, const BUVector3*, float /*fWidth*/, ResourceHandle) { return -1; }
    void RemoveWeb(int) {}
    [[nodiscard]] GRWeb* GetWeb(int) { return nullptr; }

    void Update(float) {}
    void RenderWebs(GRCamera*) {}
    void Terminate() {}
};
