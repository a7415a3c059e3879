#pragma once

#include "API/APIPhysicTypes.h"
#include "BaseUtils/Containers/BUCRCTable.h"
#include "Engine/Physic/Collision/PSObjColPrim.h"

class BUByteReader;
class PSColPrimCache;
class PSManifold;

/// What a primitive is and what it meets, kept apart from its geometry so that filtering is cheap.
struct PSObjPrimitiveInfo {
    static constexpr u8 kNoCorrespondingPrim = 0xFF;

    /// Whether this and a primitive of another body are tested against each other.
    [[nodiscard]] bool CollidesWith(const PSObjPrimitiveInfo& other) const
    {
        return !((muiFlags | other.muiFlags) & kPrimFlag_NoObjCollision) &&
               Meets(&PSObjPrimitiveInfo::muiCollisionFlagCollide, other) &&
               !Meets(&PSObjPrimitiveInfo::muiCollisionFlagDisable, other);
    }

    /// Whether their contacts push, or are only reported.
    [[nodiscard]] bool RespondsTo(const PSObjPrimitiveInfo& other) const
    {
        return !Meets(&PSObjPrimitiveInfo::muiCollisionFlagNoCR, other);
    }

    PSPrimFlags_e muiFlags{};
    BoneID muiBoneIndex = kBoneIDNone;
    /// For a ragdoll's primitive, the one of the object's own model that it stands for.
    u8 muiCorrespondingColPrimIndex = kNoCorrespondingPrim;
    u16 muiSurfaceType = 0;
    u64 muiCollisionFlagType = 0;
    u64 muiCollisionFlagCollide = 0;
    u64 muiCollisionFlagDisable = 0; ///< Types that it never collides with.
    u64 muiCollisionFlagNoCR = 0;    ///< Types that it touches without pushing.

private:
    /// Whether that mask of either names the type of the other.
    [[nodiscard]] bool Meets(u64 PSObjPrimitiveInfo::*puiMask,
                             const PSObjPrimitiveInfo& other) const
    {
        return (this->*puiMask & other.muiCollisionFlagType) ||
               (other.*puiMask & muiCollisionFlagType);
    }
};

/// The primitives through which a rigid body, its owner, collides. Built on the loading thread or
/// the main thread, and the main thread's from then on. See docs/formats/bodies.md.
class PSColModelBC {
public:
    /// Later primitives can have mass, but collide with nothing.
    static constexpr u32 kMaxActivePrims = 32;

    PSColModelBC() = default;
    PSColModelBC(const PSColModelBC&) = delete;
    PSColModelBC& operator=(const PSColModelBC&) = delete;
    ~PSColModelBC() { DeleteColprims(); }

    /// Builds the primitives from that many records, and keeps nothing of the bytes or the names.
    /// Without `bones` all hang on the object itself. `boneByPrimId` receives each record's bone at
    /// the id of the name with the record's index. Ragdoll records refer to `pFullColModel`.
    [[nodiscard]] bool InitCollisionVolumes(u32 uiNbPrims, BUByteReader& in,
                                            std::span<const BUCRCTableEntry> names,
                                            std::span<const BUFrame> bones = {},
                                            std::span<u8> boneByPrimId = {},
                                            const PSColModelBC* pFullColModel = nullptr);

    /// Empties the model, so that it can be built again.
    void ReleaseCollisionVolumes();

    /// Replaces another model's contents. Primitives on bones move to those of `destBones`.
    void Copy(PSColModelBC& dest, std::span<const BUFrame> destBones) const;

    /// Hangs the primitives that have a bone on the frames of another skeleton.
    void RefreshFrames(std::span<const BUFrame> bones);

    /// To be called when a primitive's kPrimFlag_Active has changed.
    void CalculateBitFields();

    /// Poses the active primitives, and merges their masks and their bounds.
    void PreCalcData(const BUMatrix* pRootWorldMat);

    /// Null past the count.
    [[nodiscard]] PSObjColPrim* GetPrim(u32 uiIndex) const
    {
        return uiIndex < muiNbPrims ? mpPrims + uiIndex : nullptr;
    }
    [[nodiscard]] std::span<PSObjPrimitiveInfo> GetInfos() const { return {mpInfo, muiNbPrims}; }

    /// Whether there is such a primitive, with a shape, and it is switched on.
    [[nodiscard]] bool IsPrimActive(u32 uiIndex) const
    {
        return uiIndex < muiNbPrims && (mpInfo[uiIndex].muiFlags & kPrimFlag_Active) &&
               mpPrims[uiIndex].mpShape;
    }

    /// Poses one active primitive.
    void PrecalcPrim(u32 uiIndex, const BUMatrix* pRootWorldMat) const
    {
        mpPrims[uiIndex].PrecalcColPrim(pRootWorldMat,
                                        mpInfo[uiIndex].muiFlags & kPrimFlag_Normalize);
    }

    /// kPrimIdNone for an unknown name.
    [[nodiscard]] u32 FindColPrimIndexFromCRC(u32 uiCRC) const
    {
        return mColPrimsCRCTable.FindID(uiCRC);
    }

    /// The box that it would have under a transform; the origin if no primitive is active.
    void GetAabb(const BUMatrix& transform, BUVector3& vMin, BUVector3& vMax) const;

    /// The box of the last PreCalcData; the given place if no primitive is active.
    void GetAabb(BUVector3& vMin, BUVector3& vMax, const BUVector3& vOwnerPosition) const;

    // Queries against the primitives whose bits are in `uiPrims`. The ray and the arc find the
    // nearest hit; the sphere stops at the first.

    bool TestRayIntersection(const PSRayIntersectIn& in, PSRayIntersectOut& out, float& fMaxK,
                             u32 uiPrims) const;
    bool TestSphereCast(const PSSphereCastIn& in, PSSphereCastOut* pOut, u32 uiPrims) const;
    bool TestArcIntersection(const TestArcCircleCollisionIn& in, float& fDist, BUVector3& vPoint,
                             u32 uiPrims) const;

    /// Offers the manifold the contacts with the model of its second body.
    void CheckRBObjCol(const PSColModelBC& other, PSManifold* pManifold) const;

    /// Fills a body's environment manifolds from its cache.
    void CheckRBEnvCol(PSColPrimCache& cache, std::span<PSManifold* const> manifolds) const;

    u32 muiBitFieldFlagsActive = 0;
    u32 muiNbPrims = 0;
    PSObjPrimitiveInfo* mpInfo = nullptr;
    PSObjColPrim* mpPrims = nullptr;
    BUSphere mWorldBSphere = kEmptyBSphere;

    // Over the active primitives.
    u64 muiMergedCollisionFlagsType = 0;
    u64 muiMergedCollisionFlagsCollideObj = 0;
    u64 muiMergedCollisionFlagsCollideEnv = 0;
    u64 muiMergedCollisionFlagsDisable = 0; ///< The types that all of them refuse.

    BUCRCTable<> mColPrimsCRCTable;

private:
    struct SharedShapeDefs;

    static constexpr BUSphere kEmptyBSphere{kvZero, 0.5f};

    /// Returns the room for the shapes, or null if they are to come from their pools.
    u8* AllocColPrims(u32 uiNbPrims, u32 uiShapesSize);
    void DeleteColprims();

    /// The primitives, their infos and their shapes in one block; null for a single primitive.
    u8* mpColPrimData = nullptr;
    SharedShapeDefs* mpShapeDefs = nullptr; ///< Only if there are hulls, which point into them.
};

using PSColModelImp = PSColModelBC;
class PSColModel final : public PSColModelImp {};

/// The indices of a mask's set bits, lowest first: `for (const u32 i : PSPrimIndices{uiMask})`.
struct PSPrimIndices {
    PSPrimIndices begin() const { return *this; }
    PSPrimIndices end() const { return {0}; }
    u32 operator*() const { return std::countr_zero(uiMask); }
    void operator++() { uiMask &= uiMask - 1; }
    bool operator==(const PSPrimIndices&) const = default;

    u32 uiMask;
};
