/*
 * Forward declarations, enough for headers that only point or refer to maths types.
 */
#pragma once

struct BUAABB;
struct BUBox;
struct BUFrame;
struct BUMatrix;
struct BUMatrix3;
struct BUMatrixAligned;
struct BUPlane;
struct BUQuaternion;
struct BURect;
struct BUSphere;
struct BUVector2;
struct BUVector3;
struct BUVector4;
struct BXMatrix3;
struct BXMatrix4;
struct CMTransforms;
