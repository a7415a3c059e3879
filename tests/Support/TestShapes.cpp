/*
 * Decodes a shape from its serialized definition, poses it, and collides it with another, all
 * without bodies or a world. Bytes that do not decode make the constructor throw, so a finished
 * TestShape has been posed at least once.
 */
#include "Support/TestShapes.h"

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUFrame.h"

#include <stdexcept>

TestShape::TestShape(const DWShape& source, const BUMatrix& pose)
{
    BUByteReader in(source.definition);
    if (!mDef.Decode(in, source.kind))
        throw std::runtime_error(BUTakeFailure());
    mpShape.reset(mDef.CreateShape());
    SetPose(pose);
}

TestShape& TestShape::SetPose(const BUMatrix& pose, bool bNormalize)
{
    const BUFrame frame{.mWorldMat = pose};
    mpShape->PrecalcData(&frame, nullptr, BUMatrix::Identity(), bNormalize);
    return *this;
}

std::vector<PSManifoldPoint> TestShape::Collide(const TestShape& other, float fThreshold) const
{
    PSManifold manifold;
    manifold.mfContactThreshold = fThreshold;
    PSCheckColPrimVsPrim pair{.pManifold = &manifold};
    mpShape->CheckCollisionRB(other.Get(), pair);

    std::vector<PSManifoldPoint> contacts;
    // The points are copied out because the manifold that holds them ends with this call.
    for (const PSManifoldPoint* pPoint : manifold.GetPoints())
        contacts.push_back(*pPoint);
    return contacts;
}
