#pragma once

#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUInlineArray.h"
#include "Engine/Graphics/Clipping/GROcclusionPrim.h"

using GRClipOccluderHandle = u32;

/// An occluder's polygon after a plane has cut a corner off.
using GRClippedPolygon = BUInlineArray<BUVector3, CMOcclusionPrim::kMaxVerts + 1>;

/// A registered occluder. It moves in memory as others come and go; its source and handle follow.
struct GRClipOccluder {
    static constexpr u16 kPrimFlag_MainCams = 0x1;

    /// The part of the polygon that is on the plane's inner side.
    [[nodiscard]] GRClippedPolygon ClipVertices(const BUPlane& plane) const;

    [[nodiscard]] bool ShouldOccludeForCam(u32 uiRenderCamMask) const
    {
        return (muiRenderCamMask & uiRenderCamMask) &&
               (mOcclusionPrim.muiFlags & kPrimFlag_MainCams);
    }

    [[nodiscard]] std::span<const BUVector3> GetVertices() const
    {
        return {mOcclusionPrim.mpVerts, mOcclusionPrim.muiNbVert};
    }

    CMOcclusionPrim mOcclusionPrim;
    GROcclusionPrim* mpOccluder;
    u32 muiRenderCamMask;
    GRClipOccluderHandle mHandle; ///< 0 if the table was full: no camera can keep this one then.
    BUBox mBBox;
};

/// All registered occluders, without holes. Owned by the clipping manager, and used under its lock.
class GRClipOccluderList {
public:
    /// Null unless the polygon has three or four vertices.
    GRClipOccluder* AddOccluder(GROcclusionPrim* pPrim, u32 uiRenderCamMask);
    void RemoveOccluder(GROcclusionPrim* pPrim);

    [[nodiscard]] std::span<const GRClipOccluder> GetOccluders() const { return mArray.Span(); }

    /// Null once the occluder is gone.
    [[nodiscard]] const GRClipOccluder* Find(GRClipOccluderHandle hOccluder) const
    {
        return mOccluderHandles.GetObj(hOccluder);
    }

private:
    static constexpr u32 kArrayStep = 32;

    void OnMoved(GRClipOccluder& occluder);

    BUArray<GRClipOccluder> mArray{kArrayStep, kArrayStep};
    BUHandle<GRClipOccluder, 2048> mOccluderHandles;
};
