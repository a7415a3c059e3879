/*
 * Encodes a geometry description into the two stages of a resource. GeometryWriter encodes every
 * LOD in its constructor, gathering vertices, display lists, morphs and soft bodies into blocks,
 * while the primitive records keep offsets into those blocks. Only then are the totals and the set
 * of used bones known, which the info record and bone table need although they stand before the
 * LODs. DWGeometry puts the description into the first stage and the LOD data into the second, or
 * a short summary into the first and all the rest into the second.
 */
#include "DiscWriter/DWGeometry.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

#include <set>
#include <stdexcept>

namespace {

constexpr u16 kInfoVersion = 10;
constexpr u16 kPrimVersion = 7;
constexpr u16 kMorphVersion = 1;
constexpr u16 kSoftBodyVersion = 2;
constexpr size_t kMaxLODs = 4;
constexpr size_t kBlockAlignment = 32;
constexpr size_t kWordSize = 4;
constexpr u32 kNoOffset = 0xFFFFFFFF;
constexpr u8 kBoneNotUsed = 0xFF;

// Such chunks all share one type, so it is their order within the parent that tells them apart.
DWChunk Part(const DWBytes& payload = {})
{
    return {kCMChunkType_UNUSED, payload};
}

/// Appends to a block, and says where. kNoOffset for nothing.
u32 Place(DWBytes& block, const DWBytes& bytes)
{
    // Returns before the alignment, so that nothing is padded for an empty entry.
    if (bytes.Size() == 0)
        return kNoOffset;
    // The padding goes in before the offset is taken: a block of 40 bytes grows to 64, and 64 is
    // returned.
    const size_t uiOffset = block.Align(kBlockAlignment).Size();
    block.Bytes(bytes);
    return static_cast<u32>(uiOffset);
}

/// The morph data of one LOD. Equal targets are stored once, and so are equal tables.
class MorphBlock {
public:
    // Gives the offset of a table with one entry for each of the geometry's morph targets, or
    // kNoOffset for a primitive without morphs. Throws only if the names are fewer than the
    // primitive's targets; without names, the count is already the largest of any primitive.
    u32 AddTable(const DWGeomPrim& prim, size_t uiTargetCount)
    {
        if (prim.morphs.empty())
            return kNoOffset;
        if (prim.morphs.size() > uiTargetCount)
            throw std::invalid_argument("a primitive has more morph targets than have names");
        DWBytes table;
        // Every table has the full length. With three targets and a primitive that has only the
        // first, it holds an offset and twice kNoOffset.
        for (size_t i = 0; i < uiTargetCount; ++i)
            table.U32(i < prim.morphs.size() ? AddTarget(prim.morphs[i]) : kNoOffset);
        // The targets are in the block by now, since the table is made of their offsets. Equal
        // targets have equal offsets, which is what lets whole tables match too.
        return Share(table);
    }

    [[nodiscard]] const DWBytes& Bytes() const { return mBytes; }

private:
    u32 AddTarget(std::span<const DWMorphDelta> deltas)
    {
        if (deltas.empty())
            return kNoOffset;
        DWBytes target = DWBytes().U32(deltas.size());
        for (const DWMorphDelta& delta : deltas)
            target.U32(delta.uiVertex) << delta.vPosition << delta.vNormal;
        return Share(target);
    }

    u32 Share(std::span<const u8> bytes)
    {
        // emplace inserts only if these bytes are new, with the block's present end as their
        // offset. If the first entry has 32 bytes, the next different one gets 32, and a repeat of
        // the first gets 0 and adds nothing.
        const auto [place, bNew] =
            mOffsets.emplace(std::vector(bytes.begin(), bytes.end()), mBytes.Size());
        if (bNew)
            mBytes.Bytes(bytes);
        return place->second;
    }

    DWBytes mBytes;
    // From the content of each entry to its offset in mBytes.
    std::map<std::vector<u8>, u32> mOffsets;
};

/// The second-stage data of one LOD, as its primitives add to it.
struct LODBlocks {
    DWBytes displayLists;
    DWBytes vertices;
    MorphBlock morphs;
    DWBytes softBodies;
};

// The names decide the count if there are any. Otherwise it is the largest number of targets in
// one primitive: 5 for primitives with 2, 5 and 0.
size_t CountMorphTargets(const DWGeometryDesc& desc)
{
    if (!desc.morphTargets.empty())
        return desc.morphTargets.size();
    size_t uiCount = 0;
    for (const DWGeomLOD& lod : desc.lods) {
        for (const DWGeomPrim& prim : lod.prims)
            uiCount = std::max(uiCount, prim.morphs.size());
    }
    return uiCount;
}

// Collects every vertex at rest and, for each target, once more where that target alone moves it,
// then takes the sphere of the whole cloud. Targets that act together may reach beyond it.
BUSphere BoundingSphere(const DWGeometryDesc& desc)
{
    DWMesh cloud;
    for (const DWGeomLOD& lod : desc.lods) {
        for (const DWGeomPrim& prim : lod.prims) {
            const std::vector<DWVertex>& rest = prim.mesh.vertices;
            cloud.vertices.insert(cloud.vertices.end(), rest.begin(), rest.end());
            for (const auto& target : prim.morphs) {
                // at() throws std::out_of_range for a delta whose vertex the mesh does not have.
                for (const DWMorphDelta& delta : target)
                    cloud.vertices.push_back({rest.at(delta.uiVertex).vPosition + delta.vPosition});
            }
        }
    }
    return cloud.GetBoundingSphere();
}

DWChunk SubModelList(std::span<const DWSubModel> subModels)
{
    DWBytes list = DWBytes().U32(subModels.size());
    for (const DWSubModel& subModel : subModels) {
        (list << subModel.matrix).U32(DWNameCRC(subModel.geometry));
        list.U32(DWOptionalCRC(subModel.hierarchy)).U32(DWOptionalCRC(subModel.attachBone));
        list.U32(subModel.uiFlags);
    }
    return {kCMChunkType_Geo_SubModels, list};
}

/// Encodes all LODs first, as the records that precede them need their totals.
class GeometryWriter {
public:
    explicit GeometryWriter(const DWGeometryDesc& desc)
        : mDesc(desc), muiMorphTargetCount(CountMorphTargets(desc))
    {
        // The info record has room for exactly four distances, so a fifth LOD could not be
        // described.
        if (desc.lods.size() > kMaxLODs)
            throw std::length_error("a geometry has more than four LODs");
        for (const DWGeomLOD& lod : desc.lods)
            AddLOD(lod);
    }

    /// The first stage of a geometry that is described in its second.
    [[nodiscard]] std::vector<DWChunk> Summary() const
    {
        std::vector<DWChunk> parts = Opening(Info());
        DWBytes textures = DWBytes().U32(mDesc.textures.size());
        for (const std::string& texture : mDesc.textures)
            textures.U32(DWNameCRC(texture));
        parts.push_back(Part(textures));
        return parts;
    }

    [[nodiscard]] std::vector<DWChunk> Description() const
    {
        // A record with nothing after it would read as a summary.
        DWBytes info = Info().Bytes(DWNameTable(mDesc.materials, &DWGeomMaterial::name));
        std::vector<DWChunk> parts = Opening(mDesc.materials.empty() ? info.U32(0) : info);
        for (const DWGeomMaterial& material : mDesc.materials)
            parts.push_back(material.chunk);
        parts.push_back(BoneTable());
        parts.insert(parts.end(), mLODDescriptions.begin(), mLODDescriptions.end());
        // Depends on the names, not on the count: unnamed targets are counted in the info record
        // but get no chunk here.
        if (!mDesc.morphTargets.empty())
            parts.emplace_back(kCMChunkType_Geo_MorphCRC, DWNameTable(mDesc.morphTargets));
        return parts;
    }

    [[nodiscard]] const std::vector<DWChunk>& LODData() const { return mLODData; }

private:
    void AddLOD(const DWGeomLOD& lod)
    {
        DWBytes info;
        std::vector<DWChunk> prims;
        LODBlocks blocks;
        // Sorts the primitives by kind and writes the number of each. A transparent one listed
        // before an opaque one gives the counts 1, 0, 1, and the opaque one is written first.
        // Within a kind the order stays.
        for (const DWPrimKind_e eKind : {kDWPrim_Opaque, kDWPrim_Extrude, kDWPrim_Transparent}) {
            info.U32(std::ranges::count(lod.prims, eKind, &DWGeomPrim::eKind));
            for (const DWGeomPrim& prim : lod.prims) {
                if (prim.eKind == eKind)
                    prims.push_back(AddPrim(prim, blocks));
            }
        }
        // The index of this LOD, read before its own entry is added to mLODData below.
        info.U32(mLODData.size()).U32(lod.uiFlags);

        // The same info opens both the description and the data of the LOD.
        DWChunk& description = mLODDescriptions.emplace_back(Part().Add(Part(info)));
        for (const DWChunk& prim : prims)
            description.Add(prim);

        DWChunk& data = mLODData.emplace_back(Part().Add(Part(info)));
        // These two are written even when empty, each after its size. The blocks that follow have
        // chunk types of their own and can therefore be left out.
        for (const DWBytes* pBlock : {&blocks.displayLists, &blocks.vertices})
            data.Add(Part(DWBytes().U32(pBlock->Size()).Bytes(*pBlock)));
        if (blocks.morphs.Bytes().Size() > 0)
            data.Add(DWChunk(kCMChunkType_Geo_Morph, blocks.morphs.Bytes()).Version(kMorphVersion));
        if (blocks.softBodies.Size() > 0)
            data.Add(
                DWChunk(kCMChunkType_Geo_SBMeshData, blocks.softBodies).Version(kSoftBodyVersion));
        if (lod.skinningRuns.Size() > 0)
            data.Add({kCMChunkType_Geo_LODSkinningRLE,
                      {Part(lod.skinningRuns), Part(lod.skinningVertices)}});
    }

    // Adds the primitive's data to the LOD's blocks and returns the record that points into them.
    // It also updates the totals, so it must run exactly once for each primitive.
    DWChunk AddPrim(const DWGeomPrim& prim, LODBlocks& blocks)
    {
        const DWEncodedMesh mesh = DWEncodeMesh(prim.mesh, prim.layout);
        // Padded so that the bone palette after it starts on a whole word. Three materials take 4
        // bytes here, while the count in the record stays 3; muiMaterialListBytes adds up the
        // padded size.
        const DWBytes materials = DWBytes().Bytes(prim.materials).Align(kWordSize);

        DWBytes out;
        out.U32(prim.materials.size()).U32(Place(blocks.vertices, mesh.vertices));
        out.U32(mesh.uiStride).S32(mesh.iVertexFormat).U32(prim.mesh.vertices.size());
        out.U32(Place(blocks.displayLists, mesh.displayList)).U32(mesh.displayList.Size());
        out.U32(blocks.morphs.AddTable(prim, muiMorphTargetCount));
        out.U32(mesh.bonePalette.size()).U32(prim.uiConstantDiffuse).U32(prim.uiFlags);
        // The soft body and its display list share one block, so both offsets count from the same
        // start.
        out.U32(Place(blocks.softBodies, prim.softBody));
        out.U32(Place(blocks.softBodies, prim.softBodyDisplayList));
        out.Bytes(materials).Array(mesh.bonePalette);

        ++muiPrimCount;
        muiSoftBodyCount += prim.softBody.Size() > 0;
        muiMaterialListBytes += materials.Size();
        muiPaletteEntries += mesh.bonePalette.size();
        mBones.insert(mesh.bonePalette.begin(), mesh.bonePalette.end());
        return Part(out).Version(kPrimVersion);
    }

    // One more than the highest bone used in any LOD, not the number of bones used: 6 for bones 2
    // and 5. It fits a byte as long as no index is above 254.
    [[nodiscard]] u8 BoneCount() const { return mBones.empty() ? 0 : *mBones.rbegin() + 1; }

    [[nodiscard]] DWChunk BoneTable() const
    {
        // Maps each bone to its place among the used ones. For bones 2 and 5 the bytes are 6, 2,
        // then FF FF 00 FF FF 01, which make up two whole words.
        DWBytes table = DWBytes().U8(BoneCount()).U8(mBones.size());
        for (u8 uiBone = 0, uiNext = 0; uiBone < BoneCount(); ++uiBone)
            table.U8(mBones.contains(uiBone) ? uiNext++ : kBoneNotUsed);
        return Part(table.Align(kWordSize));
    }

    [[nodiscard]] DWBytes Info() const
    {
        DWBytes out;
        (out << BoundingSphere(mDesc)).U32(0).U32(mDesc.lods.size());
        out.U32(mDesc.materials.size()).U32(muiMorphTargetCount);
        // All four distances are always written, with 0 for LODs that do not exist.
        for (size_t i = 0; i < kMaxLODs; ++i)
            out.F32(i < mDesc.lods.size() ? mDesc.lods[i].fDistance : 0.0f);
        out.U32(muiSoftBodyCount).U32(muiPrimCount).U32(0);
        out.U32(muiMaterialListBytes).U32(muiPaletteEntries).U32(0);
        return out.U8(BoneCount()).Align(kWordSize);
    }

    [[nodiscard]] std::vector<DWChunk> Opening(const DWBytes& info) const
    {
        std::vector<DWChunk> parts;
        // The sub-models, if any, go ahead of the info record.
        if (!mDesc.subModels.empty())
            parts.push_back(SubModelList(mDesc.subModels));
        parts.push_back(Part(info).Version(kInfoVersion));
        return parts;
    }

    // Only a reference, so the description has to outlive the writer.
    const DWGeometryDesc& mDesc;
    const size_t muiMorphTargetCount;
    std::vector<DWChunk> mLODDescriptions;
    std::vector<DWChunk> mLODData;
    std::set<u32> mBones;
    size_t muiPrimCount = 0;
    size_t muiSoftBodyCount = 0;
    size_t muiMaterialListBytes = 0;
    size_t muiPaletteEntries = 0;
};

} // namespace

// Keeps only vertices whose position or normal differs at all, each with its index in `from`.
// Throws std::out_of_range if `to` has fewer vertices; surplus ones in `to` are ignored.
std::vector<DWMorphDelta> DWMorphBetween(const DWMesh& from, const DWMesh& to)
{
    std::vector<DWMorphDelta> deltas;
    for (u32 i = 0; i < from.vertices.size(); ++i) {
        const DWMorphDelta delta = {i, to.vertices.at(i).vPosition - from.vertices[i].vPosition,
                                    to.vertices.at(i).vNormal - from.vertices[i].vNormal};
        if (delta.vPosition != kvZero || delta.vNormal != kvZero)
            deltas.push_back(delta);
    }
    return deltas;
}

DWResource DWGeometry(const std::string& name, const DWGeometryDesc& desc)
{
    const GeometryWriter writer(desc);
    DWChunk firstStage(kCMChunkType_Geo_Geometry);
    for (const DWChunk& part : desc.bAllSecondStage ? writer.Summary() : writer.Description())
        firstStage.Add(part);

    std::vector<DWChunk> secondStage;
    if (desc.bAllSecondStage)
        secondStage = writer.Description();
    // The LOD data comes last in the second stage, after the description if that is there too.
    secondStage.insert(secondStage.end(), writer.LODData().begin(), writer.LODData().end());
    return {kCMChunkType_Gen_GeometryLibrary,
            kCMResourceType_Geometry,
            name,
            {firstStage},
            secondStage};
}

DWResource DWGeometry(const std::string& name, const DWMesh& mesh, const DWGeomMaterial& material,
                      const DWVertexLayout& layout)
{
    const DWGeomLOD lod = {.prims = {{.mesh = mesh, .layout = layout}}};
    return DWGeometry(name, {.lods = {lod}, .materials = {material}});
}
