#pragma once

#include "Platform/Types.h"

class PSCollidable;

/// One end of a box on one axis of the broad phase.
struct PSEndPoint {
    static constexpr u32 kMaxPosition = 0x7FFFFFFF;

    [[nodiscard]] bool IsMax() const { return muiPosition & 1; }
    [[nodiscard]] bool IsSentinel() const { return muiHandleId == 0; }

    /// Even for a minimum and odd for a maximum, so that boxes which only touch overlap.
    u32 muiPosition;
    u32 muiHandleId;
};

struct PSSortNewHandleCompareFunc {
    bool operator()(const PSEndPoint& a, const PSEndPoint& b) const
    {
        return a.muiPosition < b.muiPosition;
    }
};

/// A collidable's place in the broad phase, which owns it.
struct PSBroadPhaseHandle {
    [[nodiscard]] bool OverlapsOnAxis(const PSBroadPhaseHandle& other, u32 uiAxis) const
    {
        return mMaxEndPoint[uiAxis] >= other.mMinEndPoint[uiAxis] &&
               other.mMaxEndPoint[uiAxis] >= mMinEndPoint[uiAxis];
    }

    PSCollidable* mpOwner;
    u32 muiUniqueId; ///< Its index among the handles.

    /// Indices into the sorted axes. In a free handle, the first names the next free one.
    u32 mMinEndPoint[3];
    u32 mMaxEndPoint[3];
};
