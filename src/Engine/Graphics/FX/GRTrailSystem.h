#pragma once

#include "API/APIGameObjTypes.h"
#include "API/APIGraphicsTypes.h"
#include "API/APIResourceTypes.h"
#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Math/BUMatrix.h"
#include "BaseUtils/Math/BUShapes.h"

struct RZMotionTrailData;

/// The bits of RZMotionTrailData::muiFlags that the trails look at.
enum GRMotionTrailRezFlags_e : u32 {
    kMTRezFlag_UVByTime = 0x1,
    kMTRezFlag_Additive = 0x2,
    kMTRezFlag_UVByLength = 0x4,
    kMTRezFlag_HeatOnly = 0x8,
    kMTRezFlag_Heat = 0x10,
    kMTRezFlag_TwoColors = 0x20,
    kMTRezFlag_ByDistance = 0x40,
};

/// Which points of which object leave a trail, and the resource that gives it its look.
struct GRMotionTrailLoadInfo {
    static constexpr u32 kMaxBones = 4;

    GRMotionTrailLoadFlags_e uiFlags = kMTLoadFlag_None;
    u32 uiCRC = 0xFFFFFFFF;
    ResourceHandle uiRefMotionTrailRezID = kResourceHandleInvalid;
    float fWidth = 0.0f; ///< Of a trail with one point.
    u32 uiBoneCount = 0; ///< 1 to kMaxBones for a trail that samples.
    BoneID uiBonesId[kMaxBones] = {};
    BUVector3 BoneOffset[kMaxBones] = {kvZero, kvZero, kvZero, kvZero}; ///< In the bone's space.
};

/// The bits of GRMotionTrailFrame::muiFlags.
enum GRMotionTrailFrameFlags_e : u32 {
    kMTFrameFlag_Alive = 0x1,
    kMTFrameFlag_Paused = 0x2, ///< The ribbon breaks here.
    kMTFrameFlag_SuperSample = 0x4,
    kMTFrameFlag_Interpolated = 0x8,
};

/// One sample of a trail's points. Lives and times in seconds.
struct GRMotionTrailFrame {
    float mfTime = 0.0f; ///< Life left.
    float mfVCoordinate = 0.0f;
    u32 muiFlags = 0;
    float mfDistance = 0.0f;                  ///< Along the trail, from its head.
    GRMotionTrailFrame* mpNext = nullptr;     ///< Newer; null at the newest.
    GRMotionTrailFrame* mpPrevious = nullptr; ///< Older; null at the oldest.

    [[nodiscard]] float GetLifeTime() const { return mfTime; }
    [[nodiscard]] bool IsAlive() const { return muiFlags & kMTFrameFlag_Alive; }

    /// Ages it; false once it has died.
    bool Update(float fDeltaT);
    void Kill()
    {
        mfTime = 0.0f;
        muiFlags = 0;
    }
};

/// The ring of a trail's frames. Its capacity can be set before the frames are allocated.
struct MTFrameBuffer {
    BUHeapArray<GRMotionTrailFrame> mpFrames;
    u32 muiStartIndex = 0; ///< The newest frame.
    u32 muiNbMaxFrames = 0;
    u32 muiNbFramesAlive = 0;

    void AllocFrames(u32 uiCount);
    void FreeFrames();
    [[nodiscard]] bool HasFrames() const { return !mpFrames.IsEmpty(); }

    /// Links the slot after the newest as the new newest, reusing the oldest in a full ring.
    GRMotionTrailFrame* AddFrame(u32& uiVertexCount, u32 uiPerFrame);
    void ReviveFrame(GRMotionTrailFrame& frame);

    [[nodiscard]] GRMotionTrailFrame* GetNewest()
    {
        return HasFrames() ? &mpFrames[muiStartIndex] : nullptr;
    }
    [[nodiscard]] const GRMotionTrailFrame* GetNewest() const
    {
        return HasFrames() ? &mpFrames[muiStartIndex] : nullptr;
    }
    [[nodiscard]] u32 IndexOf(const GRMotionTrailFrame* pFrame) const
    {
        return static_cast<u32>(pFrame - mpFrames.data());
    }
};

/// What one sampling update hands the trail system.
struct GRMotionTrailUpdateParams {
    BUBox bBox = {};      ///< In: the trail's clip box. Out: the new one.
    float fDeltaT = 0.0f; ///< Seconds.
    bool bPausedByDistance = false;
    BUMatrix mCurrentGOMatrix{true};
    u32 muiSamplingSourceBoneCount = 0;
    BUMatrix mSamplingSourceBones[GRMotionTrailLoadInfo::kMaxBones]; ///< In the object's space.
    BUBox mParentBBox = {};
    float mfParentMTLength = 0.0f;
};

/// The sampling engine of one trail: adds frames by time or by distance, fills in frames between
/// them along a curve, ages them, trims the trail to its longest and works out its box and length.
/// Owned by its trail; main thread, under the trail manager's lock.
class GRTrailSystem {
public:
    static constexpr u32 kMaxSuperSamples = 20;

    [[nodiscard]] u32 GetPointCount() const { return mLoadingInfo.uiBoneCount; }
    [[nodiscard]] u32 GetVerticesPerFrame() const { return BUMax(2u, GetPointCount()); }

    [[nodiscard]] BUVector3* GetPos(const GRMotionTrailFrame* pFrame)
    {
        return mpPos.data() + mMTFrameBuffer.IndexOf(pFrame) * GetPointCount();
    }
    [[nodiscard]] const BUVector3* GetPos(const GRMotionTrailFrame* pFrame) const
    {
        return mpPos.data() + mMTFrameBuffer.IndexOf(pFrame) * GetPointCount();
    }
    [[nodiscard]] bool HasPositions() const { return !mpPos.IsEmpty(); }

    void ReadFramePosition(const GRMotionTrailUpdateParams& params, BUVector3& out, u32 b) const;
    void ReadLastFramePosition(const BUMatrix* pBones, BUVector3& out, u32 b) const;

    /// Adds a sampled frame, and the interpolated ones before it.
    void AddFrame(const RZMotionTrailData& data, bool bPausedByDistance, const BUMatrix* pBones,
                  float fDuration, bool bSuperSample, float fDeltaT);

    /// One sampling update.
    void Update(GRMotionTrailUpdateParams& params, const RZMotionTrailData& data);

    /// Ages the frames and counts the vertices to draw.
    void UpdateFrames(const RZMotionTrailData& data, float fDeltaT);

    /// The frames that wrap round their V coordinate start again from the top.
    void WrapUV(const RZMotionTrailData& data);

    void UpdateClippingBBoxAndMotionTrailLength(BUBox& box, const BUVector3& vPos,
                                                float fParentLength, const BUBox* pParentBox);

    void ResetSuperSamples()
    {
        mfSSTotalDeltaT = 0.0f;
        muiSSFrameCount = 0;
        std::fill(std::begin(mpSSFrames), std::end(mpSSFrames), nullptr);
    }

    MTFrameBuffer mMTFrameBuffer;
    bool mbPaused = false;
    u32 muiLastUpdatedFrame = 0;
    BUMatrix mLastFrameMat{true};
    u32 muiLastFrameFlags = 0;
    float mfCumDeltaT = 0.0f;
    float mfSSTotalDeltaT = 0.0f;
    u32 muiSSFrameCount = 0;
    GRMotionTrailFrame* mpSSFrames[kMaxSuperSamples] = {};
    GRMotionTrailLoadInfo mLoadingInfo;
    BUMatrix mTransformMat{true}; ///< For a copy: from its parent's world to its own.
    BUHeapArray<BUVector3> mpPos;
    u32 muiVertexCount = 0;
    float mfAccumulatedUVTime = 0.0f;
    float mfMotionTrailLength = 0.0f;
    float mfAccumulatedPausedData = 0.0f;
    bool mbFrameAdded = false;

private:
    /// The four newest real frames of a walk, oldest first.
    using Window = GRMotionTrailFrame* [4];

    void DistributeLatestSuperSamples(const RZMotionTrailData& data,
                                      const GRMotionTrailUpdateParams& params);
    void AdjustInterpolation(const RZMotionTrailData& data, Window& w);
    void ProcessInterpolationSamples(const RZMotionTrailData& data, GRMotionTrailFrame* pFrom,
                                     const BUVector3* pP0, const BUVector3* pP1,
                                     const BUVector3* pP2, const BUVector3* pP3);
    void InterpolateLifeTime(const RZMotionTrailData& data, GRMotionTrailFrame* pA,
                             const GRMotionTrailFrame* pB);
    void LimitLength(const RZMotionTrailData& data, BUBox& box, const BUVector3& vPos);
    void AddRegularFrame(const RZMotionTrailData& data, const GRMotionTrailUpdateParams& params);
    [[nodiscard]] float MeanDistanceMoved(const GRMotionTrailUpdateParams& params);
};
