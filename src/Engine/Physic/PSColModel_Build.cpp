// Building, copying and emptying a collision model.

#include "Engine/Physic/PSColModel.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Engine/Physic/CMColPrimDef.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/Collision/PSShapeDef.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Platform/Assert.h"

/// A model and its copies share them, and any of these may be the last to go.
struct PSColModelBC::SharedShapeDefs {
    BUHeapArray<PSShapeDef> defs;
    // Starts at one for the model that built the definitions. Copy adds one and DeleteColprims
    // takes one away, so a model with two living copies stands at 3.
    u32 uiNbUsers = 1;
};

namespace {

struct PrimRecord {
    CMColPrimDef def;
    CMColPrimRBDef rigidBody;
    CMColPrimRagdollDef ragdoll;
};

// Each read consumes the stream, so the order here is the stored order and must not change.
// Nothing is checked in between; the result covers all the reads together.
bool Decode(BUByteReader& in, CMColPrimDef& out)
{
    out.uiType = in.Read<CMColPrimTypes_e>();
    out.uiParent = in.U32();
    out.transform = ReadMatrix(in);
    out.uiFlags = PSPrimFlags_e(in.U32());
    out.uiDataFlags = in.U32();
    out.uiCollisionType = in.U64();
    out.uiCollisionCollide = in.U64();
    out.uiCollisionDisable = in.U64();
    out.uiCollisionNoCR = in.U64();
    out.uiSurfaceTypeObj = in.U32();
    // Steps over four stored bytes that are not kept. Without this, whatever follows would be read
    // four bytes too early.
    in.Skip(sizeof(u32));
    return in.Ok();
}

bool Decode(BUByteReader& in, size_t uiNbBones, PrimRecord& out)
{
    Decode(in, out.def);
    // The optional blocks come behind the fixed part, this one first. Values in a braced
    // initialiser are evaluated left to right, so the mass is read before the centre.
    if (out.def.uiDataFlags & CMColPrimDef::kData_RigidBody)
        out.rigidBody = {in.F32(), ReadVector3(in)};
    if (out.def.uiDataFlags & CMColPrimDef::kData_Ragdoll)
        out.ragdoll = {in.U32()};

    if (!in.Ok())
        return BUFail("a collision primitive is cut short");
    if (out.def.uiType > kCMColPrimType_Plane)
        return BUFail("a collision primitive is of the unknown kind %u", out.def.uiType);
    if (!IsFinite(out.def.transform) || !IsFinite(out.rigidBody.vCenterOfMass) ||
        !IsFinite(out.rigidBody.fMass))
        return BUFail("a collision primitive has a place or a mass that is not finite");
    // Without a skeleton there is nothing to index, so a stored parent is dropped, not refused.
    // Otherwise it must be a valid index: with 20 bones, 19 passes and 20 fails.
    if (uiNbBones == 0)
        out.def.uiParent = CMColPrimDef::kNoParent;
    else if (out.def.uiParent != CMColPrimDef::kNoParent && out.def.uiParent >= uiNbBones)
        return BUFail("a collision primitive hangs on the missing bone %u", out.def.uiParent);
    return true;
}

PSObjPrimitiveInfo MakeInfo(const PrimRecord& record, const PSColModelBC* pFullColModel)
{
    const u32 uiName = record.ragdoll.uiCorrespondingColPrimCRC;
    // The name is looked up in the other model's table, so that model must be built before the
    // ragdoll's. Without a model or a name, the index is kPrimIdNone cut to eight bits.
    const bool bCorresponds = pFullColModel && uiName != CMColPrimRagdollDef::kNoPrim;
    return {.muiFlags = record.def.uiFlags,
            .muiBoneIndex = static_cast<u8>(record.def.uiParent),
            .muiCorrespondingColPrimIndex = static_cast<u8>(
                bCorresponds ? pFullColModel->FindColPrimIndexFromCRC(uiName) : kPrimIdNone),
            .muiSurfaceType = static_cast<u16>(record.def.uiSurfaceTypeObj),
            .muiCollisionFlagType = record.def.uiCollisionType,
            .muiCollisionFlagCollide = record.def.uiCollisionCollide,
            .muiCollisionFlagDisable = record.def.uiCollisionDisable,
            .muiCollisionFlagNoCR = record.def.uiCollisionNoCR};
}

void InitPrim(PSObjColPrim& prim, const PrimRecord& record, PSShape* pShape)
{
    prim.mpShape = pShape;
    prim.mfOriginalMass = prim.mfCurrentMass = record.rigidBody.fMass;
    prim.mvCenterOfMass = record.rigidBody.vCenterOfMass;
    prim.mLocalTransform = record.def.transform;
    // Uses the two members set just above, so it has to follow them.
    prim.mvCenterOfMassTransformed = prim.mLocalTransform.TransformVector(prim.mvCenterOfMass);
    if (record.def.uiFlags & kPrimFlag_Active)
        prim.AllocDynamicData();
}

// Copy uses this both to add up the room and to hand it out, so the two always agree. A primitive
// without a shape takes no room.
u32 GetShapeSize(const PSObjColPrim& prim)
{
    return prim.mpShape ? PSShape::GetSizeOf(prim.mpShape->mShape) : 0;
}

/// Takes bytes from the front of a block; null if there is no block.
u8* Take(u8*& pBlock, u32 uiSize)
{
    // Returns the old front and moves the caller's pointer past it: sizes of 48 and 64 yield
    // offsets 0 and 48, and leave the pointer at 112.
    return pBlock ? std::exchange(pBlock, pBlock + uiSize) : nullptr;
}

} // namespace

// Overwrites the pointers without freeing them, so the model must have been emptied by
// DeleteColprims. A single primitive gets two ordinary objects and an empty model none; only from
// two primitives on is there a block.
u8* PSColModelBC::AllocColPrims(u32 uiNbPrims, u32 uiShapesSize)
{
    const BUFrame* pRoot = &gpPhysicMgrPtr->mRootFrame;
    muiNbPrims = uiNbPrims;
    if (uiNbPrims == 1) {
        mpPrims = new PSObjColPrim(pRoot);
        mpInfo = new PSObjPrimitiveInfo;
    }
    if (uiNbPrims <= 1)
        return nullptr;

    // Each part starts on an aligned offset. If the alignment were 16, primitives filling 200
    // bytes would put the infos at 208, and 100 bytes of infos would then put the shapes at 320.
    const size_t uiInfosAt = BUAlignUp(uiNbPrims * sizeof(*mpPrims), kDefaultAlignment);
    const size_t uiShapesAt = BUAlignUp(uiInfosAt + uiNbPrims * sizeof(*mpInfo), kDefaultAlignment);
    mpColPrimData = static_cast<u8*>(BUAlloc(uiShapesAt + uiShapesSize));
    mpPrims = reinterpret_cast<PSObjColPrim*>(mpColPrimData);
    mpInfo = reinterpret_cast<PSObjPrimitiveInfo*>(mpColPrimData + uiInfosAt);
    // The block is raw memory, so the elements must be constructed in place before anything is
    // assigned to them.
    for (u32 i = 0; i < uiNbPrims; ++i) {
        ::new (mpPrims + i) PSObjColPrim(pRoot);
        ::new (mpInfo + i) PSObjPrimitiveInfo;
    }
    return mpColPrimData + uiShapesAt;
}

void PSColModelBC::DeleteColprims()
{
    // The block pointer tells how the memory was obtained, and so how it must be given back. In an
    // empty model both other pointers are null, and deleting them does nothing.
    if (mpColPrimData) {
        for (PSObjColPrim& prim : std::span(mpPrims, muiNbPrims)) {
            // The shape lies inside the block and goes with it, so the destructor must not find
            // it.
            prim.mpShape = nullptr;
            prim.~PSObjColPrim();
        }
        BUFree(mpColPrimData);
    } else {
        delete mpPrims;
        delete mpInfo;
    }
    BUAssert(!mpShapeDefs || mpShapeDefs->uiNbUsers > 0);
    // Comes after the primitives, because hull shapes point into these definitions.
    if (mpShapeDefs && --mpShapeDefs->uiNbUsers == 0)
        delete mpShapeDefs;

    // Leaves a state that can be deleted again, as happens when the destructor runs after
    // ReleaseCollisionVolumes.
    mpColPrimData = nullptr;
    mpPrims = nullptr;
    mpInfo = nullptr;
    mpShapeDefs = nullptr;
    muiNbPrims = muiBitFieldFlagsActive = 0;
}

void PSColModelBC::ReleaseCollisionVolumes()
{
    DeleteColprims();
    mWorldBSphere = kEmptyBSphere;
    muiMergedCollisionFlagsType = muiMergedCollisionFlagsDisable = 0;
    muiMergedCollisionFlagsCollideObj = muiMergedCollisionFlagsCollideEnv = 0;
    mColPrimsCRCTable.Clear();
}

bool PSColModelBC::InitCollisionVolumes(u32 uiNbPrims, BUByteReader& in,
                                        std::span<const BUCRCTableEntry> names,
                                        std::span<const BUFrame> bones, std::span<u8> boneByPrimId,
                                        const PSColModelBC* pFullColModel)
{
    const BUScopedHeap heap(kMemoryHeap_Custom);
    if (!in.Expect(uiNbPrims, CMColPrimDef::kStoredSize))
        return BUFail("a collision model of %u primitives is cut short", uiNbPrims);

    MMAutoWorkBuffer<PrimRecord> records(uiNbPrims);
    BUHeapArray<PSShapeDef> shapeDefs(uiNbPrims);
    u32 uiShapesSize = 0;
    bool bHasHull = false;
    // Decodes everything into temporaries first, which also yields the total size that the shapes
    // need before any of them is created.
    for (u32 i = 0; i < uiNbPrims; ++i) {
        if (!Decode(in, bones.size(), records[i]) ||
            !shapeDefs[i].Decode(in, records[i].def.uiType))
            return false;
        uiShapesSize += PSShape::GetSizeOf(shapeDefs[i].GetKind());
        bHasHull |= shapeDefs[i].GetHullDef() != nullptr;
    }

    // Every check that can refuse the data lies above, so after a failure the model still has its
    // previous primitives.
    DeleteColprims();
    u8* pShapes = AllocColPrims(uiNbPrims, uiShapesSize);
    for (u32 i = 0; i < uiNbPrims; ++i) {
        u8* pShapeMemory = Take(pShapes, PSShape::GetSizeOf(shapeDefs[i].GetKind()));
        InitPrim(mpPrims[i], records[i], shapeDefs[i].CreateShape(pShapeMemory));
        mpInfo[i] = MakeInfo(records[i], pFullColModel);
        // There may be fewer names than primitives, and an id without a place in the caller's
        // array is passed over.
        if (i < names.size() && names[i].uiID < boneByPrimId.size())
            boneByPrimId[names[i].uiID] = static_cast<u8>(mpInfo[i].muiBoneIndex);
    }
    // Hulls point into the definitions, which must therefore outlive this call. Without hulls the
    // array is freed on return.
    if (bHasHull)
        mpShapeDefs = new SharedShapeDefs{std::move(shapeDefs)};

    const std::span<BUCRCTableEntry> ownNames =
        mColPrimsCRCTable.Allocate(static_cast<u32>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        ownNames[i] = names[i];
    mColPrimsCRCTable.Sort();

    RefreshFrames(bones);
    CalculateBitFields();
    return true;
}

void PSColModelBC::Copy(PSColModelBC& dest, std::span<const BUFrame> destBones) const
{
    u32 uiShapesSize = 0;
    for (const PSObjColPrim& prim : std::span(mpPrims, muiNbPrims))
        uiShapesSize += GetShapeSize(prim);

    dest.DeleteColprims();
    u8* pShapes = dest.AllocColPrims(muiNbPrims, uiShapesSize);
    for (u32 i = 0; i < muiNbPrims; ++i) {
        const PSObjColPrim& prim = mpPrims[i];
        PSObjColPrim& copy = *prim.Copy(dest.mpPrims + i, Take(pShapes, GetShapeSize(prim)));
        copy.mvCenterOfMass = prim.mvCenterOfMass;
        copy.mvCenterOfMassTransformed = prim.mvCenterOfMassTransformed;
        // The copy gets dynamic data of its own, so that the two models can be posed
        // independently.
        if (prim.mpDynamicData)
            copy.mpDynamicData = new PSObjColPrimDynamicData(*prim.mpDynamicData);
        dest.mpInfo[i] = mpInfo[i];
    }
    // Copied hulls still point into the same definitions, so the copy counts as a user. The method
    // can be const because the count lies behind a pointer.
    if ((dest.mpShapeDefs = mpShapeDefs))
        ++mpShapeDefs->uiNbUsers;

    dest.RefreshFrames(destBones);
    dest.mColPrimsCRCTable = mColPrimsCRCTable;
    dest.mWorldBSphere = mWorldBSphere;
    // DeleteColprims has cleared these bits in the destination. The infos were copied unchanged,
    // so the source's bits hold for it too.
    dest.muiBitFieldFlagsActive = muiBitFieldFlagsActive;
}

void PSColModelBC::RefreshFrames(std::span<const BUFrame> bones)
{
    for (u32 i = 0; i < muiNbPrims; ++i) {
        const BoneID bone = mpInfo[i].muiBoneIndex;
        // A bone that this skeleton lacks falls back to the root frame, but its index stays in the
        // info, so a later call with a larger skeleton can still use it.
        if (bone != kBoneIDNone && bone < bones.size())
            mpPrims[i].RefreshFrame(bones.data(), bone);
        else
            mpPrims[i].RefreshFrame(&gpPhysicMgrPtr->mRootFrame, kBoneIDNone);
    }
}
