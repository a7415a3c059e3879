#pragma once

#include "BaseUtils/Math/BUMatrix.h"
#include "Engine/Physic/Collision/PSColRecords.h"

#include <new>

struct BUFrame;

/// A collision volume, owned by a primitive of a body, by a collision map or by a cache.
///
/// The tests read the pose of the last PrecalcData and change nothing in the shape, so they are
/// re-entrant. Shapes that were placed in a shared block need not be destroyed.
class PSShape {
public:
    explicit PSShape(CMColPrimTypes_e kind) : mShape(kind) {}
    virtual ~PSShape() = default;

    /// The world box that the shape would have under that transform.
    virtual void CalculateAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) = 0;

    /// The bounds in the shape's own space.
    virtual void GetOabb(BUBox& box) = 0;

    /// Takes the pose local x frame x object, where the object's matrix may be null. With
    /// `bNormalize` the pose's scale is removed, and goes into the size if the shape can scale.
    /// Either matrix may be the shape's own mWorldTransform.
    virtual void PrecalcData(const BUFrame* pFrame, const BUMatrix* pObjMatrix,
                             const BUMatrix& local, bool bNormalize) = 0;

    virtual void Translate(const BUVector3& vOffset);

    /// Reports the contacts with another shape through `pair`. Returns 1 if there were any.
    virtual u32 CheckCollisionRB(PSShape* pOther, PSCheckColPrimVsPrim& pair) = 0;

    /// Writes up to kMaxEnvContacts contacts with a triangle, and returns their number.
    virtual u32 CheckEnvColRB(PSEnvMapColTri* pTri, float fThreshold,
                              PSColTestContactInfo* pOut) = 0;

    /// On a hit no farther than `fMaxK`, lowers that and writes the point and the normal.
    virtual bool TestColPrimRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                            float& fMaxK) = 0;

    /// Whether a sphere overlaps the shape. `pOut`, if any, is for kIntersectFlag_CastPushOut.
    virtual bool TestColPrimSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut) = 0;

    /// On a hit nearer to the arc's centre than `fDist`, lowers that and writes the point.
    virtual bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                     BUVector3& vPoint);

    /// Each kind ignores `pDest` and builds its copy in `pMemory`, or in its pool if that is null.
    /// The copy needs a PrecalcData before it is tested. This base fills `pDest` with its fields.
    virtual PSShape* Copy(PSShape* pDest, void* pMemory) const;

    /// Builds a shape in the given memory, or in its pool.
    template <class Shape>
    static Shape* Construct(void* pMemory)
    {
        return pMemory ? ::new (pMemory) Shape : new Shape;
    }

    /// Prepares the pools of all kinds.
    static void StaticInitAll();

    /// The bytes that a shape of that kind takes, a multiple of the alignment of every kind.
    [[nodiscard]] static u32 GetSizeOf(CMColPrimTypes_e kind);

    /// local x frame x object, where the object's matrix may be null.
    [[nodiscard]] static BUMatrix
    ComposeTransform(const BUFrame* pFrame, const BUMatrix* pObjMatrix, const BUMatrix& local);

    // Moving spheres against a point, a line and a segment. They return PSSweepResults_e.

    static u32 CheckSphereSphereCol(const PSSphereSphereColIn& in, float& fTime);
    static u32 CheckSphereVectorCol(const PSSphereVectorColIn& in, float& fTime);

    /// Takes the result and the time of CheckSphereVectorCol if the caller has them already.
    static u32 CheckSphereSegmentCol(const PSSphereVectorColIn& in, PSSphereVectorColOut& out,
                                     u32 uiLineResult = kSweep_None, float fLineTime = 0.0f);

    /// Whether the line through `p` along `q` enters the triangle through its front.
    [[nodiscard]] static bool IntersectLineTriangle(const BUVector3& p, const BUVector3& q,
                                                    const BUVector3& a, const BUVector3& b,
                                                    const BUVector3& c);

    /// Whether start + t line meets the triangle for a t from 0 to `fK`, which then becomes t.
    static bool IntersectLineSegmentTriangle(const BUVector3& vStart, const BUVector3& vLine,
                                             const BUVector3& a, const BUVector3& b,
                                             const BUVector3& c, float& fK);

    // Squared distances. The nearest points' parameters, 0 to 1, go where a pointer is given.

    static float PointSegmentDistanceSq(float* pfT, const BUVector3& vPoint,
                                        const BUVector3& vStart, const BUVector3& vEnd);
    static float SegmentSegmentDistanceSq(float* pfS, float* pfT, const BUVector3& vStart0,
                                          const BUVector3& vEnd0, const BUVector3& vStart1,
                                          const BUVector3& vEnd1);

    CMColPrimTypes_e mShape;
    BUMatrix mWorldTransform{true}; ///< For a shape of an instance, in the instance's space.
    float mfMaxRadius = 0.0f;       ///< Of a sphere about the origin that contains the shape.
    float mfMinRadius = 0.0f;       ///< Of a sphere about the origin that the shape contains.
};

/// A convex core with a margin around it, which the distance solvers know by its support points.
class PSConvexPrim : public PSShape {
public:
    using PSShape::PSShape;

    [[nodiscard]] virtual float GetMargin() const = 0;

    /// The point of the core that lies farthest along a direction; both in the shape's own space.
    [[nodiscard]] virtual BUVector3 GetSupportVertexWithoutMargin(const BUVector3& vDir) const = 0;

    /// The same for the whole shape.
    [[nodiscard]] BUVector3 GetSupportVertexNonVirtual(const BUVector3& vDir) const;
};

/// Room for one shape of any kind, for PSShape::Copy.
struct PSShapeStorage {
    alignas(16) u8 bytes[192];
};
