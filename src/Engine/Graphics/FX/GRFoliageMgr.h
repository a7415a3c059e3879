#pragma once

#include "BaseUtils/Math/BUVector2.h"
#include "Platform/Types.h"

class GRCamera;
class GRFoliageInfo;
class GRTexture;

/// Keeps the foliage libraries of the active packages and moves their sway on. Owned by the
/// graphics manager; main thread only.
class GRFoliageMgrBC {
public:
    static constexpr u32 kMaxFoliageLists = 512;
    static constexpr u32 kNoSlot = 0xFFFFFFFF;

    /// Enters the library's foliage into the clip tree and returns its slot. With every slot taken
    /// it refuses, and returns kNoSlot.
    u32 Register(GRFoliageInfo* pFoliage);
    void Unregister(GRFoliageInfo* pFoliage);
    [[nodiscard]] u32 FindFreeList() const;

    void Update(float fDeltaT);

    u32 muiNbFoliageList = 0;
    u32 muiNbMaxFoliageList = kMaxFoliageLists;
    GRFoliageInfo* mpRegisteredFoliage[kMaxFoliageLists] = {};
};

/// The console part: it draws what each camera sees, bent by the global wind.
class GRFoliageMgrImp : public GRFoliageMgrBC {
public:
    void Render(GRCamera* pCam);

    /// Along the global wind, in the xz plane: x, then z.
    void CalcWindDirection();

    BUVector2 mWindDir{0.0f, 0.0f};
    static inline const GRTexture* smpLastTexApplied = nullptr;
};

class GRFoliageMgr final : public GRFoliageMgrImp {};
