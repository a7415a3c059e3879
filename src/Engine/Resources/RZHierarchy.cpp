/*
 * Decodes a skeleton from its sub-chunks and builds two derived tables from it on demand. Load
 * passes each sub-chunk to the reader for its type, in the order the file has them, and compares
 * bone indices with the bone count only after the last one. Bones must come after their parents,
 * which lets GetStaticFrames compose world matrices in one pass. The lookup of names by index and
 * the static frames are kept once built, so pointers to them hold until Unload.
 */
#include "Engine/Resources/RZHierarchy.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "BaseUtils/Multithread/BUAtomic.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZBulkData.h"
#include "Engine/Resources/RZCRCTableDecode.h"

namespace {

// Bytes per record in the file, not in memory. They turn a payload's size into a count, or test a
// count against the bytes that are left.
constexpr size_t kStoredTransformSize = 40;
constexpr size_t kStoredBlendWeightSize = 12;
constexpr size_t kStoredGroupHeaderSize = 8;

// Shared by all hierarchies, and taken only while a hierarchy's static frames are not built yet.
BUCriticalSection sStaticFramesCritical;

CMHierarchyNode ReadNode(BUByteReader& in)
{
    // The reads must stay inside braces: a braced list is evaluated from left to right, so they
    // follow the order of the file, which function arguments would not guarantee.
    return {ReadMatrix(in), ReadMatrix(in), in.U16(), in.U16(), ReadSphere(in)};
}

RZConstraint ReadConstraint(BUByteReader& in)
{
    // The empty braces zero the limits, so a joint of neither type keeps an identity rotation and
    // zeros, and its record ends here.
    RZConstraint constraint = {{in.U32(), in.U32(), BUQuaternion::Identity()}, {}};
    const u32 uiType = constraint.constraintInfo.uiType;
    if (uiType & (CMConstraint::kType_Hinge | CMConstraint::kType_Cone))
        constraint.constraintInfo.rotation = ReadQuaternion(in);
    // The hinge wins if both bits are set: type 0x6 is read as one rotation and two floats, not
    // three.
    if (uiType & CMConstraint::kType_Hinge)
        constraint.type.hinge = {in.F32(), in.F32()};
    else if (uiType & CMConstraint::kType_Cone)
        constraint.type.cone = {in.F32(), in.F32(), in.F32()};
    return constraint;
}

/// Constraints differ in size, so their number is known only after a walk over them.
bool CountConstraints(BUByteReader in, u32 uiGroupCount, u32& uiTotal)
{
    // The reader is a copy, so the caller's own still stands at the first group after this walk.
    in.Expect(uiGroupCount, kStoredGroupHeaderSize);
    for (u32 uiGroup = 0; uiGroup < uiGroupCount && in.Ok(); ++uiGroup) {
        in.Skip(sizeof(u32));
        // Testing the reader before each constraint ends the walk at the first failed read,
        // however large the stored count is.
        for (u32 uiLeft = in.U32(); uiLeft > 0 && in.Ok(); --uiLeft, ++uiTotal)
            ReadConstraint(in);
    }
    return in.Ok();
}

} // namespace

bool RZHierarchy::Load(LDChunk& chunk, BUStream& stream)
{
    for (LDChunk sub; chunk.ReadSub(sub, stream);) {
        if (!LoadPart(sub, stream))
            return false;
    }
    // The loop may have ended because the stream failed, not because the sub-chunks ran out.
    if (stream.Fail() || !CheckBoneIndices())
        return false;
    // Waits for all parts, because the flag can come from the bones or the info record, and the
    // table needs the bones' names.
    if (muiFlags & kFlag_ScaledAnimation)
        GetBoneIdFromCRCInfo();
    return true;
}

bool RZHierarchy::LoadPart(LDChunk& chunk, BUStream& stream)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_Hierarchy_Bones: return LoadBones(chunk.ReadPayload(stream));
    case kCMChunkType_Hierarchy_Collision: return LoadCollision(chunk, stream);
    case kCMChunkType_Hierarchy_BonesTRS: return LoadRestPose(chunk.ReadPayload(stream));
    case kCMChunkType_Hierarchy_BlendWeights: return LoadBlendWeights(chunk.ReadPayload(stream));
    case kCMChunkType_Hierarchy_BoneConstraints: return LoadConstraints(chunk.ReadPayload(stream));
    case kCMChunkType_Hierarchy_Info: return LoadInfo(chunk.ReadPayload(stream));
    default: return true;
    }
}

bool RZHierarchy::LoadBones(BUByteReader&& in)
{
    // The count is a single byte, which is what limits a hierarchy to 255 bones.
    const u32 uiCount = in.U8();
    muiBSphereBoneIndex = in.U8();
    in.Align(sizeof(float));
    mfBSphereRadiusCorrection = in.F32();
    if (!RZReadCRCTable(in, mBonesCRCTable, uiCount, uiCount))
        return BUFail("the names of the hierarchy's bones are malformed");

    mpNodes.Allocate(uiCount);
    for (u32 i = 0; i < uiCount; ++i) {
        CMHierarchyNode& node = mpNodes[i] = ReadNode(in);
        if (!in.Ok())
            return BUFail("the hierarchy's bones are cut short");
        // Some writers mark a root with a byte's all ones. No bone can be its parent, as a
        // hierarchy has 255 bones at most and a parent comes first.
        if (node.uiParentIndex == kBoneIDNone)
            node.uiParentIndex = CMHierarchyNode::kNoParent;
        // Bone 3 may name 0, 1 or 2 as its parent, or none. Bone 0 can only be a root.
        if (node.uiParentIndex >= i && node.uiParentIndex != CMHierarchyNode::kNoParent)
            return BUFail("bone %u does not come after its parent %u", i, node.uiParentIndex);
        if (node.uiBoneFlags &
            (CMHierarchyNode::kFlag_TranslationNotScaled | CMHierarchyNode::kFlag_NoTranslation))
            muiFlags |= kFlag_ScaledAnimation;
    }
    return true;
}

bool RZHierarchy::LoadCollision(LDChunk& chunk, BUStream& stream)
{
    LDPayload counts = chunk.ReadPayload(stream, 2 * sizeof(u32));
    muiColVersion = counts.Version();
    muiNbColPrims = counts.U32();
    muiNbRagdollPrims = counts.U32();

    // Added in 64 bits, as two counts of 0x80000000 would wrap to 0 in 32 and pass for an empty
    // table.
    const u64 uiTotal = u64{muiNbColPrims} + muiNbRagdollPrims;
    LDPayload names = chunk.ReadPayload(stream, uiTotal * kRZStoredCRCEntrySize);
    if (!counts.Ok() || !RZReadCRCTable(names, mColPrimsCRCTable, uiTotal, uiTotal))
        return BUFail("the names of the hierarchy's collision primitives are malformed");
    // What follows the names stays undecoded until InitColVolumes has a body to fill.
    return RZReadBulk(chunk, stream, chunk.Remaining(stream), mpColPrimsData, kMemoryHeap_All,
                      kDefaultAlignment);
}

bool RZHierarchy::LoadRestPose(BUByteReader&& in)
{
    // The payload has no count of its own: 100 bytes would give two transforms. CheckBoneIndices
    // compares the number with the bones later.
    mpBoneTRS.Allocate(static_cast<u32>(in.Size() / kStoredTransformSize));
    for (CMTransforms& transform : mpBoneTRS)
        transform = ReadTransforms(in);
    return in.Ok();
}

bool RZHierarchy::LoadBlendWeights(BUByteReader&& in)
{
    const u32 uiCount = in.U32();
    // Comes before the allocation, so that a corrupt count cannot ask for a huge array.
    if (!in.Expect(uiCount, kStoredBlendWeightSize))
        return BUFail("the hierarchy's blend weights are cut short");
    mpBonesBlendWeights.Allocate(uiCount);
    for (RZBonesBlendWeight& weight : mpBonesBlendWeights)
        weight = {in.U32(), in.F32(), in.F32()};
    return true;
}

bool RZHierarchy::LoadConstraints(BUByteReader&& in)
{
    muiRagdollConstraintGroupCRC = in.U32();
    const u32 uiGroupCount = in.U32();
    u32 uiTotal = 0;
    // This first pass reads the same bytes as the loop below, which is why that loop does not test
    // the reader again.
    if (!CountConstraints(in, uiGroupCount, uiTotal))
        return BUFail("the hierarchy's constraints are cut short");

    mpConstraintData.Allocate(uiTotal);
    mpConstraintGroups.Allocate(uiGroupCount);
    // All groups share one flat array. With groups of 2 and 3 constraints it has 5 elements, and
    // the second group starts at element 2. The array must not be reallocated while the groups
    // point into it.
    RZConstraint* pNext = mpConstraintData.data();
    for (RZConstraintGroup& group : mpConstraintGroups) {
        group.uiCRC = in.U32();
        group.uiNbConstraints = in.U32();
        group.pConstraints = pNext;
        for (u32 i = 0; i < group.uiNbConstraints; ++i)
            *pNext++ = ReadConstraint(in);
    }
    // A stored 0 selects the first group, if there is one.
    if (muiRagdollConstraintGroupCRC == 0 && uiGroupCount > 0)
        muiRagdollConstraintGroupCRC = mpConstraintGroups[0].uiCRC;
    return true;
}

bool RZHierarchy::LoadInfo(BUByteReader&& in)
{
    // The file has the last word, even against what the bones' own flags have set.
    muiFlags = static_cast<u16>(in.U32());
    mfAnimScale = in.F32();
    return in.Ok() || BUFail("the hierarchy's record is cut short");
}

/// Comes last, as the parts that name bones may precede the bones.
bool RZHierarchy::CheckBoneIndices() const
{
    const u32 uiCount = GetNbNodes();
    // Surplus transforms are accepted; too few are not, unless there are none at all.
    if (!mpBoneTRS.IsEmpty() && mpBoneTRS.GetCount() < uiCount)
        return BUFail("the rest pose has %u of %u bones", mpBoneTRS.GetCount(), uiCount);
    // The test for bones lets an empty hierarchy pass with the default index of 0.
    if (uiCount > 0 && muiBSphereBoneIndex >= uiCount && muiBSphereBoneIndex != kBoneIDNone)
        return BUFail("the bounding sphere is on bone %u of %u", muiBSphereBoneIndex, uiCount);
    for (const RZBonesBlendWeight& weight : mpBonesBlendWeights) {
        if (weight.uiBoneIndex >= uiCount)
            return BUFail("a blend weight is on bone %u of %u", weight.uiBoneIndex, uiCount);
    }
    for (const RZConstraint& constraint : mpConstraintData) {
        const u32 uiBone = constraint.constraintInfo.uiBone;
        if (uiBone >= uiCount)
            return BUFail("a constraint is on bone %u of %u", uiBone, uiCount);
    }
    return true;
}

void RZHierarchy::Unload()
{
    mpFindBoneCRCFromIDInfo.Reset();
    mpStaticFrames.Destroy();
    mpConstraintGroups.Destroy();
    mpConstraintData.Destroy();
    muiNbColPrims = muiNbRagdollPrims = 0;
    // A view into mpColPrimsData, so it is cleared along with that array.
    mpRagdollPrimsData = {};
    mpColPrimsData.Destroy();
    mColPrimsCRCTable.Clear();
    mpBonesBlendWeights.Destroy();
    mpBoneTRS.Destroy();
    mBonesCRCTable.Clear();
    mpNodes.Destroy();
}

const RZFindBoneCRCFromBoneID::Table& RZHierarchy::GetBoneIdFromCRCInfo()
{
    if (!mpFindBoneCRCFromIDInfo) {
        auto pNames = BUMakeOwned<RZFindBoneCRCFromBoneID>();
        // Allocated at full size before the first insertion, because the table is given the
        // addresses of these entries and they must not move.
        pNames->mpBoneData.Allocate(GetNbNodes());
        for (u32 i = 0; i < GetNbNodes(); ++i) {
            RZFindBoneCRCFromIDEntry& entry = pNames->mpBoneData[i];
            entry.uiCRC = mBonesCRCTable[i].uiCRC;
            // The key is the ID in the name entry, not `i`, so the lookup does not depend on the
            // order of the name table.
            entry.uiBoneID = mBonesCRCTable[i].uiID;
            pNames->mBonesCRCFromIDTable.Insert(&entry);
        }

        // Allocating may have let another thread get here first.
        if (!mpFindBoneCRCFromIDInfo)
            mpFindBoneCRCFromIDInfo = std::move(pNames);
    }
    return mpFindBoneCRCFromIDInfo->mBonesCRCFromIDTable;
}

void RZHierarchy::InitFrames(BUFrame* pFrames, BUFrame* pRoot) const
{
    // `pFrames` needs room for GetNbNodes() frames. World matrices are left to the caller.
    for (u32 i = 0; i < GetNbNodes(); ++i) {
        const u16 uiParent = mpNodes[i].uiParentIndex;
        pFrames[i].GetLocalMat() = mpNodes[i].mat;
        pFrames[i].mpParent = uiParent == CMHierarchyNode::kNoParent ? pRoot : &pFrames[uiParent];
        pFrames[i].mpRoot = pRoot;
    }
}

BUFrame* RZHierarchy::GetStaticFrames()
{
    if (!mpStaticFrames.IsEmpty())
        return mpStaticFrames.data();

    const BUScopedLock lock(sStaticFramesCritical);
    // Tested again under the lock, as another thread may have built the frames while this one
    // waited.
    if (mpStaticFrames.IsEmpty()) {
        // The extra frame is the root: 20 bones take 21 frames, with the root at index 20.
        BUHeapArray<BUFrame> frames(GetNbNodes() + 1);
        BUFrame& root = frames.GetLast();
        root.GetLocalMat() = root.GetWorldMat() = BUMatrix::Identity();
        InitFrames(frames.data(), &root);
        // Going in index order means that a parent's world matrix is ready before its children use
        // it.
        for (BUFrame& bone : frames.Span().first(GetNbNodes()))
            bone.GetWorldMat() = bone.GetLocalMat() * bone.mpParent->GetWorldMat();

        // The test at the top takes no lock, so the matrices must be written before the member
        // stops being empty.
        BUMemoryBarrier();
        mpStaticFrames = std::move(frames);
    }
    return mpStaticFrames.data();
}
