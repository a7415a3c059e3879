#pragma once

/// Keeps the winds. Owned by the physics manager. It has none yet.
class PSWindMgr {
public:
    void Update(float /*fDeltaT*/) {}
};
