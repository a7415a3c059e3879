#pragma once

// The maths types in files: their floats in member order, matrices row by row. Each decoder takes
// the bits as they are; a loader that cannot live with a NaN asks `in.Require(IsFinite(value))`.

#include "BaseUtils/BUByteReader.h"
#include "BaseUtils/Math/BURect.h"
#include "BaseUtils/Math/BUTransform.h"
#include "BaseUtils/Math/BUVector2.h"

// The elements of a braced list are evaluated in order.
inline BUVector2 ReadVector2(BUByteReader& in)
{
    return {in.F32(), in.F32()};
}
inline BUVector3 ReadVector3(BUByteReader& in)
{
    return {in.F32(), in.F32(), in.F32()};
}
inline BUVector4 ReadVector4(BUByteReader& in)
{
    return {ReadVector3(in), in.F32()};
}
inline BUQuaternion ReadQuaternion(BUByteReader& in)
{
    return {ReadVector3(in), in.F32()};
}
inline BUSphere ReadSphere(BUByteReader& in)
{
    return {ReadVector3(in), in.F32()};
}
inline BUPlane ReadPlane(BUByteReader& in)
{
    return {ReadVector3(in), in.F32()};
}
inline BUBox ReadBox(BUByteReader& in)
{
    return {ReadVector3(in), ReadVector3(in)};
}
inline BUAABB ReadAABB(BUByteReader& in)
{
    return {ReadVector3(in), ReadVector3(in)};
}
inline BURect ReadRect(BUByteReader& in)
{
    return {in.F32(), in.F32(), in.F32(), in.F32()};
}
inline BUMatrix3 ReadMatrix3(BUByteReader& in)
{
    return {ReadVector3(in), ReadVector3(in), ReadVector3(in)};
}
inline BUMatrix ReadMatrix(BUByteReader& in)
{
    return {ReadVector4(in), ReadVector4(in), ReadVector4(in), ReadVector4(in)};
}
inline CMTransforms ReadTransforms(BUByteReader& in)
{
    return {ReadVector3(in), ReadQuaternion(in), ReadVector3(in)};
}
