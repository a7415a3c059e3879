#pragma once

#include "BaseUtils/Math/BUShapes.h"

struct GRClipOccluder;

/// A convex polygon that hides what is behind it, in world space.
struct CMOcclusionPrim {
    static constexpr u32 kStoredSize = 68;
    static constexpr u32 kMinVerts = 3;
    static constexpr u32 kMaxVerts = 4;

    BUVector3 mpVerts[kMaxVerts];
    BUPlane mPlane;
    u16 muiNbVert;
    u16 muiFlags;
};

/// An occluder of an environment, which owns it.
struct GROcclusionPrim {
    CMOcclusionPrim OccPrim;
    GRClipOccluder* pClipOccluder = nullptr; ///< Null while it is not registered.
};
