#pragma once

#include "Platform/Types.h"

enum GRDelayedDeletionObjType_e : u32 {
    kGRDelayedDeletionObjType_NotArray = 0,
    kGRDelayedDeletionObjType_GRProjectedDecal = 1,
    kGRDelayedDeletionObjType_GRProbeSet = 4,
};

/// Base of what the GPU may still read when its owner lets go.
class GRDelayedDeletion {
public:
    virtual ~GRDelayedDeletion() = default;

    /// Marks this object as the first of an array, which is deleted as a whole.
    void SetArrayType(GRDelayedDeletionObjType_e eType)
    {
        muiDelayedDeleteFlags |= eType << kTypeShift;
    }

    /// Hands the object to the graphics manager, which deletes it on the main thread once the GPU
    /// has finished the frames that could use it. Any thread.
    void RequestDelayedDeletion();

private:
    friend class GRGraphicsMgrBase;

    static constexpr u32 kTypeShift = 24;

    static void DeleteArray(GRDelayedDeletion* pFirst);
    void DeleteNow();

    u32 muiFrameWhenDeleted = 0;
    u32 muiDelayedDeleteFlags = 0;
    GRDelayedDeletion* mpNext = nullptr;
};
