/*
 * Reads a collision map from its chunk: a header of counts and section sizes, then the geometry.
 * Stored indices turn into pointers into arrays that are allocated once at full size, so an array
 * has to be in place before anything that refers to it: materials and shapes before primitives,
 * primitives before lists, lists before instances, and all of these and the triangles before the
 * octree's leaves. Counts from the file are checked against the bytes that remain before they size
 * an array. A failed load leaves the map partly filled.
 */
#include "Engine/Physic/Collision/PSCollisionMap.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Physic/Collision/PSShape.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

constexpr u16 kOldVersion = 5;

// The sizes of stored records.
constexpr u32 kCRCEntrySize = 8;
constexpr u32 kMaterialSize = 40;
// A material index, three corners of 12 bytes and the flag bits: 4 + 36 + 4.
constexpr u32 kTriangleSize = 44;
// Shapes differ in length by kind. This lower bound serves to check their count before the array
// is allocated.
constexpr u32 kMinShapeSize = 72;
constexpr u32 kPrimSize = 12;
constexpr u32 kListHeaderSize = 8;
constexpr u32 kInstanceSize = 96;
constexpr u32 kIndexSize = 4;

/// A part of the geometry, followed by its copy for machines with wider pointers.
struct Section {
    // Wider than the stored 32 bits because the old header's sizes are products: 400,000,000
    // primitives of 12 bytes make 4,800,000,000.
    u64 uiSize = 0;
    u32 uiSkippedSize = 0;

    // Moves `in` past the section and its copy, so sections must be taken in the order of the
    // file, even one that is decoded later.
    BUByteReader Take(BUByteReader& in) const
    {
        const BUByteReader section(in.Bytes(uiSize));
        in.Skip(uiSkippedSize);
        return section;
    }
};

struct CMChunkCOctreeInfo {
    Section nodes, prims, lists, instances;
    u32 uiNbColMaterials;
    u32 uiNbPrims; ///< Triangles.
    u32 uiNbShapes;
    u32 uiNbEnvColPrim;
    u32 uiNbEnvPrimList;
    u32 uiNbEnvColInst;
};

void DecodeInfo(BUByteReader& in, CMChunkCOctreeInfo& out)
{
    for (Section* pSection : {&out.nodes, &out.prims, &out.lists, &out.instances})
        *pSection = {in.U32(), in.U32()};
    out.uiNbColMaterials = in.U32();
    out.uiNbPrims = in.U32();
    out.uiNbShapes = in.U32();
    out.uiNbEnvColPrim = in.U32();
    out.uiNbEnvPrimList = in.U32();
    out.uiNbEnvColInst = in.U32();
}

// The old header gives no sizes of copies, so those keep the zeros they start with.
void DecodeInfoV5(BUByteReader& in, CMChunkCOctreeInfo& out)
{
    in.Skip(sizeof(u32));
    out.uiNbPrims = in.U32();
    out.nodes.uiSize = in.U32();
    out.uiNbColMaterials = in.U32();
    in.Skip(4 * sizeof(u32));
    out.uiNbShapes = in.U32();
    out.uiNbEnvColPrim = in.U32();
    const u32 uiInstanceOffset = in.U32();
    out.uiNbEnvColInst = in.U32();
    const u32 uiListOffset = in.U32();
    out.uiNbEnvPrimList = in.U32();

    out.prims.uiSize = u64{out.uiNbEnvColPrim} * kPrimSize;
    // The size comes from two offsets, as the lists fill the space up to the instances: from 1200
    // to 1520 there are 320 bytes of them.
    out.lists.uiSize = uiInstanceOffset - uiListOffset;
    out.instances.uiSize = u64{out.uiNbEnvColInst} * kInstanceSize;
}

GLEnvColTriangleFlags_e ToTriangleBits(u32 uiStored)
{
    // The file keeps the edges in bits 0 to 2, the corners in bits 8 to 10 and the sides in bit 16.
    constexpr u32 kStoredPointShift = 8;
    constexpr u32 kStoredTwoSidedBit = 1 << 16;

    using Data = PSEnvColTriangleData;
    // A stored 0x10401 has bits 16, 10 and 0 set: two-sided, with the flags of corner 2 and edge
    // 0. Stored bits outside the three groups are dropped.
    GLEnvColTriangleFlags_e uiBits =
        uiStored & kStoredTwoSidedBit ? kEnvColTriFlag_2Sided : kEnvColTriFlag_None;
    for (u32 i = 0; i < 3; ++i) {
        if (uiStored >> i & 1)
            uiBits |= Data::EdgeInteriorFlag(i);
        if (uiStored >> (kStoredPointShift + i) & 1)
            uiBits |= Data::PointInteriorFlag(i);
    }
    return uiBits;
}

/// Allocates for a count from the file, if that many records remain.
template <class T>
bool AllocateFor(BUHeapArray<T>& array, BUByteReader& in, u32 uiCount, u32 uiRecordSize)
{
    if (!in.Expect(uiCount, uiRecordSize))
        return BUFail("a collision map counts more records than it holds");
    array.Allocate(uiCount, kMemoryHeap_Custom);
    return true;
}

/// Reads an index. Null, and the reader fails, if the array has no such element.
template <class T>
T* ReadReference(BUByteReader& in, BUHeapArray<T>& targets)
{
    // A bad index makes the reader fail, so a caller may read a whole record and ask once at its
    // end. Until then the pointer may be null and must not be followed.
    const u32 uiIndex = in.U32();
    return in.Require(uiIndex < targets.GetCount()) ? &targets[uiIndex] : nullptr;
}

/// Where a run of indices lies in its section.
struct IndexRun {
    u64 uiOffset;
    u32 uiCount;
};

/// Turns runs of indices into runs of pointers, which lie one after another in `pointers`.
/// `GetRun(i)` tells where run i is, and `Store(i, span)` takes its pointers.
template <class T, class GetRunFn, class StoreFn>
bool ResolveRuns(const BUByteReader& section, u32 uiNbRuns, BUHeapArray<T>& targets,
                 BUHeapArray<T*>& pointers, GetRunFn GetRun, StoreFn Store)
{
    // The sum has 64 bits, as many 32-bit counts could wrap. A section of 400 bytes holds at most
    // 100 indices, and indices that several runs share count once for each run.
    u64 uiTotal = 0;
    for (u32 i = 0; i < uiNbRuns; ++i)
        uiTotal += GetRun(i).uiCount;
    if (uiTotal > section.Size() / kIndexSize)
        return BUFail("a collision map counts more references than it holds");
    // One allocation serves all the runs, because the stored spans point into it and it must not
    // move.
    pointers.Allocate(static_cast<u32>(uiTotal), kMemoryHeap_Custom);

    T** ppNext = pointers.data();
    for (u32 i = 0; i < uiNbRuns; ++i) {
        const IndexRun run = GetRun(i);
        // The offset of an empty run is not looked at, and its owner keeps the empty span it began
        // with.
        if (run.uiCount == 0)
            continue;
        Store(i, std::span(ppNext, run.uiCount));
        BUByteReader in = section.At(run.uiOffset);
        for (u32 j = 0; j < run.uiCount; ++j)
            *ppNext++ = ReadReference(in, targets);
        if (!in.Ok())
            return BUFail("a collision map refers to an element that it does not have");
    }
    return true;
}

} // namespace

// Holds what the load alone needs: the decoded header, and the shapes by their index in the file.
// ReadInfo must come first, since ReadGeometry takes its counts and section sizes from it.
class PSCollisionMapBC::Loader {
public:
    explicit Loader(PSCollisionMapBC& map) : mMap(map) {}

    bool ReadInfo(LDPayload& in);
    bool ReadGeometry(BUByteReader& in);

private:
    /// A leaf stores a count for each of these, then an offset for each.
    enum LeafLists_e : u32 { kList_Triangles, kList_Instances, kList_Prims, kList_Count };

    bool ReadMaterials(BUByteReader& in);
    bool ReadTriangles(BUByteReader& in);
    bool ReadShapes(BUByteReader& in);
    void BuildShapes(std::span<const BUMatrix> poses);
    bool ReadPrims(BUByteReader in);
    bool ReadLists(BUByteReader in);
    bool ReadInstances(BUByteReader in);
    bool ReadOctree(const BUByteReader& blob);
    void CopyRayBlocks();

    PSCollisionMapBC& mMap;
    CMChunkCOctreeInfo mInfo{};
    BUHeapArray<PSShape*> mShapes;
};

bool PSCollisionMapBC::Load(LDChunk& chunk, BUStream& stream)
{
    Loader loader(*this);
    LDPayload info = chunk.ReadSubPayload(stream);
    if (!info.Ok() || !loader.ReadInfo(info))
        return false;
    LDPayload geometry = chunk.ReadSubPayload(stream);
    // A map with empty geometry keeps its table of material names while mAttribs stays empty, so
    // an index found by name can lie outside the array.
    return geometry.Ok() && (geometry.Size() == 0 || loader.ReadGeometry(geometry));
}

bool PSCollisionMapBC::Loader::ReadInfo(LDPayload& in)
{
    // The shapes' number by kind and the size of the hulls: the shapes themselves tell both.
    constexpr u32 kShapeTotalsSize = 5 * sizeof(u32);

    if (in.Version() == kOldVersion)
        DecodeInfoV5(in, mInfo);
    else
        DecodeInfo(in, mInfo);
    in.Skip(kShapeTotalsSize);
    if (!in.Expect(mInfo.uiNbColMaterials, kCRCEntrySize))
        return BUFail("the header of a collision map is cut short");

    for (BUCRCTableEntry& entry : mMap.mColMatCRCTable.Allocate(mInfo.uiNbColMaterials)) {
        entry = {in.U32(), in.U32()};
        if (entry.uiID >= mInfo.uiNbColMaterials)
            return BUFail("a collision map names a material that it does not have");
    }
    return true;
}

bool PSCollisionMapBC::Loader::ReadGeometry(BUByteReader& in)
{
    // The nodes lie first in the file but are decoded last, as their leaves refer to triangles,
    // primitives and instances.
    const BUByteReader nodes = mInfo.nodes.Take(in);
    if (!ReadMaterials(in) || !ReadTriangles(in) || !ReadShapes(in))
        return false;

    const BUByteReader prims = mInfo.prims.Take(in);
    const BUByteReader lists = mInfo.lists.Take(in);
    const BUByteReader instances = mInfo.instances.Take(in);
    if (!in.Ok())
        return BUFail("a collision map is cut short");
    return ReadPrims(prims) && ReadLists(lists) && ReadInstances(instances) && ReadOctree(nodes);
}

bool PSCollisionMapBC::Loader::ReadMaterials(BUByteReader& in)
{
    constexpr u32 kUnusedSize = 12;

    if (!AllocateFor(mMap.mAttribs, in, mInfo.uiNbColMaterials, kMaterialSize))
        return false;
    for (PSEnvColMaterial& material : mMap.mAttribs) {
        material.uiTag = in.U16();
        material.uiType = in.U16();
        material.uiFlags = PSEnvColFlags_e(in.U32());
        material.uiCollisionType = in.U64();
        material.fFriction = in.F32();
        material.fHardness = in.F32();
        material.fRebound = in.F32();
        in.Skip(kUnusedSize);
        // The cast holds only for a map that was created as a PSCollisionMap, so a bare
        // PSCollisionMapBC must not be loaded.
        material.pCollisionMap = static_cast<PSCollisionMap*>(&mMap);
        // An infinity or a NaN in one of the three carries into the sum, so one test covers them.
        if (!IsFinite(material.fFriction + material.fHardness + material.fRebound))
            return BUFail("a collision material has a value that is not finite");
    }
    return true;
}

bool PSCollisionMapBC::Loader::ReadTriangles(BUByteReader& in)
{
    if (mInfo.uiNbPrims != 0 && mInfo.uiNbColMaterials == 0)
        return BUFail("a collision map has triangles but no material");
    if (!AllocateFor(mMap.mTriangles, in, mInfo.uiNbPrims, kTriangleSize))
        return false;

    for (PSEnvMapColTri& tri : mMap.mTriangles) {
        const u32 uiMaterial = in.U32();
        // With 5 materials, index 7 gives material 0, which is why triangles need at least one. A
        // primitive with such an index fails the load instead.
        tri.pColMaterial = &mMap.mAttribs[uiMaterial < mInfo.uiNbColMaterials ? uiMaterial : 0];
        const BUVector3 v[] = {ReadVector3(in), ReadVector3(in), ReadVector3(in)};
        if (!IsFinite(v[0]) || !IsFinite(v[1]) || !IsFinite(v[2]))
            return BUFail("a collision triangle has a corner that is not finite");
        tri.mPrim.SetVertices(v[0], v[1], v[2]);
        tri.mPrim.uiBitField = ToTriangleBits(in.U32());
    }
    return true;
}

bool PSCollisionMapBC::Loader::ReadShapes(BUByteReader& in)
{
    if (!AllocateFor(mMap.mShapeDefs, in, mInfo.uiNbShapes, kMinShapeSize))
        return false;

    // The poses wait here until all definitions are read, since the memory for the shapes is sized
    // from their kinds.
    BUHeapArray<BUMatrix> poses(mInfo.uiNbShapes);
    for (u32 i = 0; i < mInfo.uiNbShapes; ++i) {
        const u32 uiKind = in.U32();
        poses[i] = ReadMatrix(in);
        if (uiKind > kCMColPrimType_ConvexHull || !IsFinite(poses[i]))
            return BUFail("a shape of a collision map has a bad kind or pose");
        if (!mMap.mShapeDefs[i].Decode(in, static_cast<CMColPrimTypes_e>(uiKind)))
            return false;
    }
    BuildShapes(poses);
    return true;
}

void PSCollisionMapBC::Loader::BuildShapes(std::span<const BUMatrix> poses)
{
    // Shapes of different kinds lie end to end in one block. If two took 160 and 208 bytes, the
    // block would have 368 and the second shape would start at 160.
    u32 uiSize = 0;
    for (const PSShapeDef& def : mMap.mShapeDefs)
        uiSize += PSShape::GetSizeOf(def.GetKind());
    mMap.mShapeData.AllocateUninitialised(uiSize, kMemoryHeap_Custom);
    mShapes.Allocate(mInfo.uiNbShapes);

    u8* pMemory = mMap.mShapeData.data();
    for (u32 i = 0; i < mInfo.uiNbShapes; ++i) {
        mShapes[i] = mMap.mShapeDefs[i].CreateShape(pMemory);
        // The pose is applied once, at load, with the physics manager's root frame, so the manager
        // must exist by then.
        mShapes[i]->PrecalcData(&gpPhysicMgrPtr->mRootFrame, &poses[i], BUMatrix::Identity(),
                                false);
        pMemory += PSShape::GetSizeOf(mShapes[i]->mShape);
    }
}

bool PSCollisionMapBC::Loader::ReadPrims(BUByteReader in)
{
    if (!AllocateFor(mMap.mEnvColPrims, in, mInfo.uiNbEnvColPrim, kPrimSize))
        return false;
    for (PSEnvColPrim& prim : mMap.mEnvColPrims) {
        PSShape* const* ppShape = ReadReference(in, mShapes);
        prim.mpColMaterial = ReadReference(in, mMap.mAttribs);
        in.Skip(sizeof(prim.muiCount));
        // This check must stand before ppShape is followed, as a bad index leaves it null.
        if (!in.Ok())
            return BUFail("a primitive of a collision map has a bad shape or material");
        prim.mpShape = *ppShape;
    }
    return true;
}

bool PSCollisionMapBC::Loader::ReadLists(BUByteReader in)
{
    const auto GetRun = [&](u32 uiList) {
        // List 3 has its header at byte 24. The count is stored before the offset, while IndexRun
        // takes them the other way round, so the count is read on a line of its own.
        BUByteReader header = in.At(uiList * kListHeaderSize);
        const u32 uiCount = header.U32();
        return IndexRun{header.U32(), uiCount};
    };
    return AllocateFor(mMap.mEnvColPrimLists, in, mInfo.uiNbEnvPrimList, kListHeaderSize) &&
           ResolveRuns(in, mInfo.uiNbEnvPrimList, mMap.mEnvColPrims, mMap.mListedPrims, GetRun,
                       [&](u32 uiList, auto prims) { mMap.mEnvColPrimLists[uiList] = prims; });
}

bool PSCollisionMapBC::Loader::ReadInstances(BUByteReader in)
{
    if (!AllocateFor(mMap.mEnvColPrimInstances, in, mInfo.uiNbEnvColInst, kInstanceSize))
        return false;
    for (PSEnvColPrimInstances& instance : mMap.mEnvColPrimInstances) {
        instance.mAabb = ReadAABB(in);
        instance.mToWorldMat = ReadMatrix(in);
        instance.mpEnvColPrimList = ReadReference(in, mMap.mEnvColPrimLists);
        in.Skip(sizeof(instance.muiCount));
        if (!in.Ok() || !IsFinite(instance.mToWorldMat))
            return BUFail("an instance of a collision map has a bad list or pose");
    }
    return true;
}

bool PSCollisionMapBC::Loader::ReadOctree(const BUByteReader& blob)
{
    BUArray<u32> bodies;
    if (!mMap.mOctree.Decode(blob, bodies))
        return false;
    for (const u32 uiBody : bodies) {
        // Three counts and three offsets take 24 bytes. GetRun below relies on this check and
        // makes none of its own.
        if (!blob.At(uiBody).Expect(2 * kList_Count, sizeof(u32)))
            return BUFail("a leaf of a collision map is cut short");
    }
    mMap.mLeaves.Allocate(bodies.GetCount(), kMemoryHeap_Custom);

    const auto Resolve = [&](LeafLists_e list, auto& targets, auto& pointers, auto member) {
        const auto GetRun = [&](u32 uiLeaf) {
            u32 uiFields[2 * kList_Count];
            blob.At(bodies[uiLeaf]).Array(uiFields);
            // Instances are list 1, so their count is field 1 and their offset field 4. Offsets
            // start from the leaf's body: a body at 1000 with an offset of 24 has its indices at
            // 1024.
            return IndexRun{u64{bodies[uiLeaf]} + uiFields[kList_Count + list], uiFields[list]};
        };
        return ResolveRuns(blob, bodies.GetCount(), targets, pointers, GetRun,
                           [&](u32 uiLeaf, auto run) { mMap.mLeaves[uiLeaf].*member = run; });
    };
    if (!Resolve(kList_Triangles, mMap.mTriangles, mMap.mTriangleRefs, &Leaf::triangles) ||
        !Resolve(kList_Instances, mMap.mEnvColPrimInstances, mMap.mInstanceRefs,
                 &Leaf::instances) ||
        !Resolve(kList_Prims, mMap.mEnvColPrims, mMap.mPrimRefs, &Leaf::prims))
        return false;

    CopyRayBlocks();
    return true;
}

// Works in three passes: over the nodes, to give each leaf its run of blocks; over the leaves, to
// fill the lanes; and over the nodes again, to bound the finished blocks. The blocks hold copies,
// so a triangle that is moved or given another material afterwards has to be copied anew before
// thin rays can notice.
void PSCollisionMapBC::Loader::CopyRayBlocks()
{
    constexpr u32 kLanes = PSRayTriangleBlock::kLanes;
    constexpr u32 kCacheLine = 64;

    // The leaves' blocks follow one another in the leaves' order, which is the nodes' order.
    const std::span<const PSOctreeNode> nodes = mMap.mOctree.GetNodes();
    mMap.mRayLeaves.Allocate(static_cast<u32>(nodes.size()), kMemoryHeap_Custom, kCacheLine);
    BUHeapArray<u32> firstBlocks(mMap.mLeaves.GetCount());
    u32 uiNbBlocks = 0;
    for (u32 uiNode = 0; uiNode < nodes.size(); ++uiNode) {
        if (!nodes[uiNode].IsLeaf())
            continue;
        const u32 uiLeaf = nodes[uiNode].uiIndex;
        const Leaf& leaf = mMap.mLeaves[uiLeaf];
        const auto uiNbTriangles = static_cast<u32>(leaf.triangles.size());
        BUAssert(uiNbTriangles <= RayLeaf::kMaxTriangles); // a leaf's list lies in the file
        mMap.mRayLeaves[uiNode] = {uiNbBlocks, uiNbTriangles,
                                   !leaf.prims.empty() || !leaf.instances.empty()};
        firstBlocks[uiLeaf] = uiNbBlocks;
        // Rounds up, so that no two leaves share a block. With 8 lanes, say, 9 triangles take 2
        // blocks, and an empty leaf takes none.
        uiNbBlocks += (uiNbTriangles + kLanes - 1) / kLanes;
    }
    mMap.mRayBlocks.Allocate(uiNbBlocks, kMemoryHeap_Custom, kCacheLine);
    mMap.mRayHits.Allocate(uiNbBlocks * kLanes, kMemoryHeap_Custom, kCacheLine);
    mMap.mfRayMaxPlaneDist = 0.0f;
    mMap.mfRayMaxNormal = 0.0f;
    for (u32 uiLeaf = 0; uiLeaf < mMap.mLeaves.GetCount(); ++uiLeaf) {
        const std::span<PSEnvMapColTri* const> triangles = mMap.mLeaves[uiLeaf].triangles;
        for (u32 i = 0; i < triangles.size(); ++i) {
            PSEnvMapColTri& tri = *triangles[i];
            const PSEnvColTriangleData& data = tri.mPrim;
            // With 8 lanes, a leaf that starts at block 5 puts its triangle 9 in lane 49 overall,
            // which is lane 1 of block 6.
            const u32 uiLane = firstBlocks[uiLeaf] * kLanes + i;
            mMap.mRayBlocks[uiLane / kLanes].Set(uiLane % kLanes, data.Plane, data.Edges);
            // A triangle listed in several leaves gets a lane for each, and all of them lead to
            // the one record that carries its mark.
            mMap.mRayHits[uiLane] = {&tri, tri.pColMaterial};
            mMap.mfRayMaxPlaneDist = BUMax(mMap.mfRayMaxPlaneDist, BUAbs(data.Plane.mfDist));
            for (u32 a = 0; a < 3; ++a)
                mMap.mfRayMaxNormal = BUMax(mMap.mfRayMaxNormal, BUAbs(data.Plane.mNormal[a]));
        }
    }

    // A leaf's bounds hold those of each of its blocks; those of a leaf without blocks decide
    // nothing.
    mMap.mRayLeafBounds.Allocate(static_cast<u32>(nodes.size()), kMemoryHeap_Custom, kCacheLine);
    for (u32 uiNode = 0; uiNode < nodes.size(); ++uiNode) {
        const RayLeaf& leaf = mMap.mRayLeaves[uiNode];
        const u32 uiLeafBlocks = (leaf.uiNbTriangles + kLanes - 1) / kLanes;
        for (u32 uiBlock = 0; uiBlock < uiLeafBlocks; ++uiBlock) {
            const PSRayBlockBounds block =
                PSBoundRayTriangleBlock(mMap.mRayBlocks[leaf.uiFirstBlock + uiBlock]);
            PSRayBlockBounds& bounds = mMap.mRayLeafBounds[uiNode];
            // The first block replaces the initial value, which bounds no block and must not enter
            // the join.
            bounds = uiBlock == 0 ? block : PSJoinRayBlockBounds(bounds, block);
        }
    }
}
