/*
 * Encodes an environment's static scenery for the GPU. SceneryWriter does the work in its
 * constructor: loose meshes become prims, then objects are written, then the instances that point
 * at them. Along the way they append to shared buffers of vertices, display lists and edge lines,
 * and keep the offsets in their records. SubChunks() afterwards wraps the filled buffers and adds
 * the information, material and reflection-plane chunks.
 */
#include "DiscWriter/DWScenery.h"

#include "DiscWriter/DWDisplayList.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"
#include "Engine/Graphics/GRVertexFormat.h"

#include <stdexcept>

namespace {

constexpr u32 kNone = 0xFFFFFFFF;
constexpr size_t kGPUAlignment = 32;
constexpr size_t kHeaderSize = 40;
constexpr u16 kMaterialListVersion = 3;

u32 Count(size_t uiCount)
{
    return static_cast<u32>(uiCount);
}

// Throws rather than cutting the number short: 65,536 would otherwise be stored as 0.
u16 ShortCount(size_t uiCount)
{
    if (uiCount > 0xFFFF)
        throw std::invalid_argument("an environment has too many materials, objects or instances");
    return static_cast<u16>(uiCount);
}

/// Returns where the bytes begin.
u32 AppendForGPU(DWBytes& buffer, const DWBytes& bytes)
{
    // Read before the append. The padding goes after the bytes, so the next block starts aligned:
    // 40 bytes put into an empty buffer begin at 0, and the next block begins at 64.
    const u32 uiOffset = Count(buffer.Size());
    buffer.Bytes(bytes).Align(kGPUAlignment);
    return uiOffset;
}

u32 GetFlags(const DWSceneryMesh& mesh)
{
    // Bit 3 stays clear, and bit 4 is inverted: it is set when the mesh takes no decals. A
    // transparent mesh without decals and with neither of the other two flags gives 1 + 16 = 17.
    return mesh.bTransparent << 0 | mesh.bOutline << 1 | mesh.bInstanceLightmap << 2 |
           !mesh.bTakesDecals << 4;
}

/// An instance's lightmap set is in the format and the list, but not in the vertices.
DWEncodedMesh Encode(const DWSceneryMesh& mesh)
{
    DWVertexLayout layout = mesh.layout;
    // The flag counts as 0 or 1, so it adds one UV set.
    layout.uiUVSets += mesh.bInstanceLightmap;
    DWEncodedMesh encoded = DWEncodeMesh(mesh.mesh, layout);
    // Replaces the vertices alone; the format and the display list keep the additional set, whose
    // values AddLightmapUVs writes for each instance.
    if (mesh.bInstanceLightmap)
        encoded.vertices = DWEncodeMesh(mesh.mesh, mesh.layout).vertices;
    if (!layout.bColors)
        encoded.iVertexFormat |= kVtxFormat_ConstantColor;
    return encoded;
}

BUBox GetBounds(const DWSceneryObject& object, const BUMatrix& transform)
{
    BUAABB bounds = BUAABB::Empty();
    for (const DWSceneryLOD& lod : object.lods) {
        for (const DWSceneryMesh& mesh : lod.meshes) {
            BUBox box = ToBox(mesh.mesh.GetBounds());
            // A mesh that turns to the camera may point in any direction, so its box becomes a
            // cube about the object's origin that contains every rotation. If the box's centre is
            // 3 away and its half-diagonal is 2, each half side is 5.
            if (lod.uiFaceCamera != 0)
                box = {kvZero, BUVector3(Length(box.mOrigin) + Length(box.mHalfDims))};
            bounds.Include(transform.TransformBox(box));
        }
    }
    return ToBox(bounds);
}

template <class Item, class Key>
std::vector<const Item*> GroupedBy(const std::vector<Item>& items, Key Item::*pKey)
{
    // Sorts pointers and so leaves the items in place; they are valid as long as the vector is.
    // Items with equal keys keep their given order.
    std::vector<const Item*> grouped;
    for (const Item& item : items)
        grouped.push_back(&item);
    std::ranges::stable_sort(grouped, {}, pKey);
    return grouped;
}

/// Puts all meshes into one vertex buffer and one buffer of display lists.
class SceneryWriter {
public:
    explicit SceneryWriter(const DWScenery& scenery) : mScenery(scenery)
    {
        // The renderer batches neighbours that share a material or an object.
        for (const DWSceneryMesh* pMesh : GroupedBy(scenery.meshes, &DWSceneryMesh::material))
            AddPrim(*pMesh);
        // Objects are not regrouped, because instances name them by index.
        for (const DWSceneryObject& object : scenery.objects)
            AddObject(object);
        // Has to follow the objects, as AddInstance reads the offsets that AddObject records.
        for (const auto* pInstance : GroupedBy(scenery.instances, &DWSceneryInstance::uiObject))
            AddInstance(*pInstance);
    }

    [[nodiscard]] std::vector<DWChunk> SubChunks() const
    {
        return {{kCMChunkType_RenderOctree_Header, DWBytes().Zeros(kHeaderSize)},
                Info(),
                Materials(),
                {kCMChunkType_RenderOctree_Prims, mPrims},
                {kCMChunkType_RenderOctree_Obj, mObjects},
                {kCMChunkType_RenderOctree_Instances, mInstances},
                {kCMChunkType_RenderOctree_InstancesSpecificData, mSpecificData},
                {kCMChunkType_RenderOctree_InstancesSpecificDataUV, mInstanceUVs},
                {kCMChunkType_RenderOctree_ReflectionPlaneList, ReflectionPlanes()},
                {kCMChunkType_RenderOctree_EdgesLinesStrips, mEdgeStrips},
                {kCMChunkType_RenderOctree_EdgesLinesStripsIdx, mEdgeLists},
                {kCMChunkType_GenSub_VertexList, mVertices},
                {kCMChunkType_GenSub_IndexList, mLists},
                {kCMChunkType_RenderOctree_PrimsBufferIndices, mPrimBuffers},
                {kCMChunkType_RenderOctree_ObjBufferIndices, mObjectBuffers}};
    }

private:
    [[nodiscard]] u32 FindMaterial(const std::string& name) const
    {
        // The index is the material's place in the scenery's own list, the order in which
        // Materials() writes the chunks. Of two materials with one name, the first is found.
        const auto found = std::ranges::find(mScenery.materials, name, &DWScenery::Material::name);
        if (found == mScenery.materials.end())
            throw std::invalid_argument("an environment has no material " + name);
        return Count(found - mScenery.materials.begin());
    }

    /// The fields from the format to the flags, which both kinds of record have.
    void PutDrawing(DWBytes& out, const DWSceneryMesh& mesh, const DWEncodedMesh& encoded)
    {
        out.S32(encoded.iVertexFormat).U32(Count(mesh.mesh.vertices.size()));
        // Appends the display list and writes its offset in one step. The size that follows is the
        // list's own, without the padding added for alignment.
        out.U32(mesh.uiConstantColor).U32(AppendForGPU(mLists, encoded.displayList));
        out.U32(Count(encoded.displayList.Size())).U32(GetFlags(mesh));
    }

    void PutEdges(DWBytes& out, const DWSceneryMesh& mesh, s32 iFormat)
    {
        // The second number is the index of this mesh's first strip, so it must be written before
        // the loop raises the counter. After three earlier strips, a mesh with two lines writes 2
        // and 3 and leaves the counter at 5.
        out.U32(Count(mesh.edgeLines.size())).U32(muiEdgeStripCount);
        for (const std::vector<u16>& line : mesh.edgeLines) {
            DWIndexLayout layout;
            // The lines index the mesh's own vertices, so their index width follows its vertex
            // format.
            layout.indexType = iFormat & kVtxFormat_Index16 ? GX_INDEX16 : GX_INDEX8;
            const DWBytes list = DWDisplayList(layout).Draw(GX_LINESTRIP, line).Finish();
            mEdgeStrips.U32(AppendForGPU(mEdgeLists, list)).U32(Count(list.Size()));
            ++muiEdgeStripCount;
        }
    }

    void AddPrim(const DWSceneryMesh& mesh)
    {
        const DWEncodedMesh encoded = Encode(mesh);
        // Loose meshes have no transform, so their bounds count as they are.
        mBounds.Include(mesh.mesh.GetBounds());
        (mPrims << ToBox(mesh.mesh.GetBounds())).U32(FindMaterial(mesh.material));
        mPrims.U32(AppendForGPU(mVertices, encoded.vertices)).U32(0);
        mPrims.U32(Count(mesh.mesh.vertices.size() * encoded.uiStride));
        PutDrawing(mPrims, mesh, encoded);
        mPrims.U32(0).U32(mesh.uiLightMask).U32(0).U32(0);
        PutEdges(mPrims, mesh, encoded.iVertexFormat);
        mPrims.U32(DWOptionalCRC(mesh.lightmap));
        // One pair for each prim, to keep this list in step with mPrims; mObjectBuffers likewise
        // gets one for each mesh of an object.
        mPrimBuffers.U32(0).U32(0);
    }

    void AddObject(const DWSceneryObject& object)
    {
        // Taken before the record is written, so it is the byte offset where the object begins.
        mObjectOffsets.push_back(Count(mObjects.Size()));
        // Stored squared, as are the distances of the levels below: 10 becomes 100.
        for (const float f : {object.fNearCull, object.fNearFade, object.fFarCull, object.fFarFade})
            mObjects.F32(f * f);
        mObjects.U32(Count(object.lods.size()));
        for (const DWSceneryLOD& lod : object.lods)
            mObjects.F32(BUSqr(lod.fDistance))
                .U32(lod.uiFaceCamera)
                .U32(Count(lod.meshes.size()))
                .U32(0);

        // A second pass, because the headers of all levels come before the first mesh. The meshes
        // follow in the same order, so the mesh counts in the headers tell which level each
        // belongs to.
        for (const DWSceneryLOD& lod : object.lods) {
            for (const DWSceneryMesh& mesh : lod.meshes) {
                const DWEncodedMesh encoded = Encode(mesh);
                mObjects.U32(FindMaterial(mesh.material));
                mObjects.U32(AppendForGPU(mVertices, encoded.vertices)).U32(0);
                PutDrawing(mObjects, mesh, encoded);
                PutEdges(mObjects, mesh, encoded.iVertexFormat);
                mObjectBuffers.U32(0).U32(0);
            }
        }
    }

    void AddInstance(const DWSceneryInstance& instance)
    {
        // at() throws for an index that names no object, which also covers the unchecked look-ups
        // below and in AddLightmaps.
        const BUBox box = GetBounds(mScenery.objects.at(instance.uiObject), instance.transform);
        mBounds.Include(box);
        (mInstances << instance.transform << box).F32(1.0f).U32(mObjectOffsets[instance.uiObject]);
        mInstances.U32(0).U32(0).U32(instance.uiLightMask);
        // An instance without a lightmap stores all ones in place of a table offset.
        mInstances.U32(instance.lightmap.empty() ? kNone : AddLightmaps(instance)).U32(0).U32(0);
    }

    /// Returns the offset of the instance's table.
    u32 AddLightmaps(const DWSceneryInstance& instance)
    {
        // Held back until each level's block is written, so that the offsets end up side by side.
        // For two levels of one mesh each in an empty buffer, the blocks of 8 bytes begin at 0 and
        // 8, the table holds 0 and 8, and 16 is returned.
        DWBytes table;
        for (const DWSceneryLOD& lod : mScenery.objects[instance.uiObject].lods) {
            table.U32(Count(mSpecificData.Size()));
            mSpecificData.U32(DWNameCRC(instance.lightmap));
            for (const DWSceneryMesh& mesh : lod.meshes)
                mSpecificData.U32(mesh.bInstanceLightmap ? AddLightmapUVs(instance, mesh) : 0);
        }
        const u32 uiOffset = Count(mSpecificData.Size());
        mSpecificData.Bytes(table);
        return uiOffset;
    }

    u32 AddLightmapUVs(const DWSceneryInstance& instance, const DWSceneryMesh& mesh)
    {
        DWBytes uvs;
        for (const DWVertex& vertex : mesh.mesh.vertices) {
            // The second UV set is scaled and then shifted into the instance's part of the
            // lightmap: 0.5 with scale 0.25 and offset 0.5 gives 0.625.
            for (const float f :
                 {vertex.uv[1].x * instance.vLightmapScale.x + instance.vLightmapOffset.x,
                  vertex.uv[1].y * instance.vLightmapScale.y + instance.vLightmapOffset.y}) {
                // The values must have the form that the mesh's layout gives its UVs: either fixed
                // point with kVtxShortUVFractionBits fraction bits, or float.
                if (mesh.layout.bShortUVs)
                    uvs.S16(BUFloatToInt<s16>(f * (1 << kVtxShortUVFractionBits)));
                else
                    uvs.F32(f);
            }
        }
        return AppendForGPU(mInstanceUVs, uvs);
    }

    [[nodiscard]] DWChunk Info() const
    {
        const u16 uiVersion = mScenery.uiInfoVersion;
        const auto& cubeMaps = mScenery.cubeMaps;
        // From version 5 on, all cube maps go into a list chunk of their own. Before that the
        // fields hold one CRC, so cube maps after the first are not written.
        const bool bList = uiVersion >= 5;

        DWBytes fields;
        // Versions 3 and up have one more leading field, which shifts all that follows by four
        // bytes.
        if (uiVersion >= 3)
            fields.U32(0);
        fields.U32(0).U32(Count(mScenery.meshes.size()));
        if (!bList)
            fields.U32(cubeMaps.empty() ? 0 : DWNameCRC(cubeMaps[0].texture));
        fields.U16(ShortCount(mScenery.materials.size())).U16(0);
        fields.U16(ShortCount(mScenery.objects.size())).U16(ShortCount(mScenery.instances.size()));
        (fields << (mBounds == BUAABB::Empty() ? BUBox{} : ToBox(mBounds))).U32(0);
        if (!bList)
            return DWChunk(kCMChunkType_Octree_InfoHeader, fields).Version(uiVersion);

        DWChunk list(kCMChunkType_GenSub_CubeMap, DWBytes().U32(Count(cubeMaps.size())));
        for (const DWScenery::CubeMap& cubeMap : cubeMaps)
            list.Payload().U32(cubeMap.uiTypeID).U32(DWNameCRC(cubeMap.texture));
        // The fields and the list become children here, and both the inner record and the outer
        // chunk carry the version.
        const DWChunk record = DWChunk(kCMChunkType_UNUSED, fields).Version(uiVersion);
        return DWChunk(kCMChunkType_Octree_InfoHeader, {record, list}).Version(uiVersion);
    }

    [[nodiscard]] DWChunk Materials() const
    {
        DWChunk list(kCMChunkType_RenderOctree_MaterialList);
        list.Add({kCMChunkType_UNUSED,
                  DWBytes()
                      .U32(Count(mScenery.materials.size()))
                      .Bytes(DWNameTable(mScenery.materials, &DWScenery::Material::name))});
        // The name table is sorted by CRC but holds indices into this order, as do the records
        // written through FindMaterial, so the chunks must stay unsorted.
        for (const DWScenery::Material& material : mScenery.materials)
            list.Add(material.chunk);
        return list.Version(kMaterialListVersion);
    }

    [[nodiscard]] DWBytes ReflectionPlanes() const
    {
        DWBytes out;
        out.U32(Count(mScenery.reflectionPlanes.size()));
        for (const DWScenery::ReflectionPlane& plane : mScenery.reflectionPlanes) {
            out.U32(DWNameCRC(plane.texture));
            for (const BUVector3& vCorner : plane.corners)
                out << vCorner;
        }
        return out;
    }

    // Held by reference, so the scenery must outlive the writer.
    const DWScenery& mScenery;
    // Grows with the loose meshes and the instances. Objects add nothing by themselves, as they
    // have no place until an instance gives them one.
    BUAABB mBounds = BUAABB::Empty();
    DWBytes mPrims, mPrimBuffers, mObjects, mObjectBuffers;
    DWBytes mInstances, mSpecificData, mInstanceUVs;
    DWBytes mVertices, mLists, mEdgeStrips, mEdgeLists;
    // Counts the strips in mEdgeStrips across prims and objects alike.
    u32 muiEdgeStripCount = 0;
    // For each object, by its index in the scenery, the byte offset of its record in mObjects.
    std::vector<u32> mObjectOffsets;
};

} // namespace

std::vector<DWChunk> DWScenery::SubChunks() const
{
    // The writer is a temporary that lasts until the chunks are returned, so each call encodes the
    // scenery afresh.
    return SceneryWriter(*this).SubChunks();
}

DWChunk DWScenery::Chunk() const
{
    DWChunk chunk(kCMChunkType_Env_Render);
    for (const DWChunk& child : SubChunks())
        chunk.Add(child);
    return chunk;
}
