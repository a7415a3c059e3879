#include "Engine/Physic/Collision/PSColPlane.h"

void PSColPlane::CalculateAabb(const BUMatrix&, BUVector3& vMin, BUVector3& vMax)
{
    vMin = vMax = kvZero;
}

void PSColPlane::GetOabb(BUBox& box)
{
    box = {kvZero, kvZero};
}

void PSColPlane::PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                             const BUMatrix& local, bool)
{
    mWorldTransform = ComposeTransform(pFrame, pObjMatrix, local);
    mPlane = BUPlane::Through(mWorldTransform.Trans(), Normalized(mWorldTransform.Up()));
}

PSShape* PSColPlane::Copy(PSShape*, void* pMemory) const
{
    return PSShape::Copy(Construct<PSColPlane>(pMemory), nullptr);
}
