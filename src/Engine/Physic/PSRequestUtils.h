#pragma once

#include "API/APICollisionQueries.h"
#include "API/APIPhysicTypes.h"
#include "Engine/Physic/Collision/PSEnvColPrim.h"

class GOGameObj;
class PSCollidable;
class PSColModelBC;
class PSObjColPrim;
class PSRigidBody;
class PSRigidBodyPrim;
enum PSActivationState_e : u32;

/// The stateless steps that queries and the logic's physics requests share. Main thread only.
class PSRequestUtils {
public:
    // Rays against single elements of the environment, whose materials must match the ray's masks.
    // On a hit no farther than `fMaxK` they lower that and fill `out` and `contact`.

    static bool CheckRayIntersectionNoRadius(PSEnvMapColTri& tri, const PSRayIntersectIn& in,
                                             PSRayIntersectOut& out, float& fMaxK,
                                             PSEnvRayContact& contact);

    /// Where a thin ray crosses a triangle.
    struct ThinRayCrossing {
        float fAlongNormal; ///< The ray along the triangle's normal.
        float fK;
        BUVector3 vPoint;
    };

    /// The geometry of the test above, from the triangle's planes alone: whether the ray crosses
    /// the triangle no farther than `fMaxK`, and where.
    [[gnu::always_inline]] static bool CrossesTriangle(const BUPlane& plane,
                                                       const BUPlane (&edges)[3],
                                                       const PSRayIntersectIn& in, float fMaxK,
                                                       ThinRayCrossing& crossing)
    {
        constexpr float kfMinApproach = 1e-6f;

        // Without it, rounding lets a ray slip between two triangles that share an edge.
        constexpr float kfMinEdgeReach = 1e-4f;

        crossing.fAlongNormal = Dot(in.ray, plane.mNormal);
        if (BUAbs(crossing.fAlongNormal) < kfMinApproach)
            return false;
        const float fHeight = plane.GetDist(in.origin);
        crossing.fK = (BUClamp(fHeight, -in.fRadius, in.fRadius) - fHeight) / crossing.fAlongNormal;
        if (!(crossing.fK >= 0.0f && crossing.fK <= fMaxK))
            return false;
        crossing.vPoint = in.origin + in.ray * crossing.fK;
        const float fReach = BUMax(in.fRadius, kfMinEdgeReach);
        return !(edges[0].GetDist(crossing.vPoint) > fReach) &&
               !(edges[1].GetDist(crossing.vPoint) > fReach) &&
               !(edges[2].GetDist(crossing.vPoint) > fReach);
    }

    /// The rest of the test, once the ray crosses the triangle: its masks and its side. The
    /// material and the normal are the triangle's own; the triangle is read only if it could be
    /// hit from behind.
    static bool TakeThinRayHit(PSEnvMapColTri& tri, PSEnvColMaterial& material,
                               const BUVector3& vNormal, const PSRayIntersectIn& in,
                               const ThinRayCrossing& crossing, PSRayIntersectOut& out,
                               float& fMaxK, PSEnvRayContact& contact);

    /// Sweeps `in.pSphere`. Of two hits at one time, the face more squarely in the way wins.
    static bool CheckRayIntersectionWithRadius(PSEnvMapColTri& tri, const PSRayIntersectIn& in,
                                               PSRayIntersectOut& out, float& fMaxK,
                                               PSEnvRayContact& contact);

    [[nodiscard]] static auto GetTriangleTest(bool bWithRadius)
    {
        return bWithRadius ? &CheckRayIntersectionWithRadius : &CheckRayIntersectionNoRadius;
    }

    static bool CheckRayIntersectionEnvColPrim(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                               std::span<PSEnvColPrim* const> prims,
                                               std::span<PSEnvColPrimInstances* const> instances,
                                               float& fMaxK, PSEnvRayContact& contact);

    /// Finds the point of a triangle within an arc's sector that is nearest to the centre. If that
    /// is no farther than `fDist`, lowers `fDist` and writes the point.
    static bool TestArcVsTriangle(const TestArcCircleCollisionIn& in, const BUVector3& v0,
                                  const BUVector3& v1, const BUVector3& v2, float& fDist,
                                  BUVector3& vPoint);

    static bool TriangleTouchesSphere(const PSEnvColTriangleData& tri, const BUSphere& sphere);
    static void GetAABB(const PSEnvMapColTri& tri, BUVector3& vMin, BUVector3& vMax);

    static void FillRaycastVolume(BUAABB& volume, const BUVector3& vStart, const BUVector3& vEnd,
                                  float fExtension)
    {
        volume = BUAABB{Min(vStart, vEnd), Max(vStart, vEnd)}.Grown(fExtension);
    }

    // Between the engine's records and the logic's.

    [[nodiscard]] static PSRayIntersectIn ToQuery(const PSRayIntersectionIn& request);
    [[nodiscard]] static PSRayIntersectionIn ToRequest(const PSRayIntersectIn& query);

    /// Writes what describes a hit, and leaves the header, the handle and the tags alone.
    static void FillHitResult(PSRayIntersectionOut& result, const PSRayIntersectOut& hit,
                              RayIntersectResults_e kind);

    /// A result without a hit that carries the query's handle and tags.
    [[nodiscard]] static PSRayIntersectionOut MakeResult(const PSRayIntersectIn& query);

    static void ConvertColMapTri2GLColTri(GLEnvColTriangle& out, const PSEnvMapColTri& in);

    /// Writes the corners and the planes, and leaves the material and the bits alone.
    static void ComputePrimFromPoints(GLEnvColTriangle& tri, const BUVector3& v0,
                                      const BUVector3& v1, const BUVector3& v2);

    /// Writes as many whole faces of a box, or of a hull's box, as there is room for, with planes
    /// that face outward. Returns the number of triangles; 0 for any other shape.
    static u32 ConvertToTriangles(PSShape* pShape, PSEnvColMaterial* pMaterial,
                                  GLEnvColTriangle* pTriangles, u32 uiRoom);

    // Rays that answer with messages.

    /// The object that such a handle stands for now, or kGameObjHandleInvalid if there is none.
    [[nodiscard]] static GameObjHandle ResolveRayOwner(GameObjHandle hOwner);

    /// One step of kIntersectFlag_ReportAllTriangles: tests a triangle and tells the owner of a
    /// hit.
    static bool ReportTriangleHit(GameObjHandle hOwner, PSEnvMapColTri& tri,
                                  const PSRayIntersectIn& in, PSRayIntersectOut& out, float fMaxK,
                                  PSEnvRayContact& contact, bool bWithRadius);

    /// Casts a ray and sends its owner the result, again and again while the owner chains it.
    static void ExecuteDelayedRaycast(const PSRayIntersectIn& query);

    // An object's primitives are numbered through its body's model, then on through its primitive
    // bodies. A number beyond both finds nothing.

    /// Null for a primitive of the object's own body.
    static PSRigidBodyPrim* GetPhysicPrim(GOGameObj* pObj, u32 uiPrimId);
    static PSColModelBC* GetColModel(GOGameObj* pObj, u32 uiPrimId, u32& uiIndexInModel);
    static PSRigidBody* GetColPrimPhys(GOGameObj* pObj, u32 uiPrimId);
    static void RecalculateBitfield(GOGameObj* pObj, u32 uiPrimId);

    /// Moves the primitive's shape to where it belongs, without turning it.
    static void PrecalcPrim(u32 uiPrimId, PSObjColPrim* pPrim, GOGameObj* pObj);

    // Switching a primitive on or off shares the body's mass out anew.

    static void AddPrimFlags(GOGameObj* pObj, u32 uiPrimId, PSPrimFlags_e uiFlags);

    /// Returns whether that switched the primitive off.
    static bool RemovePrimFlags(GOGameObj* pObj, u32 uiPrimId, PSPrimFlags_e uiFlags);

    /// These two leave the primitive bodies alone.
    static void AddPrimFlagsAllPrimitives(GOGameObj* pObj, PSPrimFlags_e uiFlags);
    static void RemovePrimFlagsAllPrimitives(GOGameObj* pObj, PSPrimFlags_e uiFlags);

    // Changes that take effect at once. Those that move a body wake it.

    static void QuickSetActivationState(PSRigidBody* pBody, PSActivationState_e state);
    static void QuickSetMass(PSRigidBody* pBody, float fMass);

    /// 0 for a body that nothing can move.
    [[nodiscard]] static float QuickGetMass(const PSRigidBody* pBody);

    /// With null, the primitives decide it again.
    static void QuickSetCenterOfMass(PSRigidBody* pBody, const BUVector3* pCenter);
    static void QuickSetLinearVelocity(PSRigidBody* pBody, const BUVector3& vVelocity);
    static void QuickSetAngularVelocity(PSRigidBody* pBody, const BUVector3& vVelocity);
    static void QuickApplyForce(PSRigidBody* pBody, const BUVector3& vForce);
    static void QuickApplyTorque(PSRigidBody* pBody, const BUVector3& vTorque);

    /// At the centre of mass if there is no offset.
    static void QuickApplyImpulse(GOGameObj* pObj, PSRigidBody* pBody, const BUVector3* pImpulse,
                                  PSImpulseFlags_e uiImpulseFlags, const BUVector3* pOffset,
                                  PSImpulseFlags_e uiOffsetFlags);

    /// A primitive body keeps no velocity of its bone.
    static void ResetRagdollBoneVelocity(PSRigidBody*) {}

    /// Whether a body's key primitive has passed through the environment on its way from `vFrom` to
    /// `pTo`, or to where it is now. `bCheckMinimumDisplacement` passes over a move too short to
    /// have done so.
    static RayIntersectResults_e TestKeyPhysics(PSRigidBody* pBody, bool bUseSmallThreshold,
                                                bool bCheckMinimumDisplacement,
                                                BUVector3& vDisplacement, PSRayIntersectOut& out,
                                                const BUVector3& vFrom, const BUVector3* pTo);

    /// Brings what a collidable drives up to date with the simulation. It takes a collidable or a
    /// rigid body, whose calls then go straight to its own functions.
    template <class Collidable>
    static void SynchronizeCollidable(Collidable& collidable, float fRatio, float fDeltaTime)
    {
        if (collidable.IsActive())
            collidable.UpdateFrame(fRatio, fDeltaTime);
        collidable.StoreEndOfPhysicData();
    }
};
