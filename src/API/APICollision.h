#pragma once

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "API/APIPackageTypes.h"
#include "BaseUtils/Math/BUShapes.h"

// The records of collision queries. An element takes part in a query when its 64-bit collision type
// shares a bit with the query's "with" mask and none with its "exclude" mask.

class PSColSphere;
struct PSEnvMapColTri;

/// The kind of a shape, in memory and in files.
enum CMColPrimTypes_e : u32 {
    kCMColPrimType_Sphere,
    kCMColPrimType_SweptSphere, ///< A capsule.
    kCMColPrimType_Box,
    kCMColPrimType_ConvexHull,
    kCMColPrimType_Triangle, ///< Has no shape class.
    kCMColPrimType_Plane,
};

/// The skin of boxes, capsules and hulls, in metres. Distances are measured between the cores
/// beneath it, which is cheap, and only cores that overlap need the penetration solver.
inline constexpr float kCollisionMargin = 0.04f;

enum RayIntersectResults_e : u32 {
    kRayIntersectResult_NoCollision,
    kRayIntersectResult_CollisionWithEnv,
    kRayIntersectResult_CollisionWithObj,
    kRayIntersectResult_Count,
};

/// The options of rays and sphere casts, for `uiIntersectFlag`.
enum PSIntersectFlags_e : u32 {
    kIntersectFlag_None = 0,
    /// One-sided triangles are hit from behind too.
    kIntersectFlag_TwoSided = 0x1,
    /// Hits only the bodies that have entity flag 0x80; without it, only the others.
    kIntersectFlag_FlaggedBodies = 0x2,
    /// Tests the calling body's cache of the environment instead of the maps.
    kIntersectFlag_UseCache = 0x4,
    /// Of the bodies, hits only those that count as environment.
    kIntersectFlag_EnvPriorityOnly = 0x8,
    /// Passes through primitives that give no contact response to the query's object types.
    kIntersectFlag_SkipNoResponse = 0x20,
    /// Stops at the first hit found, which need not be the nearest.
    kIntersectFlag_FirstContact = 0x40,
    /// A ray that starts overlapping reports the place to which its origin is pushed out.
    kIntersectFlag_PushOut = 0x80,
    /// A sphere cast reports the normal, and the place to which its centre is pushed out.
    kIntersectFlag_CastPushOut = 0x100,
    /// A thick ray reports the point on the surface instead of its sphere's centre.
    kIntersectFlag_SurfacePoint = 0x200,
    /// Every object hit is sent to the ray's owner.
    kIntersectFlag_ReportAllObjects = 0x400,
    /// As the surface point, which must also lie between the ends of the ray.
    kIntersectFlag_SurfacePointOnRay = 0x800,
    /// Every triangle hit along the whole length is sent to the ray's owner.
    kIntersectFlag_ReportAllTriangles = 0x1000,
    /// Triangles report their stored normal instead of turning it against the ray.
    kIntersectFlag_KeepTriangleNormal = 0x2000,
    /// The ray is cast again at once, as its owner's result handler left it.
    kIntersectFlag_Chained = 0x4000,
};
API_FLAG_OPERATORS(PSIntersectFlags_e)

/// Stands for "none" where a primitive or a material is named by its index.
inline constexpr u32 kPrimIdNone = 0xFFFFFFFF;
inline constexpr u32 kColMatIndexNone = 0xFFFFFFFF;

/// A ray, or with a radius a swept sphere. Hits are fractions of `ray`, from 0 at `origin` to 1.
struct PSRayIntersectIn {
    BUVector3 origin{0.0f};
    BUVector3 ray{0.0f};
    float fRadius = 0.0f;
    u64 uiObjCollisionFlags = 0; ///< 0: objects are not tested.
    u64 uiObjExcludeCollisionFlags = 0;
    u64 uiEnvCollideWithFlags = 0; ///< 0: the environment is not tested.
    u64 uiEnvExcludeCollisionFlags = 0;
    GameObjHandle hExcludeObj = kGameObjHandleInvalid;
    PSIntersectFlags_e uiIntersectFlag = kIntersectFlag_None;
    PSColSphere* pSphere = nullptr; ///< The sphere of a thick ray; set by the query itself.
    u32 uiTag = 0;                  ///< The caller's; comes back with the results.
    GameObjHandle hRaycastOwner = kGameObjHandleInvalid; ///< Receives the result messages.
    u32 hRaycastHandle = 0;                              ///< Names a delayed ray.
    u32 uiCustomValue = 0; ///< The caller's; comes back with the results.
};

struct PSRayIntersectOut {
    BUVector3 intersectionPoint{0.0f};
    BUVector3 normal{0.0f};
    GameObjHandle uiObjHandle = kGameObjHandleInvalid; ///< Invalid for the environment.
    u32 uiPrimID = kPrimIdNone;                        ///< Within the object or the cache.
    u64 uiCollisionType = 0;
    u32 uiEnvColMatIndex = kColMatIndexNone;
    EnvironmentHandle hEnvHandle = kEnvironmentHandleInvalid;
    PSEnvMapColTri* pTriangleHit = nullptr; ///< Null unless the triangle is known.
    float fK = 1.0f;
};

/// Asks what a sphere at rest overlaps. The logic sets the header; the engine does not read it.
struct PSSphereCastIn {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSSphereCastIn);
    GameObjHandle hOwner = kGameObjHandleInvalid;
    BUVector3 origin{0.0f};
    float fRadius = 0.0f;
    PSIntersectFlags_e uiIntersectFlag = kIntersectFlag_None;
    u64 uiObjCollisionWithType = 0;
    u64 uiEnvCollisionWithType = 0;
    u64 uiObjExcludeCollisionFlags = 0;
    GameObjHandle hExcludeObjHandle = kGameObjHandleInvalid;
    u32 uiTag = 0;
};
static_assert(sizeof(PSSphereCastIn) == 64);

struct PSSphereCastOut {
    u32 uiStructId = 0;
    u32 uiSizeof = sizeof(PSSphereCastOut);
    BUVector3 colPos{0.0f}; ///< Where the sphere's centre must go to be just clear of the shape.
    BUVector3 normal{0.0f}; ///< Out of the shape.
};
static_assert(sizeof(PSSphereCastOut) == 32);

/// Asks for the point nearest to the centre within a sector of a disc. The sector lies in
/// `circlePlane`, on the non-positive side of both bound planes.
struct TestArcCircleCollisionIn {
    BUVector3 vCenter;
    BUVector3 vBoundPts[2];
    float fCircleRadius;
    BUPlane circlePlane;
    BUVector3 vAbsCircleNormal;
    BUPlane boundPlanes[2];
    BUVector3 vAbsBoundNormals[2];
    float fNormalYIgnoreMin;
    float fNormalYIgnoreMax;
    u64 uiObjCollideWithFlags;
    u64 uiObjExcludeCollisionFlags;
    u64 uiEnvCollideWithFlags;
    u64 uiEnvCollideExcludeFlags;

    /// Whether faces of this slope are left out.
    [[nodiscard]] bool IgnoresNormal(const BUVector3& vNormal) const
    {
        return fNormalYIgnoreMin < vNormal.y && vNormal.y < fNormalYIgnoreMax;
    }
};

/// The flags of a surface of the environment.
enum PSEnvColFlags_e : u32 {
    kEnvColFlag_None = 0,
    kEnvColFlag_Disabled = 0x10000,   ///< Takes part in no query and no collision.
    kEnvColFlag_Changed = 0x10000000, ///< The flags or the collision type changed at run time.
};
API_FLAG_OPERATORS(PSEnvColFlags_e)

/// What a surface of the environment is made of.
struct PSEnvColAttrib {
    u16 uiTag = 0;  ///< The designer's.
    u16 uiType = 0; ///< The surface type.
    PSEnvColFlags_e uiFlags = kEnvColFlag_None;
    u64 uiCollisionType = 0;
    float fFriction = 0.0f;
    float fHardness = 0.0f;
    float fRebound = 0.0f;

    /// Whether a query or a body with these masks meets the surface.
    [[nodiscard]] bool Matches(u64 uiWith, u64 uiExclude) const
    {
        return !(uiFlags & kEnvColFlag_Disabled) && (uiCollisionType & uiWith) &&
               !(uiCollisionType & uiExclude);
    }
};
