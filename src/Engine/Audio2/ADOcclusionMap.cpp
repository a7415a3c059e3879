/*
 * Loads a sound occlusion map from its stream and finds the triangles that a segment hits in it.
 * Load takes three sub-chunks in order: sizes and material names, the data block, then the
 * propagation graph. The octree is stored first in the data block but is built last, because
 * leaves point at triangles and triangles point at materials. A query starts at node 0, CheckNode
 * steps from cell to cell along the ray, and the leaf test appends hits to the caller's array.
 * Queries are const yet stamp the triangles they test, so ray numbers must rise from one ray to
 * the next.
 */
#include "Engine/Audio2/ADOcclusionMap.h"

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Audio2/ADAudioOcclusionMgr.h"
#include "Engine/Loading/LDChunk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u16 kInfoVersion2 = 2;
constexpr u32 kMatEntryStoredSize = 8;
// Flags 4, centre 12, half extents 12, count 4. An inner node takes 28 bytes and eight offsets, so
// this is the least that a node can occupy.
constexpr u32 kLeafStoredSize = 32; ///< Before its entries.
// The root is at depth 0. A child offset that leads back to an ancestor would recurse until this
// limit or the node count stops it.
constexpr u32 kMaxDepth = 32;
// Compared with the dot product of the normal and the unnormalised ray, so the cut-off depends on
// the ray's length as well as its angle.
constexpr float kParallel = 1e-6f;
constexpr float kNoExit = 10000.0f;

// Reads 100 of a stored triangle's 108 bytes: plane 16, corners 36, edge planes 48. LoadPrimChunk
// reads the material index before them and the ray stamp after them.
ADMeshColPrim ReadColPrim(BUByteReader& in)
{
    ADMeshColPrim prim;
    prim.Plane = ReadPlane(in);
    for (BUVector3& vertex : prim.Vertex)
        vertex = ReadVector3(in);
    for (BUPlane& edge : prim.Edges)
        edge = ReadPlane(in);
    return prim;
}

} // namespace

/// The sizes of the data sub-chunk's parts, in bytes.
struct ADOcclusionMapBC::Info {
    u32 uiNbAttribs = 0;
    u32 uiNode32Size = 0;
    u32 uiNode64Size = 0;
    u32 uiAttribSize = 0;
    u32 uiPrim32Size = 0;
    u32 uiPrim64Size = 0;
    bool bVersion2 = false;
    u32 uiPrimOffset = 0; ///< Version 2 only, until the data's size is known.
};

bool ADOcclusionMapBC::Load(LDChunk& chunk, BUStream& stream)
{
    Info info;
    LDChunk sub;
    if (!chunk.RequireSub(sub, stream) || !LoadInfo(sub, stream, info))
        return false;
    if (!chunk.RequireSub(sub, stream))
        return false;
    // An empty data sub-chunk is a valid map: the octree stays empty, queries return at once, and
    // no graph is read.
    if (sub.mChunk.uiSize == 0)
        return true;
    if (!LoadData(sub, stream, info))
        return false;
    return chunk.RequireSub(sub, stream) && LoadGraph(sub, stream);
}

bool ADOcclusionMapBC::LoadInfo(LDChunk& chunk, BUStream& stream, Info& info)
{
    info.bVersion2 = chunk.mChunk.uiVers == kInfoVersion2;
    LDPayload in = chunk.ReadPayload(stream);
    // Version 2 stores offsets into the data instead of sizes. With materials at 640 and triangles
    // at 656, the nodes take 640 bytes and the materials 16; the 64-bit sizes stay 0.
    if (info.bVersion2) {
        info.uiPrimOffset = in.U32();
        in.Skip(sizeof(u32)); // The triangles' count, which their size gives again.
        const u32 uiAttribsOffset = in.U32();
        info.uiNbAttribs = in.U32();
        info.uiNode32Size = uiAttribsOffset;
        info.uiAttribSize = info.uiPrimOffset - uiAttribsOffset;
        // The unsigned subtraction above wraps if the offsets are out of order, so its result must
        // not be used before this check.
        if (!in.Require(uiAttribsOffset <= info.uiPrimOffset))
            return BUFail("sound occlusion puts its materials after its triangles");
    } else {
        info.uiNbAttribs = in.U32();
        info.uiNode32Size = in.U32();
        info.uiNode64Size = in.U32();
        info.uiAttribSize = in.U32();
        info.uiPrim32Size = in.U32();
        info.uiPrim64Size = in.U32();
    }
    if (!in.Ok())
        return BUFail("sound occlusion's information is cut short");
    // Checked before the count sizes an allocation.
    if (!in.Expect(info.uiNbAttribs, kMatEntryStoredSize))
        return BUFail("sound occlusion names %u materials that it has no room for",
                      info.uiNbAttribs);
    std::span<BUCRCTableEntry> entries =
        mAudioOcclusionMatCRCTable.Allocate(info.uiNbAttribs, kMemoryHeap_Custom);
    for (BUCRCTableEntry& entry : entries) {
        entry.uiCRC = in.U32();
        entry.uiID = in.U32();
    }
    // Sorting moves entries away from their stored places, so a material is known by its entry's
    // uiID and not by its position in the table.
    mAudioOcclusionMatCRCTable.Sort();
    return in.Ok();
}

bool ADOcclusionMapBC::LoadData(LDChunk& chunk, BUStream& stream, Info& info)
{
    if (info.bVersion2) {
        const u32 uiSize = static_cast<u32>(chunk.mChunk.uiSize);
        if (uiSize < info.uiPrimOffset)
            return BUFail("sound occlusion's triangles start past its data");
        // The triangles run to the end of the data: 872 bytes with triangles at 656 leave 216,
        // which is two triangles of 108.
        info.uiPrim32Size = uiSize - info.uiPrimOffset;
    }
    if (info.uiAttribSize / CMEnvSoundPrimAttrib::kStoredSize < info.uiNbAttribs)
        return BUFail("sound occlusion has room for fewer materials than its %u", info.uiNbAttribs);

    LDPayload in = chunk.ReadPayload(stream);
    // Summed in 64 bits, since five 32-bit sizes from the stream could wrap and pass the test
    // below.
    const u64 uiNeeded = u64{info.uiNode32Size} + info.uiNode64Size + info.uiAttribSize +
                         info.uiPrim32Size + info.uiPrim64Size;
    if (!in.Ok() || uiNeeded > in.Size())
        return BUFail("sound occlusion's data is cut short");

    const BUByteReader nodes(in.Bytes(info.uiNode32Size));
    in.Skip(info.uiNode64Size);
    BUByteReader attribs(in.Bytes(info.uiAttribSize));
    muiNbAttribs = info.uiNbAttribs;
    // Triangles keep pointers into this array, so it must be filled before them and not be
    // reallocated while they live.
    mpAttribs.Allocate(muiNbAttribs, kMemoryHeap_Custom);
    for (CMEnvSoundPrimAttrib& attrib : mpAttribs) {
        attrib.uiFlags = static_cast<ADOcclusionMatFlags_e>(attribs.U32());
        attrib.fVolume = attribs.F32();
    }
    BUByteReader prims(in.Bytes(info.uiPrim32Size));
    // Must come before InitNode, which checks leaf entries against muiNbPrims and takes the
    // addresses of the loaded triangles.
    if (!LoadPrimChunk(prims, info.uiPrim32Size / ADOcclusionPrim::kStoredSize))
        return false;

    // Every node is at least a leaf's header long, and every entry four bytes.
    if (info.uiNode32Size == 0)
        return true;
    // Upper bounds, so neither array grows during the recursion: 640 bytes of nodes give 21 node
    // slots and 160 leaf entries.
    mpRoot.Allocate(info.uiNode32Size / kLeafStoredSize + 1, kMemoryHeap_Custom);
    mLeafPrims.Allocate(info.uiNode32Size / sizeof(u32), kMemoryHeap_Custom);
    // Nodes are numbered as InitNode reaches them, the root first.
    muiNbNodes = 0;
    muiNbLeafPrims = 0;
    return InitNode(nodes, 0, 0) != ADOctreeNode::kNoChild;
}

bool ADOcclusionMapBC::LoadPrimChunk(BUByteReader& in, u32 uiCount)
{
    muiNbPrims = uiCount;
    // Rounded up: 2500 triangles make three blocks of 1024, 1024 and 452.
    muiPrimChunkCount = (uiCount + kChunkPrimCount - 1) / kChunkPrimCount;
    // The fallback to the first material below needs at least one to exist.
    if (uiCount > 0 && muiNbAttribs == 0)
        return BUFail("sound occlusion has %u triangles and no material", uiCount);
    mppPrims.Allocate(muiPrimChunkCount, kMemoryHeap_Custom);
    for (u32 uiChunk = 0; uiChunk < muiPrimChunkCount; ++uiChunk) {
        BUHeapArray<ADOcclusionPrim>& block = mppPrims[uiChunk];
        block.Allocate(std::min(kChunkPrimCount, uiCount - uiChunk * kChunkPrimCount),
                       kMemoryHeap_Custom);
        for (ADOcclusionPrim& prim : block) {
            u32 uiAttrib = in.U32();
            // Past the materials means the first one.
            if (uiAttrib >= muiNbAttribs)
                uiAttrib = 0;
            prim.pAttrib = &mpAttribs[uiAttrib];
            prim.mPrim = ReadColPrim(in);
            prim.uiCount = in.U32();
        }
    }
    return in.Ok() || BUFail("sound occlusion's triangles are cut short");
}

// Child offsets count from the start of the whole block, so the recursion passes on the block
// itself and not the reader placed at this node.
u32 ADOcclusionMapBC::InitNode(BUByteReader block, u32 uiOffset, u32 uiDepth)
{
    BUByteReader in = block.At(uiOffset);
    if (!in.Ok() || uiDepth > kMaxDepth || muiNbNodes >= mpRoot.GetCount()) {
        BUFail("sound occlusion's octree has a node outside it, or in a loop, at %u", uiOffset);
        return ADOctreeNode::kNoChild;
    }
    // The index is taken before the children are visited, which puts the root at 0, where
    // CheckRayIntersection looks for it.
    const u32 uiIndex = muiNbNodes++;
    ADOctreeNode node{};
    node.uiFlags = in.U32();
    node.origin = ReadVector3(in);
    node.dims = ReadVector3(in);
    std::fill(std::begin(node.puiChilds), std::end(node.puiChilds), ADOctreeNode::kNoChild);
    if (node.IsLeaf()) {
        node.uiNbPrims = in.U32();
        node.uiFirstPrim = muiNbLeafPrims;
        // Nodes may share an offset and be read more than once, so the entries still free are
        // checked as well as the bytes left. The subtraction cannot wrap, as muiNbLeafPrims never
        // passes the array's count.
        if (!in.Expect(node.uiNbPrims, sizeof(u32)) ||
            node.uiNbPrims > mLeafPrims.GetCount() - muiNbLeafPrims) {
            BUFail("a leaf of sound occlusion counts %u triangles past its end", node.uiNbPrims);
            return ADOctreeNode::kNoChild;
        }
        for (u32 i = 0; i < node.uiNbPrims; ++i) {
            const u32 uiEntry = in.U32();
            // Entries are byte offsets into the stored triangles: 324 is triangle 3, while 330 is
            // refused because it falls 6 bytes into one.
            const u32 uiPrim = uiEntry / ADOcclusionPrim::kStoredSize;
            if (uiEntry % ADOcclusionPrim::kStoredSize != 0 || uiPrim >= muiNbPrims) {
                BUFail("a leaf of sound occlusion names a triangle at byte %u", uiEntry);
                return ADOctreeNode::kNoChild;
            }
            mLeafPrims[muiNbLeafPrims++] = &GetPrim(uiPrim);
        }
    } else {
        // All eight offsets are stored, even for absent children, whose values are ignored.
        u32 puiOffsets[8];
        in.Array(puiOffsets);
        if (!in.Ok()) {
            BUFail("a node of sound occlusion is cut short at %u", uiOffset);
            return ADOctreeNode::kNoChild;
        }
        for (u32 i = 0; i < 8; ++i) {
            if (!node.HasChild(i))
                continue;
            node.puiChilds[i] = InitNode(block, puiOffsets[i], uiDepth + 1);
            if (node.puiChilds[i] == ADOctreeNode::kNoChild)
                return ADOctreeNode::kNoChild;
        }
    }
    mpRoot[uiIndex] = node;
    return uiIndex;
}

bool ADOcclusionMapBC::LoadGraph(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    const u32 uiNbNodes = in.U32();
    const u32 uiNbLinks = in.U32();
    if (!in.Expect(uiNbNodes, ADProgNodeChunk::kStoredSize))
        return BUFail("sound occlusion's graph counts %u nodes past its end", uiNbNodes);
    const u32 uiKeptNodes = std::min(uiNbNodes, ADPropagationGraph::kMaxNodes);
    ADProgNodeChunk nodes[ADPropagationGraph::kMaxNodes];
    // Records past the limit are still read, because the links follow them in the stream.
    for (u32 i = 0; i < uiNbNodes; ++i) {
        // Braces make the reads happen from left to right, in stored order; arguments in
        // parentheses would not guarantee that.
        const ADProgNodeChunk node{ReadVector3(in), in.F32(), in.U32(), in.U32()};
        if (i < uiKeptNodes)
            nodes[i] = node;
    }
    ADConnectionChunk links[ADPropagationGraph::kMaxConnections];
    u32 uiKeptLinks = 0;
    if (uiNbNodes > 0) {
        if (!in.Expect(uiNbLinks, ADConnectionChunk::kStoredSize))
            return BUFail("sound occlusion's graph counts %u links past its end", uiNbLinks);
        uiKeptLinks = std::min(uiNbLinks, ADPropagationGraph::kMaxConnections);
        for (u32 i = 0; i < uiNbLinks; ++i) {
            const ADConnectionChunk link{in.U32(), in.U32()};
            if (i < uiKeptLinks)
                links[i] = link;
        }
    }
    if (!in.Ok())
        return BUFail("sound occlusion's graph is cut short");
    // Init copies what it needs out of these stack arrays, so the graph keeps no reference to
    // them.
    mNodeGraph.Init({nodes, uiKeptNodes}, {links, uiKeptLinks});
    return true;
}

int ADOcclusionMapBC::FindAudioOcclusionMatIndexFromCRC(u32 uiCRC, bool /*bUnused*/) const
{
    const int iEntry = mAudioOcclusionMatCRCTable.FindEntryIndexByCRC(uiCRC);
    // Returns the stored id, not the place in the sorted table. The id is not checked here;
    // GetMaterial and AudioOcclusionMaterialSetFlags check the index they are given.
    return iEntry < 0 ? -1 : static_cast<int>(mAudioOcclusionMatCRCTable.data()[iEntry].uiID);
}

void ADOcclusionMapBC::AudioOcclusionMaterialSetFlags(u32 uiIndex, ADOcclusionMatFlags_e uiFlags)
{
    if (uiIndex >= muiNbAttribs || mpAttribs[uiIndex].uiFlags == uiFlags)
        return;
    // Triangles point at their material, so the next ray sees the new flags without any change to
    // the triangles.
    mpAttribs[uiIndex].uiFlags = uiFlags;
    gpAudioOcclusionMgrPtr->mbChangesInOcclusionMap = true;
}

void ADOcclusionMapBC::CheckRayIntersection(const ADRayIntersectionIn& in,
                                            ADRayIntersectionOut* pOut, u32& uiCount, u32 uiMax,
                                            u32 uiRayNumber, BUVector3& firstContactPoint,
                                            float& fFirstContactK) const
{
    if (!mpRoot.IsEmpty() && uiCount < uiMax)
        CheckNode(mpRoot[0], in, pOut, uiCount, uiMax, uiRayNumber, firstContactPoint,
                  fFirstContactK);
}

// Walks the children that the segment crosses, in the order it crosses them: from the child it
// enters by, across the nearest of the child's exit planes, until it leaves the parent.
void ADOcclusionMapBC::CheckNode(const ADOctreeNode& node, const ADRayIntersectionIn& in,
                                 ADRayIntersectionOut* pOut, u32& uiCount, u32 uiMax,
                                 u32 uiRayNumber, BUVector3& contactPoint, float& fContactK) const
{
    const BUVector3 p = in.origin - node.origin;
    const BUVector3& ray = in.ray;
    float t = 0.0f;
    // Finds the last of the entry planes that the ray has to cross. With p.x = -10, a half extent
    // of 8 and ray.x = 20, d is 2 and t is 0.1. An origin outside on an axis along which the ray
    // is still or moves away ends the walk, which also keeps a zero out of the division. The test
    // is coarse: a ray can pass it and still miss the box, and the triangle tests decide.
    for (u32 a = 0; a < 3; ++a) {
        const float d = std::fabs(p[a]) - node.dims[a];
        if (d > 0.0f) {
            if (p[a] * ray[a] >= 0.0f)
                return;
            t = std::max(t, d / std::fabs(ray[a]));
        }
    }
    if (node.IsLeaf()) {
        CheckRayIntersectionLeaf(node, in, pOut, uiCount, uiMax, uiRayNumber, contactPoint,
                                 fContactK);
        return;
    }

    const BUVector3 e = p + ray * t;
    // The child is chosen by the side of the centre on which the entry point lies; a point exactly
    // on a middle plane counts as the negative side.
    u32 k = (e.x > 0.0f ? 1u : 0u) | (e.y > 0.0f ? 2u : 0u) | (e.z > 0.0f ? 4u : 0u);
    // q is the ray's origin relative to the current child's centre, which lies half a half extent
    // from the parent's on each axis.
    BUVector3 q = p + node.dims * 0.5f;
    for (u32 a = 0; a < 3; ++a) {
        if (k & (1u << a))
            q[a] -= node.dims[a];
    }
    for (;;) {
        if (node.HasChild(k)) {
            CheckNode(mpRoot[node.puiChilds[k]], in, pOut, uiCount, uiMax, uiRayNumber,
                      contactPoint, fContactK);
            if (uiCount >= uiMax)
                return;
        }
        // For a half extent of 8, p.x = -6 and ray.x = 20, the negative child has q.x = -2 and its
        // exit is at (4 + 2) / 20 = 0.3, the parent's middle plane. After the step q.x is -10 and
        // the exit is at 0.7, the parent's far face.
        u32 uiAxis = 0;
        float fExit = kNoExit;
        for (u32 a = 0; a < 3; ++a) {
            if (ray[a] == 0.0f)
                continue;
            const float half = node.dims[a] * 0.5f;
            const float ta = ray[a] > 0.0f ? (half - q[a]) / ray[a] : -(half + q[a]) / ray[a];
            if (ta < fExit) {
                fExit = ta;
                uiAxis = a;
            }
        }
        const u32 uiBit = 1u << uiAxis;
        const bool bPositive = k & uiBit;
        // The child already lies on the side that the ray heads for, so this exit leaves the
        // parent too. An axis is therefore crossed at most once, and at most four children are
        // visited.
        if (bPositive == (ray[uiAxis] > 0.0f))
            return;
        k ^= uiBit;
        q[uiAxis] += (k & uiBit) ? -node.dims[uiAxis] : node.dims[uiAxis];
    }
}

void ADOcclusionMapBC::CheckRayIntersectionLeaf(const ADOctreeNode& leaf,
                                                const ADRayIntersectionIn& in,
                                                ADRayIntersectionOut* pOut, u32& uiCount, u32 uiMax,
                                                u32 uiRayNumber, BUVector3& contactPoint,
                                                float& fContactK) const
{
    const float fRayLength = in.ray.Length();
    for (const ADOcclusionPrim* pPrim :
         mLeafPrims.Span().subspan(leaf.uiFirstPrim, leaf.uiNbPrims)) {
        if (pPrim->pAttrib->uiFlags & kOcclusionMatFlag_Transparent)
            continue;
        // A triangle can be listed in several leaves; the stamp makes later ones skip it for the
        // same ray. It is set before the test, so a miss is not repeated either. Hits also stop at
        // kADMaxRayHits, even if uiMax is larger.
        if (pPrim->uiCount < uiRayNumber && uiCount < kADMaxRayHits) {
            pPrim->uiCount = uiRayNumber;
            const ADMeshColPrim& prim = pPrim->mPrim;
            const float dn = in.ray * prim.Plane.mNormal;
            if (std::fabs(dn) >= kParallel) {
                // Solves normal * (origin + ray * t) + dist = 0. With normal (0, 0, 1), dist -5,
                // origin z 2 and ray z 6, t is 3 / 6 = 0.5 and the hit is at z 5. The stored
                // distance is then 0.5 * 6 = 3.
                const float t = -(prim.Plane.mNormal * in.origin + prim.Plane.mfDist) / dn;
                const BUVector3 h = in.origin + in.ray * t;
                // The range of t keeps the hit on the segment; the edge planes are positive
                // outside, so a point on an edge still counts as a hit.
                if (t >= 0.0f && t <= 1.0f && prim.Edges[0].GetDist(h) <= 0.0f &&
                    prim.Edges[1].GetDist(h) <= 0.0f && prim.Edges[2].GetDist(h) <= 0.0f) {
                    pOut[uiCount++] = {t * fRayLength, pPrim->pAttrib->fVolume,
                                       pPrim->pAttrib->uiFlags};
                    // Hits are stored in the order of testing, not by distance, so the nearest is
                    // tracked apart. At an equal t the later one replaces it.
                    if (t <= fContactK) {
                        fContactK = t;
                        contactPoint = h;
                    }
                }
            }
        }
        if (uiCount >= uiMax)
            return;
    }
}
