/*
 * Serialises navigation meshes into one chunk: the group names, the meshes, an optional octree
 * over the triangles of all meshes, and an optional table with face data. Chunk() drives it;
 * WriteMeshes writes the counts and names and then has WriteMesh append each mesh, while
 * WriteOctree flattens all triangles into one item list. The name table and the octree leaves both
 * refer to a mesh by its place in `meshes`, so the meshes have to be written in that same order.
 */
#include "DiscWriter/DWNavMesh.h"

#include "API/APINavMeshTypes.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWCollisionOctree.h"
#include "DiscWriter/DWMath.h"

#include <map>
#include <stdexcept>

namespace {

BUAABB GetBounds(const DWNavMesh& mesh)
{
    BUAABB bounds = BUAABB::Empty();
    for (const DWTriangle& triangle : mesh.triangles)
        bounds.Include(DWBounds(triangle));
    return bounds;
}

void WriteMesh(DWBytes& out, const DWNavMesh& mesh)
{
    // A neighbour is stored as a triangle's index, so the count is bounded before any index is
    // worked out.
    if (mesh.triangles.size() > kNavMaxLocalNeighbor)
        throw std::length_error("the navigation mesh " + mesh.name + " has too many triangles");

    // An empty mesh has added nothing to its bounds, so it gets a zeroed box instead of a
    // converted empty one.
    out << (mesh.triangles.empty() ? BUBox{} : ToBox(GetBounds(mesh)));
    out.U32(static_cast<u32>(mesh.triangles.size()));

    const auto neighbors = DWFindNeighbors(mesh.triangles);
    for (size_t uiTri = 0; uiTri < mesh.triangles.size(); ++uiTri) {
        const DWTriangle& triangle = mesh.triangles[uiTri];
        out << DWCenter(triangle) << triangle[0] << triangle[1] << triangle[2];
        for (u32 i = 0; i < 3; ++i) {
            const u32 uiOther = neighbors[uiTri][i];
            // Edge i runs from corner i to corner (i + 1) % 3, so edge 2 joins corners 2 and 0.
            // Without a neighbour the triangle stands in for the other one, which avoids indexing
            // with kDWNoNeighbor and makes the centre distance 0.
            const DWTriangle& other = uiOther == kDWNoNeighbor ? triangle : mesh.triangles[uiOther];
            out.U32(uiOther).F32(Distance(triangle[i], triangle[(i + 1) % 3]));
            out.F32(Distance(DWCenter(triangle), DWCenter(other)));
        }
        // With five triangles and three groups, triangles 3 and 4 get kNavIndexNone.
        out.U32(uiTri < mesh.groups.size() ? mesh.groups[uiTri] : kNavIndexNone);
    }
}

DWBytes WriteMeshes(const std::vector<DWNavMesh>& meshes, bool bWithSizes)
{
    DWBytes out;
    out.U32(static_cast<u32>(meshes.size()));
    // Sorts by CRC as it fills, and keeps meshes whose CRCs are equal, in index order.
    std::multimap<u32, u32> names;
    for (u32 i = 0; i < meshes.size(); ++i) {
        names.emplace(BUCRCGenerate(meshes[i].name.c_str()), i);
        if (bWithSizes)
            out.U32(static_cast<u32>(meshes[i].triangles.size() * sizeof(NMNavMeshTriInfos)));
    }
    for (const auto& [uiCRC, uiIndex] : names)
        out.U32(uiCRC).U32(uiIndex);
    for (const DWNavMesh& mesh : meshes)
        WriteMesh(out, mesh);
    return out;
}

DWBytes WriteOctree(const std::vector<DWNavMesh>& meshes)
{
    struct Item {
        u32 uiMesh;
        u32 uiTri;
    };
    std::vector<Item> items;
    BUAABB bounds = BUAABB::Empty();
    for (u32 uiMesh = 0; uiMesh < meshes.size(); ++uiMesh) {
        bounds.Include(GetBounds(meshes[uiMesh]));
        for (u32 uiTri = 0; uiTri < meshes[uiMesh].triangles.size(); ++uiTri)
            items.push_back({uiMesh, uiTri});
    }

    // The octree handles plain item numbers; these two callbacks turn a number back into a mesh
    // and a triangle.
    const auto Touches = [&](u32 uiItem, const BUBox& box) {
        return DWTouches(meshes[items[uiItem].uiMesh].triangles[items[uiItem].uiTri], box);
    };
    const auto WriteLeaf = [&](DWBytes& out, std::span<const u32> held) {
        out.U32(static_cast<u32>(held.size()));
        for (const u32 uiItem : held)
            out.U32(items[uiItem].uiMesh).U32(items[uiItem].uiTri);
    };
    return DWCollisionOctree{static_cast<u32>(items.size()), bounds, Touches, WriteLeaf}.Bytes();
}

} // namespace

DWChunk DWNavMeshMap::Chunk() const
{
    constexpr u16 kLastVersionWithoutSizes = 2;

    DWBytes names;
    DWBytes table;
    DWChunk faceData(kCMChunkType_Env_NavMesh_FaceData);
    for (const DWNavGroup& group : groups) {
        const u32 uiCRC = BUCRCGenerate(group.name.c_str());
        names.U32(uiCRC);
        // A group without data is still listed by name, but adds neither a table row nor face
        // data.
        if (group.data) {
            table.U32(uiCRC).U32(group.data->uiOwnerDataCRC);
            faceData.Add(group.data->Chunk());
        }
    }

    const DWBytes meshData = WriteMeshes(meshes, uiVersion > kLastVersionWithoutSizes);

    // The first two parts are told apart by their order alone.
    constexpr u32 kType = kCMChunkType_Env_NavMesh;
    DWChunk chunk(kType, {DWChunk(kType, names), DWChunk(kType, meshData).Version(uiVersion)});
    if (bOctree)
        chunk.Add(DWChunk(kCMChunkType_Env_NavMesh_Octree, WriteOctree(meshes)));
    if (table.Size() != 0)
        chunk.Add(DWChunk(kCMChunkType_Env_NavMesh_FaceDataTable, table)).Add(faceData);
    return chunk;
}
