#include "Engine/Physic/Modules/PSBSplineMove.h"

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOSpline.h"

#include <cmath>

void PSBSplineMove::SetParams(const void* pRecord)
{
    PSBSplineMoveParams params = Read(pRecord);
    if (pRecord) {
        params.vecPosition = mParams.vecPosition;
        params.vecTangent = mParams.vecTangent;
    }
    if (IsFinite(params.fSpeed) && IsFinite(params.fPositionRelative))
        mParams = params;
}

void PSBSplineMove::PreUpdate(float fDeltaT)
{
    auto* pSpline = static_cast<GOSpline*>(
        gpGameObjMgrPtr->GetObj(mParams.hSplineObj, nullptr, nullptr, GOSpline::kType));
    if (!pSpline)
        return;
    pSpline->Refresh();

    const float fLength = pSpline->mfSplineLen;
    float fShare =
        fLength > 0.0f ? mParams.fPositionRelative + fDeltaT * mParams.fSpeed / fLength : 0.0f;
    // A loop takes off whole lengths until it lies within one: a step of exactly k lengths past
    // the start ends on the end, and one of k lengths back from it on the start.
    if (mParams.uiFlags & PSBSplineMoveParams::kFlag_Loop) {
        if (fShare > 1.0f)
            fShare -= std::ceil(fShare) - 1.0f;
        else if (fShare < 0.0f)
            fShare += std::ceil(-fShare);
    }
    mParams.fPositionRelative = BUSaturate(fShare);
    pSpline->GetPosAbsolute(mParams.fPositionRelative * fLength, &mParams.vecPosition,
                            &mParams.vecTangent, nullptr);
}
