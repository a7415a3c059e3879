/*
 * Packs walls, materials and path nodes into one chunk with info, data and graph children. The
 * octree is built before the rest, because info records its byte size and data opens with it. Its
 * leaves name triangles by byte offset into the triangle array that follows, so the triangles must
 * be written in input order and at a fixed size. The graph stands apart and uses nothing from the
 * octree.
 */
#include "DiscWriter/DWSoundOcclusion.h"

#include "BaseUtils/BUCRC.h"
#include "BaseUtils/Math/BUShapes.h"
#include "DiscWriter/DWCollisionOctree.h"
#include "DiscWriter/DWMath.h"

#include <algorithm>

namespace {

// What WritePrim puts out for one triangle: material 4, plane 16, three corners 36, three edge
// planes 48 and the closing word 4, which makes 108. Leaf offsets and the size in the info chunk
// both rest on it, so it must change together with WritePrim.
constexpr u32 kPrimStoredSize = 108;

BUPlane PlaneThrough(const BUVector3& point, BUVector3 normal)
{
    normal.Normalize();
    return BUPlane::Through(point, normal);
}

/// The triangle's plane, its corners, and one plane per edge with its positive side outside.
void WritePrim(DWBytes& out, const DWSoundTriangle& triangle)
{
    const BUVector3* v = triangle.vertices;
    const BUVector3 normal = (v[1] - v[0]) ^ (v[2] - v[0]);
    out.U32(triangle.uiMaterial) << PlaneThrough(v[0], normal);
    for (u32 i = 0; i < 3; ++i)
        out << v[i];
    // For corners (0,0,0), (1,0,0), (0,1,0) the normal is (0,0,1), and the first edge gives
    // (1,0,0) ^ (0,0,1) = (0,-1,0), which points away from the third corner.
    for (u32 i = 0; i < 3; ++i)
        out << PlaneThrough(v[i], (v[(i + 1) % 3] - v[i]) ^ normal);
    out.U32(0); // No ray has tested it.
}

BUAABB Bounds(const DWSoundTriangle& triangle)
{
    BUAABB box = BUAABB::Empty();
    for (const BUVector3& v : triangle.vertices)
        box.InsertPoint(v);
    return box;
}

} // namespace

DWChunk DWSoundOcclusionChunk(const DWSoundOcclusion& occlusion)
{
    const auto uiNbMaterials = static_cast<u32>(occlusion.materials.size());
    const auto uiNbTriangles = static_cast<u32>(occlusion.triangles.size());

    std::vector<std::pair<u32, u32>> table;
    for (u32 i = 0; i < uiNbMaterials; ++i)
        table.emplace_back(BUCRCGenerate(occlusion.materials[i].name.c_str()), i);
    // Sorts by CRC, then by index. The materials themselves stay in input order, which is why each
    // entry carries its index.
    std::ranges::sort(table);

    DWBytes nodes;
    // Without triangles there are no bounds to divide, so the node size in the info chunk is 0.
    if (uiNbTriangles > 0) {
        BUAABB bounds = BUAABB::Empty();
        for (const DWSoundTriangle& triangle : occlusion.triangles)
            bounds.Include(Bounds(triangle));
        const DWCollisionOctree tree{
            .uiNbItems = uiNbTriangles,
            .bounds = bounds,
            .Touches =
                [&](u32 uiItem, const BUBox& box) {
                    // Compares bounds only, so a leaf may list a triangle that merely comes near
                    // its box, but none that enters it is missed.
                    return Bounds(occlusion.triangles[uiItem]).Overlaps(box.ToAABB());
                },
            .WriteLeaf =
                [](DWBytes& out, std::span<const u32> items) {
                    out.U32(static_cast<u32>(items.size()));
                    // Triangle 2 is stored as 216, its byte offset, not as 2.
                    for (const u32 uiItem : items)
                        out.U32(uiItem * kPrimStoredSize);
                },
        };
        nodes = tree.Bytes();
    }

    DWBytes info;
    info.U32(uiNbMaterials).U32(static_cast<u32>(nodes.Size())).U32(0);
    info.U32(uiNbMaterials * 8).U32(uiNbTriangles * kPrimStoredSize).U32(0);
    for (const auto& [uiCRC, uiIndex] : table)
        info.U32(uiCRC).U32(uiIndex);

    DWBytes data;
    if (uiNbTriangles > 0) {
        data.Bytes(nodes);
        for (const DWSoundMaterial& material : occlusion.materials)
            data.U32(material.uiFlags).F32(material.fVolume);
        for (const DWSoundTriangle& triangle : occlusion.triangles)
            WritePrim(data, triangle);
    }

    DWBytes graph;
    u32 uiNbLinks = 0;
    for (const DWSoundPathNode& node : occlusion.nodes)
        uiNbLinks += static_cast<u32>(node.links.size());
    graph.U32(static_cast<u32>(occlusion.nodes.size())).U32(uiNbLinks);
    // Links lie in one shared array, and each node holds its first index and count. Nodes with 2,
    // 0 and 3 links start at 0, 2 and 2. The link loop below must visit the nodes in this same
    // order.
    u32 uiFirst = 0;
    for (const DWSoundPathNode& node : occlusion.nodes) {
        graph << node.position;
        graph.F32(node.fVolume).U32(uiFirst).U32(static_cast<u32>(node.links.size()));
        uiFirst += static_cast<u32>(node.links.size());
    }
    for (const DWSoundPathNode& node : occlusion.nodes) {
        for (const u32 uiTarget : node.links)
            graph.U32(uiTarget).U32(0);
    }

    return DWChunk(kCMChunkType_Env_SoundOcclusion,
                   {DWChunk(kCMChunkType_SoundOctree_Info, info).Version(3),
                    DWChunk(kCMChunkType_SoundOctree_Data, data),
                    DWChunk(kCMChunkType_SoundOctree_Graph, graph)});
}
