#pragma once

#include "API/APIBSpline.h"
#include "BaseUtils/Containers/BUArray.h"
#include "Engine/GameObj/GOGameObj.h"

class BUByteReader;
class GLParamBlock;

struct GOSplineNodeInfo {
    BSplinePoint node;         ///< In the spline's own space.
    GLParamBlock* pParamBlock; ///< Null, or held with a reference.
};

struct GOSplineSample {
    BUVector3 vPosition; ///< In world space.
    float fLenFromStart;
};

/// A path of cubic Bezier segments through two or more nodes, measured by the straight pieces
/// between its samples. Lengths and results are in world space. Every output may be null.
class GOSpline final : public GOGameObj {
public:
    BU_POOLED(GOSpline, 16, 32, 32, kMemoryHeap_Main);
    static constexpr GameObjectTypes_e kType = kGameObjectType_Spline;
    static constexpr u32 kMinNodes = 2;
    static constexpr u32 kMaxNodes = 4096;
    static constexpr u32 kMaxLODLevel = 255;
    static constexpr float kfNoContact = -1.0f;

    GOSpline() : GOGameObj(kType) {}
    ~GOSpline() override;
    [[nodiscard]] GOGameObj* Clone() const override { return new GOSpline(*this); }

    [[nodiscard]] bool Create(const BSplineDefinition& definition);

    // Editing. An index out of range changes nothing, but that AddNode then appends.

    void AddNode(u32 uiIndex, const BSplinePoint& point, bool bWorldSpace);
    bool RemoveNode(u32 uiIndex);
    /// Without `bUpdate` the samples stay as they are until the next change that rebuilds them.
    void SetNodePosition(u32 uiIndex, const BSplinePoint& point, bool bWorldSpace, bool bUpdate);
    void SetNodeParamBlock(u32 uiIndex, const BaseArgs* pData);
    void SetCircular(bool bCircular);
    void SetLOD(u32 uiLevel);

    [[nodiscard]] bool IsCircular() const { return muiSplineFlags & kBSplineFlag_Circular; }

    /// Rebuilds the samples if the object has moved. All that follows relies on it.
    void Refresh();

    /// Beyond its ends a circular spline starts again, and an open one stops.
    void GetPosAbsolute(float fDistance, BUVector3* pPosition, BUVector3* pTangent,
                        BSplineCursor* pCursor) const;

    // These give a place as a fraction of the length. The weights scale each axis of a distance.

    [[nodiscard]] float GetNodePosInSpline(u32 uiIndex) const;
    float GetNearestPoint(const BUVector3& vWeights, const BUVector3& vPoint, BUVector3* pPosition,
                          BUVector3* pTangent, BSplineCursor* pCursor) const;
    /// Goes on from the cursor for as long as the spline comes nearer. Without a cursor that
    /// belongs to the present samples, it searches all of them.
    float GetNextNearestPoint(const BUVector3& vWeights, const BUVector3& vPoint,
                              BUVector3* pPosition, BUVector3* pTangent,
                              BSplineCursor* pCursor) const;
    /// The place nearest to the sphere's centre if that is inside it, or else kfNoContact.
    [[nodiscard]] float GetContactWithSphere(const BUSphere& sphere) const;

    BSplineFlags_e muiSplineFlags = kBSplineFlag_None;
    u32 muiLODLevel = 0; ///< Samples between two nodes.
    BUArray<GOSplineNodeInfo> mpSplineNodes{0, 8};
    BUHeapArray<GOSplineSample> mpSplineSamples;
    float mfSplineLen = 0.0f;
    BUSphere mBSphere{kvZero, 0.0f};
    BUMatrix mWorldMat{true}; ///< That the samples were made with.

private:
    /// A point of the straight piece that begins at a sample.
    struct Place {
        u32 uiSample;
        float fRatio;
        float fSqrDistance = 0.0f; ///< From the point that was searched for.
    };

    GOSpline(const GOSpline& source);

    bool LoadSubChunk(LDChunk& chunk, BUStream& stream) override;
    bool IsComplete() const override { return mpSplineNodes.GetCount() >= kMinNodes; }
    bool Decode(BUByteReader&& in, const GLParamBlockArray& blocks);

    void UpdateSpline();
    [[nodiscard]] BSplinePoint ToLocal(const BSplinePoint& point, bool bWorldSpace) const;
    [[nodiscard]] u32 GetPieceCount() const { return mpSplineSamples.GetCount() - 1; }
    [[nodiscard]] bool IsValid(const BSplineCursor* pCursor) const;
    [[nodiscard]] u32 FindPiece(float fDistance, const BSplineCursor* pCursor) const;
    [[nodiscard]] Place Project(u32 uiSample, const BUVector3& vWeights,
                                const BUVector3& vPoint) const;
    [[nodiscard]] Place FindNearest(const BUVector3& vWeights, const BUVector3& vPoint) const;
    float Report(const Place& place, BUVector3* pPosition, BUVector3* pTangent,
                 BSplineCursor* pCursor) const;
    [[nodiscard]] float ToFraction(float fDistance) const;

    u32 muiValidation = 0;
};
