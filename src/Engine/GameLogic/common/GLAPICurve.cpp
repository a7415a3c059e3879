/*
 * Answers game logic's questions about curve resources: their range, nodes, samples and values at
 * a given x. Each entry wraps its handle in a HeldCurve, which keeps a reference until the entry
 * returns. A handle that names no curve gives 0 or null, or leaves the output untouched.
 */
#include "Engine/GameLogic/common/GLAPICurve.h"

#include "BaseUtils/Math/BUMath.h"
#include "Engine/GameLogic/GLParamBlock.h"
#include "Engine/Resources/RZCurve.h"
#include "Engine/Resources/RZResourceMgr.h"

GL_DEFINE_API(APICurve);

namespace {

/// The curve that a handle names, held for the length of one entry. Curves without samples
/// count as none where an answer needs a sample.
class HeldCurve {
public:
    explicit HeldCurve(ResourceHandle hCurve) : mpCurve(RZFromHandle<RZCurve>(hCurve))
    {
        // Takes the reference that the destructor gives back.
        if (mpCurve)
            mpCurve->Get();
    }
    // A copy would release the same reference a second time, so copying is ruled out.
    HeldCurve(const HeldCurve&) = delete;
    HeldCurve& operator=(const HeldCurve&) = delete;
    ~HeldCurve() { RZSafeRelease(mpCurve); }

    [[nodiscard]] const RZCurve* Get() const { return mpCurve; }
    [[nodiscard]] const RZCurve* WithSamples() const
    {
        return mpCurve && !mpCurve->mpSampleNodes.IsEmpty() ? mpCurve : nullptr;
    }

private:
    RZCurve* mpCurve;
};

} // namespace

void GLAPICurve::GetRange(ResourceHandle hCurve, float& fMinX, float& fMaxX)
{
    const HeldCurve held(hCurve);
    if (const RZCurve* pCurve = held.WithSamples()) {
        // The first and last samples are taken as the limits, which relies on the samples being in
        // order of rising x.
        fMinX = pCurve->mpSampleNodes[0].x;
        fMaxX = pCurve->mpSampleNodes.GetLast().x;
    }
}

u32 GLAPICurve::GetNodesCount(ResourceHandle hCurve)
{
    const HeldCurve held(hCurve);
    return held.Get() ? held.Get()->mpNodes.GetCount() : 0;
}

void GLAPICurve::GetSample(ResourceHandle hCurve, u32 uiIndex, BUVector2& vSample)
{
    const HeldCurve held(hCurve);
    // An index past the end gives the last sample: of 10 samples, index 25 reads number 9. The
    // subtraction cannot wrap, because WithSamples has ruled out an empty array.
    if (const RZCurve* pCurve = held.WithSamples())
        vSample = pCurve->mpSampleNodes[BUMin(uiIndex, pCurve->mpSampleNodes.GetCount() - 1)];
}

BaseArgs* GLAPICurve::GetNodeData(ResourceHandle hCurve, u32 uiIndex)
{
    const HeldCurve held(hCurve);
    const RZCurve* pCurve = held.Get();
    // Here an index past the end gives null and not the last entry, unlike in GetSample.
    if (!pCurve || uiIndex >= pCurve->mpNodes.GetCount())
        return nullptr;
    const GLParamBlock* pBlock = pCurve->mpNodes[uiIndex].pParamBlock;
    return pBlock ? pBlock->GetData() : nullptr;
}

float GLAPICurve::GetYFromXAbs(ResourceHandle hCurve, float fX)
{
    const HeldCurve held(hCurve);
    return held.Get() ? held.Get()->GetYFromXAbs(fX) : 0.0f;
}

float GLAPICurve::GetYFromXPercent(ResourceHandle hCurve, float fFraction)
{
    const HeldCurve held(hCurve);
    // The fraction is held between 0 and 1, so 1.3 is read as 1. GetYFromXAbs passes its x on
    // unclamped.
    return held.Get() ? held.Get()->GetYFromXPercent(BUClamp(fFraction, 0.0f, 1.0f)) : 0.0f;
}

void GLAPICurve::GetTangentFromXAbs(ResourceHandle hCurve, float fX, BUVector2& vTangent)
{
    const HeldCurve held(hCurve);
    if (held.Get())
        held.Get()->GetTangentFromXAbs(fX, vTangent);
}

u32 GLAPICurve::GetSamplesCount(ResourceHandle hCurve)
{
    const HeldCurve held(hCurve);
    return held.Get() ? held.Get()->mpSampleNodes.GetCount() : 0;
}
