/*
 * Builds a navigation map from its chunk. Load reads groups and then meshes, and after them an
 * octree and a table of group data, both optional and accepted only in that order. The order
 * matters: octree items are checked against the triangle counts of the meshes, and group data is
 * matched to groups by CRC. Triangles lie in shared blocks, with each mesh holding a span into
 * one. A step that meets malformed data returns false, and Load passes that on.
 */
#include "Engine/NavMesh/NMNavMeshMap.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"

namespace {

// The sizes of stored records.
constexpr u32 kCRCEntrySize = 8;
constexpr u32 kBoxSize = 24;
// Centre 12 bytes, corners 36, three neighbour entries of 12 each and the group 4 make 88.
// SkipMesh steps by this size while DecodeTriangle reads the fields, so the two must agree.
constexpr u32 kTriangleSize = 88;
constexpr u32 kLeafItemSize = 8;
constexpr u32 kFaceDataEntrySize = 8;

constexpr u32 kMaxTriangles = 0xFFFF;
constexpr u32 kBlockSize = 0x20000;

/// Passes over a mesh record and returns its number of triangles.
u32 SkipMesh(BUByteReader& in)
{
    in.Skip(kBoxSize);
    const u32 uiCount = in.U32();
    in.Require(uiCount <= kMaxTriangles);
    in.Skip(u64{uiCount} * kTriangleSize);
    return in.Ok() ? uiCount : 0;
}

/// The triangles of as many of the next meshes as share a block: at least of one that has any.
u32 PlanBlock(BUByteReader in, u32 uiNbMeshes)
{
    // The reader is a copy, so the caller's position does not move. The size test is passed over
    // while the total is 0, so a mesh larger than kBlockSize still gets a block, and the next mesh
    // ends the plan.
    u32 uiTotal = 0;
    for (u32 i = 0; i < uiNbMeshes; ++i) {
        const u32 uiCount = SkipMesh(in);
        if (uiTotal != 0 && (uiTotal + uiCount) * sizeof(NMNavMeshTriInfos) > kBlockSize)
            break;
        uiTotal += uiCount;
    }
    return uiTotal;
}

bool DecodeTriangle(BUByteReader& in, NMNavMeshTriInfos& tri, size_t uiNbInMesh)
{
    tri.vCenter = ReadVector3(in);
    for (BUVector3& vPoint : tri.pvPoints) {
        vPoint = ReadVector3(in);
        in.Require(IsFinite(vPoint));
    }
    for (u32 i = 0; i < 3; ++i) {
        tri.puiNeighbors[i] = in.U32();
        tri.pfNeighborsLength[i] = in.F32();
        tri.pfNeighborsDistance[i] = in.F32();
        in.Require(tri.puiNeighbors[i] < uiNbInMesh || tri.puiNeighbors[i] > kNavMaxLocalNeighbor);
    }
    tri.uiGroup = in.U32();
    return in.Require(IsFinite(tri.vCenter));
}

} // namespace

NMNavMeshMap::~NMNavMeshMap()
{
    for (const NMNavMeshGroup& group : mGroups) {
        if (group.pParamBlock)
            group.pParamBlock->Release();
    }
}

bool NMNavMeshMap::Load(LDChunk& chunk, BUStream& stream)
{
    if (!LoadGroups(chunk, stream) || !LoadNavMeshes(chunk, stream))
        return false;

    LDChunk sub;
    bool bMore = chunk.ReadSub(sub, stream);
    if (bMore && sub.mChunk.uiType == kCMChunkType_Env_NavMesh_Octree) {
        if (!LoadOctree(sub.ReadPayload(stream)))
            return false;
        bMore = chunk.ReadSub(sub, stream);
    }
    if (bMore && sub.mChunk.uiType == kCMChunkType_Env_NavMesh_FaceDataTable) {
        LDPayload table = sub.ReadPayload(stream);
        if (!table.Ok() || !chunk.RequireSub(sub, stream) || !LoadFaceData(sub, stream, table))
            return false;
    }
    ForgetGroupsWithoutData();
    return !stream.Fail();
}

bool NMNavMeshMap::LoadGroups(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    mGroups.Allocate(static_cast<u32>(in.Size() / sizeof(u32)));
    u32 uiGroup = 0;
    // Sorting moves the entries, so each takes its position in the payload as ID, and that is the
    // index in mGroups.
    for (BUCRCTableEntry& entry : mGroupCRCTable.Allocate(mGroups.GetCount()))
        entry = {in.U32(), uiGroup++};
    mGroupCRCTable.Sort();
    return in.Ok();
}

bool NMNavMeshMap::LoadNavMeshes(LDChunk& chunk, BUStream& stream)
{
    // Later versions list each mesh's size, which its record tells as well.
    constexpr u16 kLastVersionWithoutSizes = 2;

    LDPayload in = chunk.ReadSubPayload(stream);
    const u32 uiNbMeshes = in.U32();
    if (in.Version() > kLastVersionWithoutSizes)
        in.Skip(u64{uiNbMeshes} * sizeof(u32));
    if (!in.Expect(uiNbMeshes, kCRCEntrySize))
        return BUFail("a navigation map counts more meshes than it holds");

    for (BUCRCTableEntry& entry : mNavMeshCRCTable.Allocate(uiNbMeshes)) {
        entry = {in.U32(), in.U32()};
        if (entry.uiID >= uiNbMeshes)
            return BUFail("a navigation map names a mesh that it does not have");
    }
    mNavMeshes.Allocate(uiNbMeshes);
    return LoadNavMesh(in);
}

bool NMNavMeshMap::LoadNavMesh(BUByteReader& in)
{
    std::span<NMNavMeshTriInfos> room;
    u32 uiNbLeft = mNavMeshes.GetCount();
    for (NMNavMesh& mesh : mNavMeshes) {
        BUByteReader ahead = in;
        const u32 uiCount = SkipMesh(ahead);
        if (!ahead.Ok())
            return BUFail("a navigation mesh is cut short or has too many triangles");
        // Blocks are planned to fit exactly, so the room is used up when a new one is needed. The
        // plan starts at this mesh, so the new room holds at least uiCount.
        if (uiCount > room.size()) {
            mTriangleBlocks.Append().AllocateUninitialised(PlanBlock(in, uiNbLeft),
                                                           kMemoryHeap_Custom);
            room = mTriangleBlocks.GetLast().Span();
        }
        mesh = {ReadBox(in), room.first(uiCount)};
        room = room.subspan(uiCount);
        --uiNbLeft;

        in.Skip(sizeof(uiCount));
        for (NMNavMeshTriInfos& tri : mesh.triangles) {
            if (!DecodeTriangle(in, tri, uiCount))
                return BUFail("a navigation triangle has a bad corner or neighbour");
        }
    }
    return true;
}

bool NMNavMeshMap::LoadOctree(const BUByteReader& blob)
{
    BUArray<u32> bodies;
    if (!blob.Ok() || !mOctree.Decode(blob, bodies))
        return false;

    u64 uiNbItems = 0;
    for (const u32 uiBody : bodies)
        uiNbItems += blob.At(uiBody).U32();
    // The sum is 64 bits wide, so 32-bit counts do not wrap it. At 8 bytes an item, a blob of 800
    // bytes allows at most 100 items.
    if (uiNbItems > blob.Size() / kLeafItemSize)
        return BUFail("a navigation octree counts more triangles than it holds");
    mLeaves.Allocate(bodies.GetCount());
    mLeafItems.Allocate(static_cast<u32>(uiNbItems));

    NMNavOctreeInfo* pNext = mLeafItems.data();
    for (u32 uiLeaf = 0; uiLeaf < bodies.GetCount(); ++uiLeaf) {
        BUByteReader in = blob.At(bodies[uiLeaf]);
        const std::span items(pNext, in.U32());
        for (NMNavOctreeInfo& item : items) {
            item = {in.U32(), in.U32()};
            // An unknown mesh counts 0 triangles and fails here as well; GetTriangle relies on
            // this, as it indexes without a test.
            in.Require(item.uiPrimIndex < GetTriCount(item.uiNavMeshIndex));
        }
        if (!in.Ok())
            return BUFail("a navigation octree refers to a triangle that its map does not have");
        mLeaves[uiLeaf] = items;
        pNext += items.size();
    }
    return true;
}

bool NMNavMeshMap::LoadFaceData(LDChunk& chunk, BUStream& stream, BUByteReader& table)
{
    for (LDChunk sub; table.Remaining() >= kFaceDataEntrySize && chunk.ReadSub(sub, stream);) {
        const u32 uiGroup = FindGroupIndexFromCRC(table.U32());
        const u32 uiDataCRC = table.U32();
        // The entry and its sub-chunk have both been read by now, so skipping an unknown group
        // keeps the following pairs in step.
        if (uiGroup == kNavIndexNone)
            continue;

        NMNavMeshGroup& group = mGroups[uiGroup];
        // A group listed twice keeps the later block, and the earlier one is released first.
        if (group.pParamBlock)
            group.pParamBlock->Release();
        group = {uiDataCRC, nullptr};
        gpParamBlockMgrPtr->Load(sub, stream, false, group.pParamBlock);
    }
    return !stream.Fail();
}

void NMNavMeshMap::ForgetGroupsWithoutData()
{
    for (const NMNavMesh& mesh : mNavMeshes) {
        for (NMNavMeshTriInfos& tri : mesh.triangles) {
            // This also catches indices beyond mGroups, which DecodeTriangle lets through. Without
            // a face data table no group has data, and every triangle ends up with none.
            if (!GetGroupData(tri.uiGroup))
                tri.uiGroup = kNavIndexNone;
        }
    }
}
