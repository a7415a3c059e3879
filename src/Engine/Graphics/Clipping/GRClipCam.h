#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Graphics/Clipping/GRClipOccluder.h"
#include "Engine/Graphics/Clipping/GRPrecalcClipCam.h"

class GRCamera;
class GRClippableEnv;

using ClipCamHandle = u32;
inline constexpr ClipCamHandle kClipCamInvalid = 0xFFFFFFFF;

struct GRObjClipResult {
    GRClippable* pObj;
    float fDistance; ///< From the camera to the volume's surface, times the camera's factor.
};

/// What a camera saw in the last pass, by kind. The lists lie in the two buffers.
struct GRClipCamResult {
    std::span<GRObjClipResult> mVisibleObjs[GRClipObjType_Count];
    std::span<GRClippableEnv*> mVisibleEnv[GRClipEnvType_Count];

    BUHeapArray<GRObjClipResult> mObjBuffer;
    BUHeapArray<GRClippableEnv*> mEnvBuffer;
};

/// The visibility system's copy of a render camera, with the occluders that it has found useful.
/// Owned by the clipping manager; the camera manager fills it in before each pass.
class GRClipCam {
public:
    /// The order of the frustum's planes.
    enum Planes_e : u32 {
        kPlane_Far,
        kPlane_Near,
        kPlane_Left,
        kPlane_Right,
        kPlane_Bottom,
        kPlane_Top
    };

    /// The least number of things that an occluder must hide to be kept for the next frame.
    static void SetOccMinThreshold(u32 uiCount) { suiMinOccThreshold = uiCount; }
    [[nodiscard]] static u32 GetOccMinThreshold() { return suiMinOccThreshold; }

    void BeginClip(GRPrecalcClipCam& record);

    /// Keeps up to 24 occluders that did well in the last frame, and tries up to 8 large ones.
    void SelectOccluders(const GRClipOccluderList& list);

    /// Remembers how much each occluder hid.
    void EndClip();

    BUMatrix mViewProj = BUMatrix::Identity();
    u32 muiPlaneCount = 0;
    BUPlane mPlanes[GRPrecalcClipCam::kMaxPlanes] = {}; ///< Their normals point outwards.
    BUVector3 mViewPos{};
    BUVector3 mRefPos{}; ///< Distances are measured from here.
    BUVector3 mRefAt{};
    float mfFoVDistanceMultiplier = 0.0f;
    u32 muiRenderCamMask = 0;
    GRClipCamFlags_e muiFlags{};
    u32 muiIdx = 0; ///< Its place among the cameras of the last pass.
    ClipCamHandle muiHandle = kClipCamInvalid;
    GRPrecalcClipCam* mpPrecalcData = nullptr; ///< Null outside its pass.
    GRClipCamResult mClipResults;
    GRCamera* mpCam = nullptr;
    float mf3dObjRenderThreshold = 0.0f;
    float mfEnvInstanceRenderThreshold = 0.0f;

private:
    struct GRClipCamOccEntry {
        u32 uiOccludedCount;
        GRClipOccluderHandle hOccluderHandle;
    };

    [[nodiscard]] std::span<const BUPlane> GetPlanes() const { return {mPlanes, muiPlaneCount}; }

    void SelectOccludersEfficiency(const GRClipOccluderList& list);
    void SelectOccludersCoverage(const GRClipOccluderList& list);
    [[nodiscard]] bool WasSelected(const GRClipOccluder& occluder) const;
    [[nodiscard]] bool IsInFrustum(std::span<const BUVector3> vertices) const;
    [[nodiscard]] float ComputeScreenCoverage(const GRClipOccluder& occluder) const;
    [[nodiscard]] bool IsEdgeOffScreen(const BUVector3& vFrom, const BUVector3& vTo,
                                       const BUVector3& vOutwards) const;
    void PrecalcOccluder(const GRClipOccluder& occluder);

    static inline u32 suiMinOccThreshold = 16;

    BUInlineArray<GRClipCamOccEntry, GRPrecalcClipCam::kMaxOccluders> mSelectedOccluders;
    u32 muiCycleOccIdx = 0; ///< Where the next search for new occluders begins.
};
