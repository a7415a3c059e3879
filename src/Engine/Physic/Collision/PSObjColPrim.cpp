/*
 * Places a collision shape in the world from its frame, the object's matrix and a local transform,
 * and keeps its bounding box in separately allocated dynamic data. AllocDynamicData and
 * RefreshFrame have to come before PrecalcColPrim, which writes the box without checking that the
 * data exists.
 */
#include "Engine/Physic/Collision/PSObjColPrim.h"

#include "BaseUtils/Math/BUFrame.h"
#include "Engine/Physic/Collision/PSShape.h"

PSObjColPrim::~PSObjColPrim()
{
    FreeDynamicData();
    delete mpShape;
}

PSObjColPrim* PSObjColPrim::Copy(PSObjColPrim* pDest, void* pMemory) const
{
    pDest->mpShape = mpShape ? mpShape->Copy(pDest->mpShape, pMemory) : nullptr;
    pDest->mLocalTransform = mLocalTransform;
    pDest->mfOriginalMass = mfOriginalMass;
    pDest->mfCurrentMass = mfCurrentMass;
    return pDest;
}

void PSObjColPrim::AllocDynamicData()
{
    mpDynamicData = new PSObjColPrimDynamicData;
}

void PSObjColPrim::FreeDynamicData()
{
    // Clearing the pointer makes a second call harmless, such as the destructor's.
    delete mpDynamicData;
    mpDynamicData = nullptr;
}

void PSObjColPrim::FetchWorldTransform(const BUMatrix* pObjMatrix, BUMatrix& world,
                                       bool bNormalize) const
{
    world = PSShape::ComposeTransform(mpColPrimFrame, pObjMatrix, mLocalTransform);
    if (bNormalize)
        world.Normalize();
}

void PSObjColPrim::RefreshFrame(const BUFrame* pFrames, BoneID bone)
{
    // The pointer goes into the caller's array, so it has to be refreshed if the frames move.
    mpColPrimFrame = bone < kBoneIDNone ? pFrames + bone : pFrames;
}

void PSObjColPrim::PrecalcColPrim(const BUMatrix* pObjMatrix, bool bNormalize)
{
    mpShape->PrecalcData(mpColPrimFrame, pObjMatrix, mLocalTransform, bNormalize);
    mpShape->CalculateAabb(mpShape->mWorldTransform, mpDynamicData->vMinAabb,
                           mpDynamicData->vMaxAabb);
}
