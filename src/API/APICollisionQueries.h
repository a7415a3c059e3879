#pragma once

#include "API/APICollision.h"
#include "API/APIFlags.h"

#include <cstddef>

// What the logic gives to ray and arc queries and gets back. Each record starts with its id and
// size.

struct PSEnvColMaterial;

/// What an environment triangle says of its sides, corners and edges. An interior corner or edge
/// lies within a smooth stretch of surface, so nothing that touches it there is turned aside.
/// Bits 8 to 31 hold the engine's own mark of the last search that took the triangle.
enum GLEnvColTriangleFlags_e : u32 {
    kEnvColTriFlag_None = 0,
    kEnvColTriFlag_2Sided = 0x2, ///< Solid from behind as well.
    kEnvColTriFlag_PointInterior0 = 0x4,
    kEnvColTriFlag_PointInterior1 = 0x8,
    kEnvColTriFlag_PointInterior2 = 0x10,
    kEnvColTriFlag_EdgeInterior0 = 0x20, ///< The edge from corner 0 to corner 1.
    kEnvColTriFlag_EdgeInterior1 = 0x40,
    kEnvColTriFlag_EdgeInterior2 = 0x80,
};
API_FLAG_OPERATORS(GLEnvColTriangleFlags_e)

struct GLEnvColTriangleData {
    BUPlane Plane;
    BUVector3 Vertex[3];
    BUPlane Edges[3]; ///< From corner i to the next, upright on the triangle and positive outside.
    GLEnvColTriangleFlags_e uiBitField;
};
static_assert(offsetof(GLEnvColTriangleData, uiBitField) == 100);

/// How a triangle gathered from a view lies against the view's sides.
enum GLEnvViewClipFlags_e : u32 {
    kEnvViewClipFlag_None = 0,      ///< Wholly inside.
    kEnvViewClipFlag_Crosses = 0x1, ///< Crosses at least one side.
};
API_FLAG_OPERATORS(GLEnvViewClipFlags_e)

/// A copy of a triangle of the environment.
struct GLEnvColTriangle {
    PSEnvColMaterial* pColMaterial; ///< Valid while the triangle's package is loaded.
    GLEnvColTriangleData mPrim;
};

/// A ray from `start` to `start + ray`, or with a radius a swept sphere.
struct PSRayIntersectionIn {
    u32 uiStructId = 0x4E3F0003;
    u32 uiSizeof = sizeof(PSRayIntersectionIn);
    BUVector3 start{0.0f};
    BUVector3 ray = kvAxisZ;
    float fRadius = 0.0f;
    PSIntersectFlags_e uiFlags = kIntersectFlag_None;
    u64 uiObjCollisionWithType = 0;
    u64 uiEnvCollisionWithType = 0;
    u64 uiObjExcludeCollisionWithType = 0;
    u64 uiEnvExcludeCollisionWithType = 0;
    GameObjHandle hExcludeObjHandle = kGameObjHandleInvalid;
    GameObjHandle hPhysicOwner = kGameObjHandleCurrent; ///< Receives the result messages.
    u32 uiTag = 0;                                      ///< Comes back with them.
    u32 uiCustomValue = 0;                              ///< Likewise.
};
static_assert(sizeof(PSRayIntersectionIn) == 88);

/// The flags of a query's result.
enum PSResultFlags_e : u32 {
    kResultFlag_None = 0,
    kResultFlag_HasTriangle = 0x1, ///< Its `triangleHit` is valid.
};
API_FLAG_OPERATORS(PSResultFlags_e)

struct PSRayIntersectionOut {
    u32 uiStructId = 0x4E3F0004;
    u32 uiSizeof = sizeof(PSRayIntersectionOut);
    PSResultFlags_e uiFlags = kResultFlag_None;
    BUVector3 colPos{0.0f};
    BUVector3 normal{0.0f, 0.0f, -1.0f};
    GameObjHandle hGameObj = kGameObjHandleInvalid;
    u32 uiPrimID = kPrimIdNone;
    float fK = 0.0f; ///< The hit's fraction of the ray.
    u64 uiEnvCollisionType = 0;
    RayIntersectResults_e iResult = kRayIntersectResult_NoCollision;
    EnvironmentHandle hEnvHandle = kEnvironmentHandleInvalid;
    u32 uiEnvColMatIndex = kColMatIndexNone;
    u32 hRayIntersectHandle = 0; ///< What the request for a delayed ray returned.
    GLEnvColTriangle triangleHit{};
    u32 uiTag = 0;
    u32 uiCustomValue = 0;
};

/// The answer to a delayed ray. A handler that sets kIntersectFlag_Chained in `input` has the ray
/// cast again at once, as it leaves it.
struct PSRaycastResult_MsgData {
    PSRayIntersectionOut result;
    PSRayIntersectionIn input;
};

/// The sector of a disc that lies between the directions from its centre to two points.
/// The logic sets the header; the engine does not read it.
struct TestArcCircleCollisionInputData {
    u32 uiStructId = 0;
    u32 uiSizeOf = sizeof(TestArcCircleCollisionInputData);
    BUVector3 vCenter{0.0f};
    BUVector3 vBoundPts[2] = {};
    float fCircleRadius = 0.0f;
    float fNormalYIgnoreMin = 0.0f; ///< Faces whose normal's y lies between the two are left out.
    float fNormalYIgnoreMax = 0.0f;
    u64 uiObjCollisionWithType = 0;
    u64 uiObjExcludeCollisionWithType = 0;
    u64 uiEnvCollisionWithType = 0;
    u64 uiEnvExcludeCollisionWithType = 0;
};
static_assert(sizeof(TestArcCircleCollisionInputData) == 88);

struct TestArcCircleCollisionOutputData {
    u32 uiStructId = 0x4E3F0015;
    u32 uiSizeOf = sizeof(TestArcCircleCollisionOutputData);
    PSResultFlags_e uiFlags = kResultFlag_None;
    BUVector3 vColPos{0.0f};
    BUVector3 vNormal = kvAxisY; ///< Only triangles give one.
    float fOutDistance = 0.0f;   ///< From the centre.
    u64 uiEnvCollisionType = 0;
    EnvironmentHandle hEnvHandle = kEnvironmentHandleInvalid;
    u32 uiEnvColMatIndex = kColMatIndexNone;
    GLEnvColTriangle triangleHit{};
};

/// How much more of the environment a cache takes than it is asked for, so that it lasts longer.
struct PSColPrimCacheParams {
    u32 uiStructId = 0x4E3F0016;
    u32 uiSizeOf = sizeof(PSColPrimCacheParams);
    float fExtraRadius = 0.0f;
    float fFramesToCache = 0.0f;   ///< Frames of the owner's motion to look ahead.
    float fMaxCacheRadius = 50.0f; ///< Bounds the look-ahead.
};
static_assert(sizeof(PSColPrimCacheParams) == 20);
