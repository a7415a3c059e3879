/*
 * Gives DWBytes a stream operator for each maths type, which writes the bare components with no
 * tag or count. Larger types are made from the operators of smaller ones, and each operator
 * returns the buffer so that calls can be chained. The order of the components is the stored
 * format, so changing it here changes every chunk written this way.
 */
#pragma once

// Writes the maths types as BUMathDecode.h reads them: `out.U32(uiId) << vPosition << box;`

#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUTransform.h"
#include "BaseUtils/Math/BUVector2.h"
#include "DiscWriter/DWBytes.h"

inline DWBytes& operator<<(DWBytes& out, const BUVector2& v)
{
    return out.F32(v.x).F32(v.y);
}
inline DWBytes& operator<<(DWBytes& out, const BUVector3& v)
{
    return out.F32(v.x).F32(v.y).F32(v.z);
}
inline DWBytes& operator<<(DWBytes& out, const BUVector4& v)
{
    return (out << v.XYZ()).F32(v.w);
}
// The scalar part goes last, after x, y and z.
inline DWBytes& operator<<(DWBytes& out, const BUQuaternion& q)
{
    return (out << q.XYZ()).F32(q.w);
}
inline DWBytes& operator<<(DWBytes& out, const BUSphere& sphere)
{
    return (out << sphere.mOrigin).F32(sphere.mfRadius);
}
inline DWBytes& operator<<(DWBytes& out, const BUPlane& plane)
{
    return (out << plane.mNormal).F32(plane.mfDist);
}
// Stores half extents, whereas BUAABB below stores its two corners. Nothing in the bytes tells
// them apart.
inline DWBytes& operator<<(DWBytes& out, const BUBox& box)
{
    return out << box.mOrigin << box.mHalfDims;
}
inline DWBytes& operator<<(DWBytes& out, const BUAABB& box)
{
    return out << box.mMin << box.mMax;
}
inline DWBytes& operator<<(DWBytes& out, const BURect& rect)
{
    return out.F32(rect.x).F32(rect.y).F32(rect.w).F32(rect.h);
}
inline DWBytes& operator<<(DWBytes& out, const BUMatrix3& mat)
{
    return out << mat.Right() << mat.Up() << mat.At();
}
// Keeps the w of all four vectors, unlike BUMatrix3 above.
inline DWBytes& operator<<(DWBytes& out, const BUMatrix& mat)
{
    return out << mat[0].XYZW() << mat[1].XYZW() << mat[2].XYZW() << mat[3].XYZW();
}
inline DWBytes& operator<<(DWBytes& out, const CMTransforms& trs)
{
    return out << trs.trans << trs.rot << trs.scale;
}
