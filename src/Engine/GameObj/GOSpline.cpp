/*
 * Turns Bezier nodes into a chain of world-space samples with running lengths, and answers
 * position, nearest-point and contact queries from that chain. Loading, creating and cloning end
 * in UpdateSpline, as do edits of the shape unless the caller defers it; it rebuilds the chain and
 * gives it a new stamp. Those queries settle on a piece and a ratio along it, which Report turns
 * into outputs. A cursor keeps the piece and the stamp, so a later query can start there until the
 * next rebuild. Queries don't check whether the object has moved, so Refresh has to come first.
 */
#include "Engine/GameObj/GOSpline.h"

#include "BaseUtils/Math/BUBezier.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

#include <algorithm>
#include <cmath>

namespace {

// Three vectors of three floats and a block index: 3 * 12 + 4 bytes. It must match what the loop
// in Decode reads.
constexpr u32 kStoredNodeSize = 40;

/// Tells the samples of one rebuild from those of any other, of any spline.
u32 suiLastValidation = 0;

bool IsFinite(const BSplinePoint& point)
{
    return IsFinite(point.vPosition) && IsFinite(point.vPosIn) && IsFinite(point.vPosOut);
}

// Gives the caller a reference of its own, to be paired with one Release. Null passes through.
GLParamBlock* Share(GLParamBlock* pBlock)
{
    if (pBlock)
        pBlock->AddRef();
    return pBlock;
}

void Release(const GLParamBlock* pBlock)
{
    if (pBlock)
        pBlock->Release();
}

} // namespace

GOSpline::GOSpline(const GOSpline& source)
    : GOGameObj(source), muiSplineFlags(source.muiSplineFlags), muiLODLevel(source.muiLODLevel)
{
    // The copy shares the parameter blocks but takes a reference for each node, as both
    // destructors release theirs. Its samples are built afresh under a new stamp, so cursors of
    // the source don't fit it.
    for (const GOSplineNodeInfo& info : source.mpSplineNodes)
        mpSplineNodes.Append({info.node, Share(info.pParamBlock)});
    UpdateSpline();
}

GOSpline::~GOSpline()
{
    for (const GOSplineNodeInfo& info : mpSplineNodes)
        Release(info.pParamBlock);
}

bool GOSpline::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    if (chunk.mChunk.uiType != kCMChunkType_GO_Spline)
        return GOGameObj::LoadSubChunk(chunk, stream);

    LDChunk sub;
    GLParamBlockArray* pBlocks = nullptr;
    // The order matters: the nodes refer to the blocks by index, so the blocks are loaded first,
    // and `*pBlocks` is only reached once that has succeeded.
    const bool bLoaded = chunk.RequireSub(sub, stream) &&
                         gpParamBlockMgrPtr->Load(sub, stream, false, pBlocks) &&
                         Decode(chunk.ReadSubPayload(stream), *pBlocks);
    // Also runs after a failure. The nodes keep their blocks through the references that Decode
    // took.
    if (pBlocks)
        pBlocks->Release();
    return bLoaded || BUFail("a spline's record is malformed");
}

bool GOSpline::Decode(BUByteReader&& in, const GLParamBlockArray& blocks)
{
    muiSplineFlags = BSplineFlags_e(in.U32());
    muiLODLevel = in.U32();
    const u32 uiCount = in.U32();
    // Nodes that are already there mean a second record, which is refused.
    in.Require(mpSplineNodes.IsEmpty() && muiLODLevel <= kMaxLODLevel);
    if (!in.Require(uiCount >= kMinNodes && uiCount <= kMaxNodes) ||
        !in.Expect(uiCount, kStoredNodeSize))
        return false;

    // A bad node doesn't end the loop; the failure shows in Ok() below, and the samples are then
    // not built. Braces evaluate their reads from left to right, which keeps the stored order.
    for (u32 i = 0; i < uiCount; ++i) {
        const BSplinePoint point{ReadVector3(in), ReadVector3(in), ReadVector3(in)};
        const u32 uiBlock = in.U32();
        in.Require(IsFinite(point) &&
                   (uiBlock < blocks.GetCount() || uiBlock == GLParamBlockArray::kNotFound));
        mpSplineNodes.Append({point, Share(blocks.GetParamBlock(uiBlock))});
    }
    if (in.Ok())
        UpdateSpline();
    return in.Ok();
}

bool GOSpline::Create(const BSplineDefinition& definition)
{
    if (!definition.pPoints || definition.uiPointsCount < kMinNodes ||
        definition.uiPointsCount > kMaxNodes)
        return false;
    for (const BSplinePoint& point : std::span(definition.pPoints, definition.uiPointsCount))
        mpSplineNodes.Append({point, nullptr});
    muiSplineFlags = definition.uiDefFlags;
    // A level that is too high is lowered here, whereas a loaded record with one is rejected.
    muiLODLevel = BUMin(definition.uiLOD, kMaxLODLevel);
    mFrame.mLocalMat = BUMatrix(ToBUMatrix(definition.matOrientation), definition.vPosition);
    // The samples are in world space, so the frame has to be up to date before they are made.
    UpdateFrame();
    UpdateSpline();
    return true;
}

BSplinePoint GOSpline::ToLocal(const BSplinePoint& point, bool bWorldSpace) const
{
    if (!bWorldSpace)
        return point;
    const BUMatrix toLocal = GetWorldMat().InvertedAffine();
    return {toLocal.TransformPoint(point.vPosition), toLocal.TransformPoint(point.vPosIn),
            toLocal.TransformPoint(point.vPosOut)};
}

void GOSpline::AddNode(u32 uiIndex, const BSplinePoint& point, bool bWorldSpace)
{
    const u32 uiCount = mpSplineNodes.GetCount();
    if (uiCount == kMaxNodes)
        return;
    // The logic's index is its own to choose: past the end it appends.
    mpSplineNodes.Insert(BUMin(uiIndex, uiCount), {ToLocal(point, bWorldSpace), nullptr});
    UpdateSpline();
}

bool GOSpline::RemoveNode(u32 uiIndex)
{
    if (uiIndex >= mpSplineNodes.GetCount() || mpSplineNodes.GetCount() == kMinNodes)
        return false;
    // The array holds plain pointers, so the node's reference is given up before its entry goes.
    Release(mpSplineNodes[uiIndex].pParamBlock);
    mpSplineNodes.RemoveIndexOrdered(uiIndex);
    UpdateSpline();
    return true;
}

void GOSpline::SetNodePosition(u32 uiIndex, const BSplinePoint& point, bool bWorldSpace,
                               bool bUpdate)
{
    if (uiIndex >= mpSplineNodes.GetCount())
        return;
    // With several nodes to move, only the last call needs `bUpdate`. Until then queries and
    // cursors go on with the old shape, and Refresh doesn't notice, as it compares matrices only.
    mpSplineNodes[uiIndex].node = ToLocal(point, bWorldSpace);
    if (bUpdate)
        UpdateSpline();
}

void GOSpline::SetNodeParamBlock(u32 uiIndex, const BaseArgs* pData)
{
    // The new block is made before the old one is released, so `pData` may still point into the
    // old one. The samples don't depend on blocks, so cursors stay valid.
    if (uiIndex < mpSplineNodes.GetCount())
        Release(std::exchange(mpSplineNodes[uiIndex].pParamBlock,
                              pData ? gpParamBlockMgrPtr->Copy(*pData) : nullptr));
}

void GOSpline::SetCircular(bool bCircular)
{
    if (bCircular == IsCircular())
        return;
    muiSplineFlags ^= kBSplineFlag_Circular;
    UpdateSpline();
}

void GOSpline::SetLOD(u32 uiLevel)
{
    uiLevel = BUMin(uiLevel, kMaxLODLevel);
    // Setting the same level again skips the rebuild and so keeps cursors valid.
    if (std::exchange(muiLODLevel, uiLevel) != uiLevel)
        UpdateSpline();
}

void GOSpline::Refresh()
{
    if (mWorldMat != GetWorldMat())
        UpdateSpline();
}

void GOSpline::UpdateSpline()
{
    const u32 uiNodeCount = mpSplineNodes.GetCount();
    const u32 uiPerSegment = muiLODLevel + 1;
    // One sample per step plus a closing one. Three nodes at level 3 give 2 * 4 + 1 = 9 samples
    // when open and 3 * 4 + 1 = 13 when circular. At least one node is needed, or the subtraction
    // wraps.
    const u32 uiSampleCount = (IsCircular() ? uiNodeCount : uiNodeCount - 1) * uiPerSegment + 1;
    if (mpSplineSamples.GetCount() != uiSampleCount)
        mpSplineSamples.Allocate(uiSampleCount);

    mWorldMat = GetWorldMat();
    mfSplineLen = 0.0f;
    BUAABB bounds = BUAABB::Empty();
    for (u32 i = 0; i < uiSampleCount; ++i) {
        // The last sample has a ratio of 0, so it lies on its `from` node: sample 12 of the
        // circular example gives 12 / 4 % 3, node 0, which closes the loop.
        const BSplinePoint& from = mpSplineNodes[i / uiPerSegment % uiNodeCount].node;
        const BSplinePoint& to = mpSplineNodes[(i / uiPerSegment + 1) % uiNodeCount].node;
        BUVector3 vLocal;
        BUBezierInterpolate(vLocal, from.vPosition, from.vPosOut, to.vPosIn, to.vPosition,
                            static_cast<float>(i % uiPerSegment) / uiPerSegment);

        const BUVector3 vPosition = mWorldMat.TransformPoint(vLocal);
        if (i > 0)
            mfSplineLen += Distance(mpSplineSamples[i - 1].vPosition, vPosition);
        mpSplineSamples[i] = {vPosition, mfSplineLen};
        bounds.InsertPoint(vPosition);
    }

    // Centred on the box but only as wide as the farthest sample. As a sphere is convex, it holds
    // the straight pieces too.
    mBSphere = {bounds.GetCenter(), 0.0f};
    for (const GOSplineSample& sample : mpSplineSamples)
        mBSphere.mfRadius = BUMax(mBSphere.mfRadius, Distance(sample.vPosition, mBSphere.mOrigin));
    muiValidation = ++suiLastValidation;
}

bool GOSpline::IsValid(const BSplineCursor* pCursor) const
{
    // The stamp proves that the cursor was filled from these very samples, so its piece index
    // still means the same place.
    return pCursor && pCursor->uiValidation == muiValidation &&
           pCursor->uiPreviousSample < GetPieceCount();
}

float GOSpline::ToFraction(float fDistance) const
{
    return mfSplineLen > 0.0f ? fDistance / mfSplineLen : 0.0f;
}

float GOSpline::Report(const Place& place, BUVector3* pPosition, BUVector3* pTangent,
                       BSplineCursor* pCursor) const
{
    const GOSplineSample& from = mpSplineSamples[place.uiSample];
    const GOSplineSample& to = mpSplineSamples[place.uiSample + 1];
    const float fDistance = Lerp(from.fLenFromStart, to.fLenFromStart, place.fRatio);
    if (pPosition)
        *pPosition = Lerp(from.vPosition, to.vPosition, place.fRatio);
    // The direction of the straight piece, not of the curve, so it changes in steps at the
    // samples. A piece without length gives the z axis.
    if (pTangent)
        *pTangent = NormalizedOr(to.vPosition - from.vPosition, kvAxisZ);
    if (pCursor)
        *pCursor = {fDistance, place.uiSample, muiValidation};
    return ToFraction(fDistance);
}

u32 GOSpline::FindPiece(float fDistance, const BSplineCursor* pCursor) const
{
    if (IsValid(pCursor)) {
        const GOSplineSample* pFrom = &mpSplineSamples[pCursor->uiPreviousSample];
        if (fDistance >= pFrom[0].fLenFromStart && fDistance < pFrom[1].fLenFromStart)
            return pCursor->uiPreviousSample;
    }
    // Leaves out the first and last samples, so the result is always a piece. With lengths 0, 2,
    // 5, 9 it searches 2 and 5: distance 2 gives piece 1, a negative one piece 0, and 9 or more
    // piece 2.
    const std::span inner = mpSplineSamples.Span().subspan(1, GetPieceCount() - 1);
    return static_cast<u32>(
        std::ranges::upper_bound(inner, fDistance, {}, &GOSplineSample::fLenFromStart) -
        inner.begin());
}

void GOSpline::GetPosAbsolute(float fDistance, BUVector3* pPosition, BUVector3* pTangent,
                              BSplineCursor* pCursor) const
{
    // On a length of 10, -2 becomes 8 and 23 becomes 3. Exactly 10 is left alone and so reports
    // the end, not the start.
    if (IsCircular() && mfSplineLen > 0.0f && (fDistance < 0.0f || fDistance > mfSplineLen))
        fDistance -= std::floor(fDistance / mfSplineLen) * mfSplineLen;

    // A piece without length gives NaN, which the clamp turns into its start.
    const u32 uiSample = FindPiece(fDistance, pCursor);
    const float fFrom = mpSplineSamples[uiSample].fLenFromStart;
    const float fTo = mpSplineSamples[uiSample + 1].fLenFromStart;
    Report({uiSample, BUSaturate((fDistance - fFrom) / (fTo - fFrom))}, pPosition, pTangent,
           pCursor);
}

float GOSpline::GetNodePosInSpline(u32 uiIndex) const
{
    if (uiIndex >= mpSplineNodes.GetCount())
        return 0.0f;
    // Each node lies on a sample of its own: at level 3, node 2 is sample 8.
    return ToFraction(mpSplineSamples[uiIndex * (muiLODLevel + 1)].fLenFromStart);
}

GOSpline::Place GOSpline::Project(u32 uiSample, const BUVector3& vWeights,
                                  const BUVector3& vPoint) const
{
    const BUVector3& vFrom = mpSplineSamples[uiSample].vPosition;
    const BUVector3 vPiece = Mul(mpSplineSamples[uiSample + 1].vPosition - vFrom, vWeights);
    const BUVector3 vOffset = Mul(vPoint - vFrom, vWeights);
    // Both vectors are weighted, so a zero weight ignores that axis. For a piece from x = 0 to 4
    // and a point at x = 3, y = 2, the ratio is 12 / 16 = 0.75 and the squared distance 4, or 0 if
    // y weighs nothing.
    const float fRatio = BUSaturate(Dot(vOffset, vPiece) / Dot(vPiece, vPiece));
    return {uiSample, fRatio, SqrDistance(vOffset, vPiece * fRatio)};
}

GOSpline::Place GOSpline::FindNearest(const BUVector3& vWeights, const BUVector3& vPoint) const
{
    Place nearest = Project(0, vWeights, vPoint);
    for (u32 i = 1; i < GetPieceCount(); ++i) {
        // On a tie the earlier piece stays.
        if (const Place place = Project(i, vWeights, vPoint);
            place.fSqrDistance < nearest.fSqrDistance)
            nearest = place;
    }
    return nearest;
}

float GOSpline::GetNearestPoint(const BUVector3& vWeights, const BUVector3& vPoint,
                                BUVector3* pPosition, BUVector3* pTangent,
                                BSplineCursor* pCursor) const
{
    return Report(FindNearest(vWeights, vPoint), pPosition, pTangent, pCursor);
}

float GOSpline::GetNextNearestPoint(const BUVector3& vWeights, const BUVector3& vPoint,
                                    BUVector3* pPosition, BUVector3* pTangent,
                                    BSplineCursor* pCursor) const
{
    if (!IsValid(pCursor))
        return GetNearestPoint(vWeights, vPoint, pPosition, pTangent, pCursor);

    Place nearest = Project(pCursor->uiPreviousSample, vWeights, vPoint);
    // An open spline stops at its last piece: of 10 pieces, a cursor on 7 leaves 2. A circular one
    // may go round through all the others once.
    const u32 uiPiecesAhead = GetPieceCount() - 1 - (IsCircular() ? 0 : nearest.uiSample);
    for (u32 i = 0; i < uiPiecesAhead; ++i) {
        const Place next = Project((nearest.uiSample + 1) % GetPieceCount(), vWeights, vPoint);
        // Equal distances don't stop the walk, so it gets past pieces without length. It does stop
        // at the first rise, even if a later stretch would be nearer.
        if (next.fSqrDistance > nearest.fSqrDistance)
            break;
        nearest = next;
    }
    return Report(nearest, pPosition, pTangent, pCursor);
}

float GOSpline::GetContactWithSphere(const BUSphere& sphere) const
{
    // A cheap test that spares the search through all pieces when the sphere is out of reach.
    if (!mBSphere.IsOverlapping(sphere.mOrigin, sphere.mfRadius))
        return kfNoContact;
    // Weights of 1 keep the distance in true units, so it can be compared with the radius.
    const Place nearest = FindNearest(BUVector3(1.0f), sphere.mOrigin);
    return nearest.fSqrDistance <= BUSqr(sphere.mfRadius)
               ? Report(nearest, nullptr, nullptr, nullptr)
               : kfNoContact;
}
