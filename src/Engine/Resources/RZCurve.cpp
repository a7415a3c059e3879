/*
 * Loads a curve made of straight segments and works out heights and tangents along it. Loading
 * takes the samples before the nodes, because each node is checked against the sample count.
 * Queries by x go through FindSampleNodeFromXAbs, which gives a sample index and a fraction
 * towards the next sample. A fraction of 0 tells the callers not to touch the next sample, as
 * there may be none. The percent methods only rescale x or y around that lookup.
 */
#include "Engine/Resources/RZCurve.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/LDChunk.h"

namespace {

constexpr u32 kSampleSize = 8;
// The least a node can take up: its own chunk header, the header of its payload, and the sample
// index. Load divides by it, so that an impossible count fails before the nodes are allocated.
constexpr u32 kMinNodeSize = 2 * CMChunkHeader::kStoredSize + sizeof(u32);

BUVector2 ToUnitLength(const BUVector2& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v / fLength : v;
}

} // namespace

bool RZCurve::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload info = chunk.ReadSubPayload(stream);
    const u32 uiNodesCount = info.U32();
    if (!info.Ok() || uiNodesCount > chunk.Remaining(stream) / kMinNodeSize)
        return BUFail("the curve has no room for the nodes it counts");
    if (!LoadSamples(chunk, stream))
        return false;

    mpNodes.Allocate(uiNodesCount);
    for (RZCurveNode& node : mpNodes) {
        if (LDChunk sub; !chunk.RequireSub(sub, stream) || !LoadNode(sub, stream, node))
            return false;
    }
    return true;
}

bool RZCurve::LoadSamples(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    mpSampleNodes.Allocate(static_cast<u32>(in.Size() / kSampleSize));
    float fPrevX = -kfFloatMax;
    for (BUVector2& vSample : mpSampleNodes) {
        vSample = ReadVector2(in);
        // The finite test is needed for NaN, which the order test would let through. Equal x
        // values are accepted and make a vertical step.
        if (!IsFinite(vSample.x) || vSample.x < fPrevX)
            return BUFail("the curve's samples are not in order of x");
        fPrevX = vSample.x;
    }
    return in.Ok();
}

bool RZCurve::LoadNode(LDChunk& chunk, BUStream& stream, RZCurveNode& node) const
{
    LDPayload in = chunk.ReadSubPayload(stream);
    node.uiSampleIndex = in.U32();
    if (!in.Require(node.uiSampleIndex < mpSampleNodes.GetCount()))
        return BUFail("a curve node sits on no sample");
    // The parameter block is optional, so a missing sub-chunk is no error; only a failed stream
    // is.
    if (LDChunk sub; chunk.ReadSub(sub, stream))
        gpParamBlockMgrPtr->Load(sub, stream, false, node.pParamBlock);
    return !stream.Fail();
}

void RZCurve::Unload()
{
    for (const RZCurveNode& node : mpNodes) {
        if (node.pParamBlock)
            node.pParamBlock->Release();
    }
    mpNodes.Destroy();
    mpSampleNodes.Destroy();
}

void RZCurve::FindSampleNodeFromXAbs(float fXAbsolute, u32& uiPrevSampleNode, float& fPercent) const
{
    uiPrevSampleNode = 0;
    fPercent = 0.0f;
    // Written as a negated "greater than" so that a NaN also ends up on the first sample.
    if (mpSampleNodes.IsEmpty() || !(fXAbsolute > mpSampleNodes[0].x))
        return;

    u32 uiLow = 0;
    u32 uiHigh = mpSampleNodes.GetCount() - 1;
    const float fFirstX = mpSampleNodes[uiLow].x;
    const float fLastX = mpSampleNodes[uiHigh].x;
    if (fXAbsolute >= fLastX) {
        uiPrevSampleNode = uiHigh;
        return;
    }

    // The first guess is where x would be among even samples. Bisection does the rest.
    const float fFraction = (fXAbsolute - fFirstX) / (fLastX - fFirstX);
    u32 uiGuess = BUMin(BUFloatToInt<u32>(fFraction * static_cast<float>(uiHigh)), uiHigh);
    // The loop keeps sample[uiLow].x <= x < sample[uiHigh].x, so the width divided by below is
    // never zero, even among duplicates. With samples at x = 0, 1 and 4 and a query of 2, the
    // guess is sample 1, uiLow becomes 1, and the fraction is 1/3.
    while (uiHigh - uiLow > 1) {
        if (fXAbsolute < mpSampleNodes[uiGuess].x)
            uiHigh = uiGuess;
        else
            uiLow = uiGuess;
        uiGuess = (uiLow + uiHigh) / 2;
    }
    uiPrevSampleNode = uiLow;
    fPercent =
        (fXAbsolute - mpSampleNodes[uiLow].x) / (mpSampleNodes[uiHigh].x - mpSampleNodes[uiLow].x);
}

float RZCurve::GetYFromXAbs(float fXAbsolute) const
{
    if (mpSampleNodes.IsEmpty())
        return 0.0f;

    u32 uiSample;
    float fPercent;
    FindSampleNodeFromXAbs(fXAbsolute, uiSample, fPercent);
    const float fY = mpSampleNodes[uiSample].y;
    return fPercent == 0.0f ? fY : fY + fPercent * (mpSampleNodes[uiSample + 1].y - fY);
}

float RZCurve::GetYFromXPercent(float fXPercent) const
{
    if (mpSampleNodes.IsEmpty())
        return 0.0f;
    const float fFirstX = mpSampleNodes[0].x;
    return GetYFromXAbs(fFirstX + fXPercent * (mpSampleNodes.GetLast().x - fFirstX));
}

float RZCurve::GetYPercentFromXPercent(float fXPercent) const
{
    if (mpSampleNodes.IsEmpty())
        return 0.0f;
    const float fFirstY = mpSampleNodes[0].y;
    const float fRange = mpSampleNodes.GetLast().y - fFirstY;
    return fRange == 0.0f ? 0.0f : (GetYFromXPercent(fXPercent) - fFirstY) / fRange;
}

void RZCurve::GetSampleNodeTangent(u32 uiSample, BUVector2& vTangent) const
{
    if (uiSample >= mpSampleNodes.GetCount())
        return;
    // The slope is taken across both neighbours. An end sample stands in for its missing
    // neighbour, so a lone sample gives a zero vector.
    const u32 uiBefore = uiSample == 0 ? 0 : uiSample - 1;
    const u32 uiAfter = BUMin(uiSample + 1, mpSampleNodes.GetCount() - 1);
    vTangent = ToUnitLength(mpSampleNodes[uiAfter] - mpSampleNodes[uiBefore]);
}

void RZCurve::GetTangentFromXAbs(float fXAbsolute, BUVector2& vTangent) const
{
    u32 uiSample;
    float fPercent;
    FindSampleNodeFromXAbs(fXAbsolute, uiSample, fPercent);
    GetSampleNodeTangent(uiSample, vTangent);
    if (fPercent == 0.0f)
        return;

    BUVector2 vNext = vTangent;
    GetSampleNodeTangent(uiSample + 1, vNext);
    // Blending two unit vectors shortens them, hence the second normalisation.
    vTangent = ToUnitLength(vTangent * (1.0f - fPercent) + vNext * fPercent);
}
