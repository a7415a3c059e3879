#pragma once

#include "Platform/Types.h"

enum GRDelayedDeletionObjType_e : u32 {
    kGRDelayedDeletionObjType_NotArray = 0,
    kGRDelayedDeletionObjType_GRProjectedDecal = 1,
    kGRDelayedDeletionObjType_GRProbeSet = 4,
};

/// Base of what the GPU may still read when its owner lets go. Nothing is drawn yet, so the
/// deletion is not delayed yet either.
class GRDelayedDeletion {
public:
    virtual ~GRDelayedDeletion() = default;

    /// Marks this object as the first of an array, which is deleted as a whole.
    void SetArrayType(GRDelayedDeletionObjType_e eType)
    {
        muiDelayedDeleteFlags |= eType << kTypeShift;
    }

    void RequestDelayedDeletion();

private:
    static constexpr u32 kTypeShift = 24;

    u32 muiDelayedDeleteFlags = 0;
};
