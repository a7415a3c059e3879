/*
 * Supplies what the collision shapes share: the composed pose, the byte size of each kind for
 * placement in a block, and fallbacks for a kind that overrides nothing. Sizes are checked at
 * compile time against the common storage, so a shape that outgrows it stops the build.
 */
#include "Engine/Physic/Collision/PSShape.h"

#include "BaseUtils/Math/BUFrame.h"
#include "BaseUtils/Math/BUPoseMath.h"
#include "Engine/Physic/Collision/PSColBox.h"
#include "Engine/Physic/Collision/PSColConvexHull.h"
#include "Engine/Physic/Collision/PSColPlane.h"
#include "Engine/Physic/Collision/PSColSphere.h"
#include "Engine/Physic/Collision/PSColSweptSphere.h"
#include "Engine/Physic/Collision/PSShapeUtils.h"

namespace {

template <class Shape>
constexpr u32 GetPlacedSize()
{
    static_assert(sizeof(Shape) <= sizeof(PSShapeStorage));
    // Rounding up keeps the next shape in a packed block aligned: at 16, 100 bytes take 112.
    return BUAlignUp(u32{sizeof(Shape)}, alignof(PSShapeStorage));
}

} // namespace

void PSShape::Translate(const BUVector3& vOffset)
{
    mWorldTransform.Trans() += vOffset;
}

bool PSShape::TestArcIntersection(const TestArcCircleCollisionIn&, float&, BUVector3&)
{
    // The distance and the point stay as the caller set them.
    return false;
}

PSShape* PSShape::Copy(PSShape* pDest, void*) const
{
    // The kind is overwritten but the dynamic type is not, so both shapes must be of one class.
    pDest->mShape = mShape;
    pDest->mWorldTransform = mWorldTransform;
    pDest->mfMaxRadius = mfMaxRadius;
    pDest->mfMinRadius = mfMinRadius;
    return pDest;
}

void PSShape::StaticInitAll()
{
    PSColSphere::StaticInit();
    PSColSweptSphere::StaticInit();
    PSColBox::StaticInit();
    PSColConvexHull::StaticInit();
    PSColPlane::StaticInit();
}

u32 PSShape::GetSizeOf(CMColPrimTypes_e kind)
{
    switch (kind) {
    case kCMColPrimType_Sphere: return GetPlacedSize<PSColSphere>();
    case kCMColPrimType_SweptSphere:
    case kCMColPrimType_Triangle: return GetPlacedSize<PSColSweptSphere>();
    case kCMColPrimType_Box: return GetPlacedSize<PSColBox>();
    case kCMColPrimType_ConvexHull: return GetPlacedSize<PSColConvexHull>();
    case kCMColPrimType_Plane: return GetPlacedSize<PSColPlane>();
    }
    // A value outside the listed kinds gets no room.
    return 0;
}

BUMatrix PSShape::ComposeTransform(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                                   const BUMatrix& local)
{
    // The products four lanes wide, each element summed as the plain product sums it.
    BUMatrix carrier;
    // Both branches read the frame, so only the object's matrix may be null.
    if (pObjMatrix)
        BUPoseMath::Multiply(pFrame->GetWorldMat(), *pObjMatrix, carrier);
    else
        carrier = pFrame->GetWorldMat();
    BUMatrix world;
    BUPoseMath::Multiply(local, carrier, world);
    return world;
}

BUVector3 PSConvexPrim::GetSupportVertexNonVirtual(const BUVector3& vDir) const
{
    // A direction too short to normalize is replaced by a fixed one, since the margin needs unit
    // length.
    const BUVector3 vUnit = Normalized(SqrLength(vDir) < kfEpsilonSq ? BUVector3(-1.0f) : vDir);
    return GetSupportVertexWithoutMargin(vUnit) + vUnit * GetMargin();
}
