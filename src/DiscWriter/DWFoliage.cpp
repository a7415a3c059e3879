/*
 * Packs foliage meshes and their instances into one library chunk. World and local meshes have
 * different records, but both end in the same mesh data: a header, a display list of quads and the
 * vertices that it indexes. Instances refer to local meshes by index and carry a bounding sphere
 * worked out here from the placed mesh.
 */
#include "DiscWriter/DWFoliage.h"

#include "DiscWriter/DWDisplayList.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWPackage.h"
#include "Engine/Graphics/GRVertexFormat.h"

namespace {

// Describes what the mesh data holds, so it must change together with the vertex writing and the
// index layout in Mesh.
constexpr s32 kVertexFormat = kVtxFormat_Position | kVtxFormat_Color | GRVtxFormatTexSets(1) |
                              kVtxFormat_MatrixIndex | kVtxFormat_Index16;
constexpr u32 kAttributes = 3;
// Bytes for each vertex in the display list: one for the matrix and two for each index, 7 in all.
constexpr u32 kIndexStride = 1 + 2 * kAttributes;
// A matrix index counts rows and a position matrix has three, so layer 2 is stored as 6.
constexpr u32 kRowsPerLayer = 3;

BUSphere Bounds(const DWFoliageMesh& mesh, const BUMatrix& place = BUMatrix::Identity())
{
    std::vector<BUVector3> points;
    for (const DWFoliageQuad& quad : mesh.quads) {
        for (const DWFoliageVertex& vertex : quad)
            points.push_back(place.TransformPoint(vertex.vPosition));
    }
    BUSphere sphere{kvZero, 0.0f};
    // A mesh without quads keeps the empty sphere at the origin.
    if (!points.empty())
        sphere.FromPoints(points.data(), static_cast<u32>(points.size()));
    return sphere;
}

/// The mesh data that follows either record.
DWBytes Mesh(const DWFoliageMesh& mesh)
{
    DWIndexLayout layout{.uiAttributeCount = kAttributes};
    DWBytes vertices;
    std::vector<u16> order;
    for (const DWFoliageQuad& quad : mesh.quads) {
        for (const DWFoliageVertex& vertex : quad) {
            // The matrix list grows by one for each vertex, so its size is the next vertex number.
            // A number too large for 16 bits does not get out: Draw throws when the vertex count
            // exceeds 65535.
            order.push_back(static_cast<u16>(layout.matrices.size()));
            layout.matrices.push_back(static_cast<u8>(vertex.uiLayer * kRowsPerLayer));
            (vertices << vertex.vPosition).U32(vertex.uiColor) << vertex.uv;
        }
    }
    // The NOP and the three bytes of the draw header make four, so the first vertex starts on a
    // word.
    const DWBytes list = DWDisplayList(layout).Nop().Draw(GX_QUADS, order).Finish();

    DWBytes out;
    out.S32(0).S32(kIndexStride).S32(CalculateStride(kVertexFormat));
    // Both sizes come ahead of the two blocks, which lie back to back at the end.
    out.S32(static_cast<s32>(list.Size())).S32(static_cast<s32>(vertices.Size()));
    out.S32(kVertexFormat).Array(mesh.windPower);
    return out.Bytes(list).Bytes(vertices);
}

u32 VertexCount(const DWFoliageMesh& mesh)
{
    // Corners are not shared, even where quads touch: three quads count as 12.
    return static_cast<u32>(4 * mesh.quads.size());
}

DWChunk World(const DWFoliageMesh& mesh, u32 uiTextureCRC)
{
    DWBytes out;
    out.U32(mesh.uiFlags).U32(uiTextureCRC).U32(mesh.uiLightMask).U32(mesh.quads.size());
    out.U32(VertexCount(mesh)).U32(VertexCount(mesh)).U32(VertexCount(mesh)).U32(mesh.uiAlphaRef);
    out.F32(mesh.fStartLODDist).F32(mesh.fEndLODDist) << Bounds(mesh);
    out.F32(1.0f).F32(mesh.fWindApplyFactor).F32(mesh.fWaveFrequency).F32(mesh.fSqrFadeDist);
    out.U16(0).U16(0).Bytes(Mesh(mesh));
    return {kCMChunkType_Foliage_World, out};
}

DWChunk Local(const DWFoliageMesh& mesh, u32 uiTextureCRC)
{
    DWBytes out;
    out.U32(mesh.uiFlags).U32(uiTextureCRC).U32(mesh.quads.size()).U32(VertexCount(mesh));
    out.U32(VertexCount(mesh)).U32(VertexCount(mesh)).U32(mesh.uiAlphaRef).F32(1.0f);
    out.F32(mesh.fWindApplyFactor).F32(mesh.fWaveFrequency).U32(0).Bytes(Mesh(mesh));
    return {kCMChunkType_Foliage_Local, out};
}

} // namespace

DWChunk DWFoliageLibrary::Chunk() const
{
    DWChunk library(kCMChunkType_Gen_FoliageLibrary);
    // The header gives all three counts, also for the sections left out below because they are
    // empty.
    library.Add(DWChunk(kCMChunkType_Foliage_LibraryHeader,
                        DWBytes().S32(world.size()).S32(local.size()).S32(instances.size())));
    if (!world.empty()) {
        DWChunk items(kCMChunkType_Foliage_WorldLibrary);
        for (const DWFoliageMesh& mesh : world)
            items.Add(World(mesh, DWNameCRC(mesh.texture)));
        library.Add(items);
    }
    if (!local.empty()) {
        DWChunk items(kCMChunkType_Foliage_LocalLibrary);
        for (const DWFoliageMesh& mesh : local)
            items.Add(Local(mesh, DWNameCRC(mesh.texture)));
        library.Add(items);
    }
    if (!instances.empty()) {
        DWChunk items(kCMChunkType_Foliage_InstanceLibrary);
        for (const DWFoliageInstance& instance : instances) {
            // The mesh is bounded after it is placed, so rotation and scale count. An index
            // outside the local meshes gets a sphere of radius 1 at the instance's position.
            const BUSphere sphere = instance.uiLocalMesh < local.size()
                                        ? Bounds(local[instance.uiLocalMesh], instance.transform)
                                        : BUSphere{instance.transform.Trans(), 1.0f};
            DWBytes out;
            (out << instance.transform).U32(instance.uiLocalMesh).U32(instance.uiLightMask);
            (out.F32(instance.fStartLODDist).F32(instance.fEndLODDist) << sphere).F32(0.0f);
            out.U16(0).U16(0).U32(0);
            items.Add(DWChunk(kCMChunkType_Foliage_Instance, out));
        }
        library.Add(items);
    }
    return library;
}
