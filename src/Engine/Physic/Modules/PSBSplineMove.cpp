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
    if ((mParams.uiFlags & PSBSplineMoveParams::kFlag_Loop) && (fShare < 0.0f || fShare > 1.0f))
        fShare -= std::floor(fShare);
    mParams.fPositionRelative = BUSaturate(fShare);
    pSpline->GetPosAbsolute(mParams.fPositionRelative * fLength, &mParams.vecPosition,
                            &mParams.vecTangent, nullptr);
}
