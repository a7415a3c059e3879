#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Containers/BUInlineArray.h"
#include "Engine/Graphics/Clipping/GRClipEntry.h"

#include <bit>

struct GRClipOccluder;

/// The space that an occluder hides from a camera: the inner side of all these planes.
struct GRPrecalcOccluder {
    static constexpr u32 kMaxPlanes = 6;

    template <class Volume>
    [[nodiscard]] bool IsOccluding(const Volume& volume) const
    {
        for (const BUPlane& plane : planes) {
            if (!(plane.GetDist(volume.mOrigin) + GRGetExtentAlong(volume, plane.mNormal) <= 0.0f))
                return false;
        }
        return true;
    }

    BUInlineArray<BUPlane, kMaxPlanes> planes;
    const GRClipOccluder* pSrcOccluder = nullptr;
};

enum GRClipCamFlags_e : u32 {
    kClipCamFlag_Main = 0x1, ///< A render camera's, and not a query's.
    kClipCamFlag_Parallel = 0x4,
};
API_FLAG_OPERATORS(GRClipCamFlags_e)

/// A camera, or the volume of a query, as one walk of the clip tree needs it.
///
/// A frustum mask has a bit for each plane still worth testing, an occluder mask for each occluder.
struct GRPrecalcClipCam {
    static constexpr u32 kMaxPlanes = 12;
    static constexpr u32 kMaxOccluders = 32;
    static constexpr u32 kNoOccluder = 0xFFFFFFFF;

    template <class Volume>
    [[nodiscard]] bool IsCulled(const Volume& volume, u32 uiFrustumMask) const
    {
        for (; uiFrustumMask != 0; uiFrustumMask &= uiFrustumMask - 1) {
            if (planes[std::countr_zero(uiFrustumMask)].IsCompletelyOutside(volume))
                return true;
        }
        return false;
    }

    /// The first occluder that hides the volume.
    template <class Volume>
    [[nodiscard]] u32 FindOccluder(const Volume& volume, u32 uiOccluderMask) const
    {
        for (; uiOccluderMask != 0; uiOccluderMask &= uiOccluderMask - 1) {
            const u32 uiIndex = std::countr_zero(uiOccluderMask);
            if (occluders[uiIndex].IsOccluding(volume))
                return uiIndex;
        }
        return kNoOccluder;
    }

    std::span<const BUPlane> planes; ///< Their normals point outwards.
    u32 uiFlags = 0;
    BUVector3 refPos{}; ///< Distances are measured from here.
    float fFoVDistanceMultiplier = 1.0f;
    u32 uiRenderMask = 0xFFFFFFFF;
    float fEnvInstanceRenderThreshold = 0.0f;
    BUInlineArray<GRPrecalcOccluder, kMaxOccluders> occluders;
    u32 iOccluderStats[kMaxOccluders] = {}; ///< How many entries each has hidden.
};
