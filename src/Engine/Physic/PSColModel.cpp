/*
 * Keeps what a body knows about its collision primitives as a whole, and answers ray, sphere, arc
 * and model against model tests by trying them one by one. CalculateBitFields sets the mask of
 * active primitives, and has to run before PreCalcData, which merges their flags and builds the
 * bounding sphere from their shapes. The boxes and CheckRBObjCol go by that same mask, while the
 * other queries are told by their caller which primitives to try.
 */
#include "Engine/Physic/PSColModel.h"

#include "Engine/Physic/Collision/PSShape.h"

namespace {

/// Whether a query with these masks and options sees a primitive.
bool IsSelected(const PSObjPrimitiveInfo& info, u64 uiWith, u64 uiExclude, u32 uiOptions)
{
    const bool bPassedThrough =
        (uiOptions & kIntersectFlag_SkipNoResponse) && (info.muiCollisionFlagNoCR & uiWith);
    // Exclusion wins over a match: a primitive of type 0b0110 is refused by a query with 0b0010
    // that excludes 0b0100. muiCollisionFlagNoCR counts only if the query asks to skip such
    // primitives.
    return (info.muiCollisionFlagType & uiWith) && !(info.muiCollisionFlagType & uiExclude) &&
           !bPassedThrough;
}

} // namespace

void PSColModelBC::CalculateBitFields()
{
    muiBitFieldFlagsActive = 0;
    // Three primitives with the middle one inactive give 0b101. Those from kMaxActivePrims on have
    // no bit, however active they are.
    for (u32 i = 0; i < BUMin(muiNbPrims, kMaxActivePrims); ++i)
        muiBitFieldFlagsActive |= u32{IsPrimActive(i)} << i;
}

void PSColModelBC::PreCalcData(const BUMatrix* pRootWorldMat)
{
    muiMergedCollisionFlagsType = 0;
    muiMergedCollisionFlagsCollideObj = muiMergedCollisionFlagsCollideEnv = 0;
    // Starts full because it is merged with AND, and keeps only what all the active primitives
    // disable: 0b011 and 0b110 leave 0b010. The masks above are merged with OR and start empty.
    muiMergedCollisionFlagsDisable = ~u64{0};
    // Primitives past the active mask meet no rigid body, but soft bodies read their shapes.
    for (u32 i = kMaxActivePrims; i < muiNbPrims; ++i) {
        if (IsPrimActive(i))
            PrecalcPrim(i, pRootWorldMat);
    }
    // There would be no centre to average, and the division below would be by zero. The sphere
    // keeps its earlier value.
    if (muiBitFieldFlagsActive == 0)
        return;

    BUVector3 vSum = kvZero;
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        const PSObjPrimitiveInfo& info = mpInfo[i];
        muiMergedCollisionFlagsType |= info.muiCollisionFlagType;
        // A primitive barred from one kind of collision adds nothing to that mask, but its type
        // still counts above.
        if (!(info.muiFlags & kPrimFlag_NoObjCollision))
            muiMergedCollisionFlagsCollideObj |= info.muiCollisionFlagCollide;
        if (!(info.muiFlags & kPrimFlag_NoEnvCollision))
            muiMergedCollisionFlagsCollideEnv |= info.muiCollisionFlagCollide;
        muiMergedCollisionFlagsDisable &= info.muiCollisionFlagDisable;

        // Has to come before the sum, which reads the shape's world transform.
        PrecalcPrim(i, pRootWorldMat);
        vSum += mpPrims[i].mpShape->mWorldTransform.Trans();
    }

    // The centre is the mean of the shapes' origins and must be final before any reach is
    // measured, hence the second loop. Origins at x = 0 and 4 with radii 1 and 3 give centre 2 and
    // reaches 3 and 5, so the radius is 5.
    mWorldBSphere = {vSum / static_cast<float>(BUPopCount(muiBitFieldFlagsActive)), 0.0f};
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        const PSShape& shape = *mpPrims[i].mpShape;
        const float fReach =
            Distance(mWorldBSphere.mOrigin, shape.mWorldTransform.Trans()) + shape.mfMaxRadius;
        mWorldBSphere.mfRadius = BUMax(fReach, mWorldBSphere.mfRadius);
    }
}

void PSColModelBC::GetAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) const
{
    // With no active primitive the result is a point at zero, not the inverted bounds of an empty
    // box.
    BUAABB bounds = muiBitFieldFlagsActive ? BUAABB::Empty() : BUAABB{kvZero, kvZero};
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        BUMatrix pose;
        BUAABB box;
        mpPrims[i].FetchWorldTransform(&transform, pose, mpInfo[i].muiFlags & kPrimFlag_Normalize);
        mpPrims[i].mpShape->CalculateAabb(pose, box.mMin, box.mMax);
        bounds.Include(box);
    }
    vMin = bounds.mMin;
    vMax = bounds.mMax;
}

// Merges the boxes stored in the primitives' dynamic data instead of asking the shapes, so it is
// only as fresh as they are. With no active primitive it shrinks to the owner's position.
void PSColModelBC::GetAabb(BUVector3& vMin, BUVector3& vMax, const BUVector3& vOwnerPosition) const
{
    BUAABB bounds =
        muiBitFieldFlagsActive ? BUAABB::Empty() : BUAABB{vOwnerPosition, vOwnerPosition};
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        const PSObjColPrimDynamicData& data = *mpPrims[i].mpDynamicData;
        bounds.Include(BUAABB{data.vMinAabb, data.vMaxAabb});
    }
    vMin = bounds.mMin;
    vMax = bounds.mMax;
}

bool PSColModelBC::TestRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out,
                                       float& fMaxK, u32 uiPrims) const
{
    bool bHit = false;
    // Does not stop at a hit: out and fMaxK go on to the next shape, and the last one to report a
    // hit gives its number. That is the nearest only if each shape accepts hits within fMaxK and
    // lowers it.
    for (const u32 i : PSPrimIndices{uiPrims}) {
        if (!IsSelected(mpInfo[i], in.uiObjCollisionFlags, in.uiObjExcludeCollisionFlags,
                        in.uiIntersectFlag) ||
            !mpPrims[i].mpShape->TestColPrimRayIntersection(in, out, fMaxK))
            continue;
        out.uiPrimID = i;
        // Clears the environment's half of the result, so that a hit left there by an earlier test
        // is not taken for part of this one.
        out.uiCollisionType = 0;
        out.uiEnvColMatIndex = kColMatIndexNone;
        out.hEnvHandle = kEnvironmentHandleInvalid;
        out.pTriangleHit = nullptr;
        bHit = true;
    }
    return bHit;
}

bool PSColModelBC::TestSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut,
                                  u32 uiPrims) const
{
    // Stops at the first primitive that reports a hit, which need not be the nearest.
    for (const u32 i : PSPrimIndices{uiPrims}) {
        if (IsSelected(mpInfo[i], in.uiObjCollisionWithType, in.uiObjExcludeCollisionFlags,
                       in.uiIntersectFlag) &&
            mpPrims[i].mpShape->TestColPrimSphereCast(in, pOut))
            return true;
    }
    return false;
}

bool PSColModelBC::TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist,
                                       BUVector3& vPoint, u32 uiPrims) const
{
    bool bHit = false;
    for (const u32 i : PSPrimIndices{uiPrims}) {
        // The options are 0, so primitives without a response are never skipped here. Every
        // selected shape is tried, even after a hit.
        if (IsSelected(mpInfo[i], in.uiObjCollideWithFlags, in.uiObjExcludeCollisionFlags, 0))
            bHit |= mpPrims[i].mpShape->TestArcIntersection(in, fDist, vPoint);
    }
    return bHit;
}

void PSColModelBC::CheckRBObjCol(const PSColModelBC& other, PSManifold* pManifold) const
{
    // Tries each active primitive against each of the other's, so 3 against 2 make up to 6 shape
    // tests, all filling the same manifold.
    for (const u32 i : PSPrimIndices{muiBitFieldFlagsActive}) {
        for (const u32 j : PSPrimIndices{other.muiBitFieldFlagsActive}) {
            if (!mpInfo[i].CollidesWith(other.mpInfo[j]))
                continue;
            // A pair that collides without a response is still tested, and the shapes are told so
            // through the flag. The numbers follow the order of the call: uiMyPrimId is from this
            // model, uiOtherPrimId from the other.
            PSCheckColPrimVsPrim pair{.pManifold = pManifold,
                                      .uiMyPrimId = i,
                                      .uiOtherPrimId = j,
                                      .bHasContactResponse = mpInfo[i].RespondsTo(other.mpInfo[j])};
            mpPrims[i].mpShape->CheckCollisionRB(other.mpPrims[j].mpShape, pair);
        }
    }
}
