#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"
#include "BaseUtils/Containers/BUPool.h"
#include "BaseUtils/Math/BUVector2.h"
#include "Engine/Resources/RZResource.h"

class GLParamBlock;

/// A point that the curve's author placed.
struct RZCurveNode {
    u32 uiSampleIndex;
    GLParamBlock* pParamBlock; ///< May be null.
};

/// A function y = f(x), as straight lines between samples. An x outside the samples' range counts
/// as the nearest end. A curve without samples answers 0 and leaves a tangent as it is.
class RZCurve final : public RZResource {
public:
    static constexpr CMResourceTypes_e kType = kCMResourceType_Curve;
    BU_POOLED(RZCurve, 16, 32, 8, kMemoryHeap_Main);

    RZCurve(u32 uiCRC, bool bRegister) : RZResource(kType, uiCRC, bRegister) {}

    bool Load(LDChunk& chunk, BUStream& stream) override;
    void Unload() override;

    [[nodiscard]] float GetYFromXAbs(float fXAbsolute) const;

    /// A "percent" is a fraction: 0 at the first sample and 1 at the last.
    [[nodiscard]] float GetYFromXPercent(float fXPercent) const;

    /// 0 for a curve that ends at the height where it begins.
    [[nodiscard]] float GetYPercentFromXPercent(float fXPercent) const;

    /// Tangents have unit length, or none where the curve does not move.
    void GetTangentFromXAbs(float fXAbsolute, BUVector2& vTangent) const;
    void GetSampleNodeTangent(u32 uiSample, BUVector2& vTangent) const;

    /// The sample at or before x, and how far x lies towards the next.
    void FindSampleNodeFromXAbs(float fXAbsolute, u32& uiPrevSampleNode, float& fPercent) const;

    BUHeapArray<RZCurveNode> mpNodes;
    BUHeapArray<BUVector2> mpSampleNodes; ///< In order of x.

private:
    [[nodiscard]] bool LoadSamples(LDChunk& chunk, BUStream& stream);
    [[nodiscard]] bool LoadNode(LDChunk& chunk, BUStream& stream, RZCurveNode& node) const;
};
