// Decodes an environment's primitives, objects and instances, and checks all that they refer to.

#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/Environment/GROctreeLoader.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"

#include <algorithm>

namespace {

// Sizes of stored records in bytes, which must match the reads in the Init methods field for
// field. A primitive is a box of 24 bytes and 17 words: 24 + 17 * 4 = 92. A mesh is 11 words, or
// 44 bytes.
constexpr u32 kPrimSize = 92;
constexpr u32 kLODSize = 16;
constexpr u32 kMeshSize = 44;
constexpr u32 kInstanceSize = 120;
constexpr u32 kEdgesLineStripSize = 8;
// Marks a lightmap that is absent, for a primitive's texture, an instance's table or one level in
// that table. Zero cannot serve, since it is a valid offset.
constexpr u32 kNone = 0xFFFFFFFF;

// Counts in elements of T, so bytes for a buffer and strips for the strip array. The sum is formed
// in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 with count 0x20 gives 0x100000010 and is
// refused, where 32 bits would give 0x10.
template <class T>
bool Fits(const BUHeapArray<T>& block, u64 uiOffset, u64 uiCount)
{
    return uiOffset + uiCount <= block.GetCount();
}

// A corner that is not finite puts the reader into its failed state, so the caller notices it at
// its next check and needs no separate result.
BUBox ReadFiniteBox(BUByteReader& in)
{
    const BUBox box = ReadBox(in);
    in.Require(IsFinite(box.GetMin()) && IsFinite(box.GetMax()));
    return box;
}

bool ValidateLists(const GROctreeObjMesh& mesh)
{
    // Edge strips name positions only, so the other attributes are masked out of the format;
    // reading a strip with the mesh's full format would misjudge the size of each vertex entry.
    const s32 iEdgeFormat = mesh.iVertexFormat & (kVtxFormat_Position | kVtxFormat_Indexed);
    return GRDisplayListReader(mesh.displayList, mesh.iVertexFormat).Validate(mesh.uiVertexCount) &&
           std::ranges::all_of(mesh.edgesLS, [&](const GROctreeEdgesLineStrip& strip) {
               return GRDisplayListReader(strip, iEdgeFormat).Validate(mesh.uiVertexCount);
           });
}

bool HasDistortion(const GROctreeObjLOD& lod)
{
    // Material infos are not tested for null here, because InitMesh has refused any mesh without
    // one before instances are decoded.
    return std::ranges::any_of(lod.pMeshes, [](const GROctreeObjMesh& mesh) {
        return mesh.pMaterialInfo->pMaterial->IsDistortion();
    });
}

} // namespace

bool GROctreeLoader::InitEdgesLinesStrips()
{
    // A remainder means a broken record: 20 bytes hold two strips and 4 bytes too many. No bytes
    // at all is valid and gives no strips.
    if (mEdgesLinesStrips.GetCount() % kEdgesLineStripSize != 0)
        return BUFail("an environment's edge lines are cut short");

    BUByteReader in(mEdgesLinesStrips.Span());
    mOctree.mpEdgesLineStrips.Allocate(mEdgesLinesStrips.GetCount() / kEdgesLineStripSize);
    for (GROctreeEdgesLineStrip& strip : mOctree.mpEdgesLineStrips) {
        const u32 uiOffset = in.U32();
        const u32 uiSize = in.U32();
        if (!Fits(mOctree.mpEdgesLineStripsDL, uiOffset, uiSize))
            return BUFail("an environment's edge lines lie outside their buffer");
        // The strip is a view and not a copy, so the display list block must keep its storage for
        // as long as the strips are used.
        strip = mOctree.mpEdgesLineStripsDL.Span().subspan(uiOffset, uiSize);
    }
    return true;
}

// Resolves what a stored mesh refers to into pointers and spans over the octree's buffers. The
// caller must already have set the format, vertex count and flags, because the stride and the
// checks here depend on them.
bool GROctreeLoader::InitMesh(GROctreeObjMesh& mesh, const MeshReferences& references,
                              BUByteReader& bufferIndices)
{
    mesh.pMaterialInfo = mOctree.GetMaterialInfo(references.uiMaterial);
    if (!mesh.pMaterialInfo)
        return BUFail("an environment's mesh has a material that does not exist");
    // A lightmapped mesh gets one texture coordinate set from outside its vertices, so its format
    // must have at least one. The painter relies on this when it subtracts one from the number of
    // sets.
    if (mesh.uiVertexCount == 0 || (mesh.iVertexFormat & kVtxFormat_MatrixIndex) ||
        (mesh.IsLightmapped() && GRGetTexSetCount(mesh.iVertexFormat) == 0))
        return BUFail("an environment's mesh has no vertices, or a format that does not suit it");

    // Each mesh consumes one pair of indices, in the order in which meshes are decoded. Reading
    // more or fewer would give all later meshes the wrong buffers.
    const u32 uiVertexBuffer = bufferIndices.U32();
    const u32 uiListBuffer = bufferIndices.U32();
    if (!bufferIndices.Ok() || uiVertexBuffer >= mOctree.mppVertexBuffers.GetCount() ||
        uiListBuffer >= mOctree.mppDisplayLists.GetCount())
        return BUFail("an environment's mesh has a buffer that does not exist");

    const Block& vertices = mOctree.mppVertexBuffers[uiVertexBuffer];
    const Block& lists = mOctree.mppDisplayLists[uiListBuffer];
    // The stride leaves out the set that a lightmapped mesh lacks. 1000 vertices of 24 bytes at
    // offset 512, for example, need a buffer of at least 24512 bytes.
    if (!Fits(vertices, references.uiVertexOffset, u64{mesh.uiVertexCount} * mesh.GetStride()) ||
        !Fits(lists, references.uiListOffset, references.uiListSize))
        return BUFail("an environment's mesh lies outside its buffers");
    mesh.pVertexBuffer = vertices.data() + references.uiVertexOffset;
    mesh.displayList = lists.Span().subspan(references.uiListOffset, references.uiListSize);

    // With a count of zero the first index is ignored, whatever it holds, and the span stays
    // empty.
    if (references.uiNumEdgesLS > 0) {
        const auto& strips = mOctree.mpEdgesLineStrips;
        if (!Fits(strips, references.uiFirstEdgesLS, references.uiNumEdgesLS))
            return BUFail("an environment's mesh has edge lines that do not exist");
        mesh.edgesLS = strips.Span().subspan(references.uiFirstEdgesLS, references.uiNumEdgesLS);
    }
    // Comes last because it walks the lists set above, against a vertex count already known to fit
    // the buffer.
    return ValidateLists(mesh);
}

bool GROctreeLoader::InitPrims()
{
    // The division ignores a tail shorter than one record: for 3 primitives, 276 to 367 bytes are
    // accepted.
    if (mPrims.GetCount() / kPrimSize != muiPrimCount)
        return BUFail("an environment does not hold the primitives that it counts");

    BUByteReader in(mPrims.Span());
    BUByteReader bufferIndices(mPrimBufferIndices.Span());
    mOctree.mpPrims.Allocate(muiPrimCount);
    for (GROctreePrim& prim : mOctree.mpPrims) {
        MeshReferences references;
        prim.mpOwnerEnv = &mOctree;
        prim.bBox = ReadFiniteBox(in);
        references.uiMaterial = in.U32();
        references.uiVertexOffset = in.U32();
        in.Skip(2 * sizeof(u32));
        prim.iVertexFormat = in.S32();
        prim.uiVertexCount = in.U32();
        prim.uiConstantDiffuse = in.U32();
        references.uiListOffset = in.U32();
        references.uiListSize = in.U32();
        // A primitive has no instance to bring coordinates, so the bit is cleared before InitMesh
        // runs. Left set, it would shorten the stride by one texture set.
        prim.uiFlags = GROctreeMeshFlags_e(in.U32()) & ~kOctreeMeshFlag_InstanceLightmap;
        in.Skip(sizeof(u32));
        prim.uiLightMask = in.U32();
        in.Skip(2 * sizeof(u32));
        references.uiNumEdgesLS = in.U32();
        references.uiFirstEdgesLS = in.U32();
        if (const u32 uiLightmapCRC = in.U32(); uiLightmapCRC != kNone)
            prim.lightmap.Acquire(uiLightmapCRC);

        // The size test above ensures whole records, so only the box can have failed the reader.
        if (!in.Ok())
            return BUFail("an environment's primitive has a bad box");
        if (!InitMesh(prim, references, bufferIndices))
            return false;
    }
    return true;
}

bool GROctreeLoader::InitObjs()
{
    BUByteReader in(mObjs.Span());
    BUByteReader bufferIndices(mObjBufferIndices.Span());
    mOctree.mpObjData.Allocate(muiObjCount);
    mObjOffsets.Allocate(muiObjCount);
    for (u32 i = 0; i < muiObjCount; ++i) {
        // Instances name an object by its byte offset, so each start is noted. Objects are never
        // empty, hence the offsets rise strictly, as the search in InitInstance needs. A first
        // object with one level of two meshes takes 20 + 16 + 2 * 44 = 124 bytes, so the next
        // begins at 124.
        mObjOffsets[i] = static_cast<u32>(in.Position());
        if (!InitObj(in, bufferIndices, mOctree.mpObjData[i]))
            return false;
    }
    return true;
}

bool GROctreeLoader::InitObj(BUByteReader& in, BUByteReader& bufferIndices, GROctreeObj& obj)
{
    obj.fSqrNearCullDistance = in.F32();
    obj.fSqrNearFadeDistance = in.F32();
    obj.fSqrFarCullDistance = in.F32();
    obj.fSqrFarFadeDistance = in.F32();
    const u32 uiNbLODs = in.U32();
    if (uiNbLODs == 0 || uiNbLODs > GROctreeObj::kMaxLODs || !in.Expect(uiNbLODs, kLODSize))
        return BUFail("an environment's object has a bad number of levels of detail");

    u64 uiMeshTotal = 0;
    obj.pLODs.Allocate(uiNbLODs);
    for (GROctreeObjLOD& lod : obj.pLODs) {
        lod.fSqrDistance = in.F32();
        lod.uiFlags = BUFaceCameraFlags_e(in.U32());
        const u32 uiNbMeshes = in.U32();
        in.Skip(sizeof(u32));
        // The meshes of all levels follow the last level record, so the running total is tested
        // and not each count alone. With levels of 3 and 2 meshes, the last test asks for 5 * 44 =
        // 220 bytes. The total has 64 bits, so four 32-bit counts cannot wrap it.
        if (!in.Expect(uiMeshTotal += uiNbMeshes, kMeshSize))
            return BUFail("an environment's object counts more meshes than it holds");
        lod.pMeshes.Allocate(uiNbMeshes);
    }

    // A second loop is needed because no mesh is stored beside its own level. The total tested
    // above covers these reads.
    for (GROctreeObjLOD& lod : obj.pLODs) {
        for (GROctreeObjMesh& mesh : lod.pMeshes) {
            MeshReferences references;
            references.uiMaterial = in.U32();
            references.uiVertexOffset = in.U32();
            in.Skip(sizeof(u32));
            mesh.iVertexFormat = in.S32();
            mesh.uiVertexCount = in.U32();
            mesh.uiConstantDiffuse = in.U32();
            references.uiListOffset = in.U32();
            references.uiListSize = in.U32();
            mesh.uiFlags = GROctreeMeshFlags_e(in.U32());
            references.uiNumEdgesLS = in.U32();
            references.uiFirstEdgesLS = in.U32();
            if (!InitMesh(mesh, references, bufferIndices))
                return false;
        }
    }
    return true;
}

bool GROctreeLoader::InitInstances()
{
    BUByteReader in(mInstances.Span());
    if (!in.Expect(muiInstanceCount, kInstanceSize))
        return BUFail("an environment counts more instances than it holds");

    mOctree.mpInstances.Allocate(muiInstanceCount);
    for (GROctreeObjInstance& instance : mOctree.mpInstances) {
        if (!InitInstance(in, instance))
            return false;

        // SelectLOD picks one level at a time, so only the largest adds to the total: levels of 5,
        // 3 and 1 meshes add 5.
        u32 uiMostMeshes = 0;
        for (const GROctreeObjLOD& lod : instance.pObj->pLODs) {
            uiMostMeshes = BUMax(uiMostMeshes, lod.pMeshes.GetCount());
            // One distorting mesh at any level is enough, so the flag holds whichever level is
            // selected. It is added after InitInstance, which overwrites the flags with the stored
            // ones.
            if (HasDistortion(lod))
                instance.uiFlags |= kOctreeInstanceFlag_Distortion;
        }
        mOctree.muiInstanceMeshTotal += uiMostMeshes;
    }
    return true;
}

bool GROctreeLoader::InitInstance(BUByteReader& in, GROctreeObjInstance& instance)
{
    instance.mpOwnerEnv = &mOctree;
    instance.transform = ReadMatrix(in);
    instance.aabb = ReadFiniteBox(in);
    in.Skip(sizeof(float));
    const u32 uiObjOffset = in.U32();
    in.Skip(sizeof(u32));
    instance.uiFlags = in.U32();
    instance.uiLightMask = in.U32();
    const u32 uiSpecificOffset = in.U32();
    in.Skip(2 * sizeof(u32));
    // This also catches a box that ReadFiniteBox refused and a record that ran short.
    if (!in.Require(IsFinite(instance.transform)))
        return BUFail("an environment's instance has a bad transform or box");

    // The search yields the first start that is not below the offset, so an exact match must still
    // be tested. With starts 0, 124 and 300, offset 124 gives object 1, while 125 lands on 300 and
    // is refused.
    const u32* pFound = std::lower_bound(mObjOffsets.begin(), mObjOffsets.end(), uiObjOffset);
    if (pFound == mObjOffsets.end() || *pFound != uiObjOffset)
        return BUFail("an environment's instance has an object that does not exist");
    instance.pObj = &mOctree.mpObjData[static_cast<u32>(pFound - mObjOffsets.begin())];
    // The lightmap array stays empty, and GetLightmap then returns null for each level.
    if (uiSpecificOffset == kNone)
        return true;

    const auto& lods = instance.pObj->pLODs;
    BUByteReader table = BUByteReader(mInstanceSpecificData.Span()).At(uiSpecificOffset);
    if (!table.Expect(lods.GetCount(), sizeof(u32)))
        return BUFail("an instance's lightmaps lie outside their block");
    // Holds an entry for each level, lit or not, because GetLightmap indexes it by level. A level
    // marked kNone keeps its default entry, whose empty offsets mean no light.
    instance.pSpecificData.Allocate(lods.GetCount());
    for (u32 i = 0; i < lods.GetCount(); ++i) {
        const u32 uiOffset = table.U32();
        if (uiOffset != kNone && !InitLightmap(uiOffset, lods[i], instance.pSpecificData[i]))
            return false;
    }
    return true;
}

// Reads one level's record: a texture CRC, then a UV offset for each mesh. For three meshes that
// is 4 + 3 * 4 = 16 bytes.
bool GROctreeLoader::InitLightmap(u32 uiOffset, const GROctreeObjLOD& lod,
                                  GROctreeObjLODLightmap& lightmap)
{
    BUByteReader in = BUByteReader(mInstanceSpecificData.Span()).At(uiOffset);
    const u32 uiTextureCRC = in.U32();
    lightmap.puiOffset.Allocate(lod.pMeshes.GetCount());
    in.Array(lightmap.puiOffset);
    if (!in.Ok())
        return BUFail("an instance's lightmaps lie outside their block");

    for (u32 i = 0; i < lod.pMeshes.GetCount(); ++i) {
        const GROctreeObjMesh& mesh = lod.pMeshes[i];
        const u64 uiSize = u64{mesh.uiVertexCount} * GRGetTexSetSize(mesh.iVertexFormat);
        // Meshes that are not lightmapped have an entry too, which keeps the offsets in step with
        // the mesh numbers, but its value is not checked.
        if (mesh.IsLightmapped() && !Fits(mOctree.mpInstancesUVData, lightmap.puiOffset[i], uiSize))
            return BUFail("an instance's lightmap coordinates lie outside their block");
    }
    // Acquired only after all checks, so a refused record takes no texture.
    lightmap.texture.Acquire(uiTextureCRC);
    return true;
}
