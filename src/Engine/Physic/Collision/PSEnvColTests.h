#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Physic/Collision/PSColRecords.h"
#include "Engine/Physic/Collision/PSEnvMapColTri.h"

// Shapes at rest against one triangle of the environment. Each test writes the contacts whose gap
// is at most the threshold, kMaxEnvContacts at most, and returns their number. The records beyond
// that number may be overwritten too. The tests allocate nothing and share no state.

struct CMConvexHullDef;

struct TestSphereStaticColWithEnvData {
    BUSphere sphereInfo;
    const PSEnvColTriangleData* pEnvPrim;
    float fContactThreshold;
};

struct TestSweptSphereStaticColWithEnvData {
    BUVector3 vSweepWorldPos;
    BUVector3 vSweepWorldVector; ///< From the centre to one end of the axis.
    float fSweepRadius;
    const PSEnvColTriangleData* pEnvPrim;
    float fContactThreshold;
};

struct TestBoxStaticColWithEnvData {
    BUVector3 vDims; ///< Half extents.
    BUMatrix mMatrix;
    BUMatrix mInvMatrix;
    const PSEnvColTriangleData* pEnvPrim;
    float fContactThreshold;
};

struct TestConvexHullStaticColWithEnvData {
    BUMatrix mMatrix;
    BUMatrix mInvMatrix;
    const CMConvexHullDef* pHull;
    const PSEnvColTriangleData* pEnvPrim;
    float fContactThreshold;
};

u32 TestSphereStaticColWithEnv(const TestSphereStaticColWithEnvData& data,
                               PSColTestContactInfo* pOut);
u32 TestSweptSphereStaticColWithEnv(const TestSweptSphereStaticColWithEnvData& data,
                                    PSColTestContactInfo* pOut);
u32 TestBoxStaticColWithEnv(const TestBoxStaticColWithEnvData& data, PSColTestContactInfo* pOut);
u32 TestConvexHullStaticColWithEnv(const TestConvexHullStaticColWithEnvData& data,
                                   PSColTestContactInfo* pOut);

/// Where the line vVectorStart + t * vVectorVector enters and leaves the capsule around the segment
/// from vSweepStart along vSweepVector. Returns the number of crossings: 2, or 0 for a miss.
u32 TestVectorAgainstSweptSphere(const BUVector3& vSweepStart, const BUVector3& vSweepVector,
                                 const BUVector3& vVectorStart, const BUVector3& vVectorVector,
                                 float fRadius, float& fT0, float& fT1);
