#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "Engine/Physic/Wind/PSWind.h"

/// Keeps the global wind, which sways the foliage, and the specific ones, which soft bodies follow.
/// Owned by the physics manager; main thread only.
class PSWindMgr {
public:
    void UpdateWinds(float fDeltaT)
    {
        mGlobalWind.Update(fDeltaT);
        for (PSWind& wind : mSpecificWind)
            wind.Update(fDeltaT);
    }

    /// Returns an id that is never used again.
    u32 CreateWind(const PSWindParams& params)
    {
        mSpecificWind.Append(PSWind(muiNextID)).SetParams(params);
        return muiNextID++;
    }
    void RemoveWind(u32 uiID) { mSpecificWind.Remove(PSWind(uiID)); }

    /// Null unless it is a specific wind. Holds until a wind is created or removed.
    [[nodiscard]] PSWind* GetWind(u32 uiID)
    {
        const u32 uiIndex = mSpecificWind.LinearFind(PSWind(uiID));
        return uiIndex < mSpecificWind.GetCount() ? &mSpecificWind[uiIndex] : nullptr;
    }
    [[nodiscard]] PSWind& GetGlobalWind() { return mGlobalWind; }

private:
    PSWind mGlobalWind;
    BUArray<PSWind> mSpecificWind{2, 1};
    u32 muiNextID = 0;
};
