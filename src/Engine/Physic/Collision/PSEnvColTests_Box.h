#pragma once

// The box test tries the triangle's normal, the box's three axes, and the directions across each
// of the triangle's edges, in that order.

#include "Engine/Physic/Collision/PSEnvColTests_Shared.h"

struct TestBoxStaticColWithEnvWorkData {
    BUVector3 vBoxSpaceTriNormal;
    BUVector3 vBoxSpaceTriVertex[3];
    BUVector3 vAxisTriPlaneOffset; ///< How far each half axis rises along the triangle's normal.
    float fBoxOffsetFromPlane;     ///< The box's half extent along that normal.
    float fBoxDistFromPlane;       ///< Of the box's centre.
    float fBestContactDepth;
    u32 uiContactCount;
};

/// The ways from a box's centre to three of its faces, in world space.
constexpr BUMatrix3 GetHalfAxes(const TestBoxStaticColWithEnvData& data)
{
    return {data.mMatrix.Right() * data.vDims.x, data.mMatrix.Up() * data.vDims.y,
            data.mMatrix.At() * data.vDims.z};
}

/// The contacts if no direction beats the triangle's normal. Returns their number.
u32 TestBoxStaticColWithEnvComputeTriPlaneContacts(const TestBoxStaticColWithEnvData& data,
                                                   const TestBoxStaticColWithEnvWorkData& work,
                                                   PSColTestContactInfo* pOut);
