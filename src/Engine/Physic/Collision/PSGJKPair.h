#pragma once

#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/Collision/PSVoronoiSimplexSolver.h"

struct PSGJKClosesPointInput {
    float mfMaximumDistanceSq; ///< Cores that are farther apart have no contact.
    BUMatrix mTransform0;
    BUMatrix mTransform1;
};

/// Finds the one contact of two convex shapes: from the distance between their cores, or where
/// those overlap from the penetration solver. Lives on the stack of one test and allocates nothing.
class PSGJKPair {
public:
    /// Why the search for the distance ended.
    enum Exit_e : s32 {
        kExit_None = 0, ///< It ran out of iterations.
        kExit_RepeatedPoint = 1,
        kExit_ReachedSupport = 2,
        kExit_BadSimplex = 3,
        kExit_ShortAxis = 5,
        kExit_AtOrigin = 6,
        kExit_Separated = 10,
        kExit_Converged = 11,
        kExit_Stalled = 12,
        kExit_FullSimplex = 13,
    };

    /// Where the answer came from.
    enum Method_e : s32 {
        kMethod_None = -1,
        kMethod_Distance = 1,
        kMethod_DistanceUnusable = 2,
        kMethod_Penetration = 3,
        kMethod_PenetrationNotDeeper = 8,
        kMethod_PenetrationUnusable = 9,
    };

    PSGJKPair(const PSConvexPrim* pPrim0, const PSConvexPrim* pPrim1)
        : mpPrim0(pPrim0), mpPrim1(pPrim1)
    {
    }

    /// Reports the contact through `pair`. Returns false if there is none, or it was refused.
    bool GetClosestPoints(const PSGJKClosesPointInput& input, const PSCheckColPrimVsPrim& pair);

    /// For shapes that overlap, the point of each that is deepest in the other, in world space, and
    /// the first shape's way out, in its own space. Returns false for shapes that do not.
    static bool CalculatePenetrationDepth(const PSConvexPrim* pPrim0, const PSConvexPrim* pPrim1,
                                          const BUMatrix& transform0, const BUMatrix& transform1,
                                          BUVector3& vDirection, BUVector3& vWitness0,
                                          BUVector3& vWitness1, bool bUseMargin);

    const PSConvexPrim* mpPrim0;
    const PSConvexPrim* mpPrim1;
    float mfCachedSeparatingDistance = 0.0f; ///< The depth of the reported contact.
    u32 muiCurrentIter = 0;
    u32 muiCatchDegeneracies = 1;          ///< Not 0: cores that nearly touch get a second opinion.
    BUVector3 mCachedSeparatingAxis{0.0f}; ///< The search direction, then the contact's normal.
    Exit_e miDegenerateSimplex = kExit_None;
    Method_e miLastUsedMethod = kMethod_None;

private:
    struct Contact {
        BUVector3 vNormal;
        BUVector3 vPointOn1;
        float fDistance;
        bool bValid;
    };

    Exit_e ApproachOrigin(const PSGJKClosesPointInput& input);
    Contact GetContactFromDistance();
    void DeepenContact(const PSGJKClosesPointInput& input, Contact& contact);

    PSVoronoiSimplexSolver mSimplexSolver;
};
