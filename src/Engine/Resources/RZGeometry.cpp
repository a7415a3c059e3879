/*
 * Reads a mesh from its chunks and takes it down again. LoadGeomInfo serves both stages: it reads
 * the optional sub-model list and the counts, then either the list of textures, when the
 * description is left to the second stage, or the description itself. LoadDescription allocates
 * one block, `mpData`, and hands a cursor over it to the materials, the bone table and the LODs in
 * turn. `mbAllDiscardable` records which stage brought the description, and so whether
 * LoadDiscardableData reads it again and UnloadDiscardableData drops it.
 */
#include "Engine/Resources/RZGeometry.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZBulkData.h"
#include "Engine/Resources/RZCRCTableDecode.h"

namespace {

constexpr u16 kInfoVersion_NoBoneCount = 9;
// Four bytes more than the record without a bone count: one for the count and three of padding,
// which Decode skips with Align.
constexpr size_t kStoredInfoSize = 76;
constexpr size_t kStoredInfoSize_NoBoneCount = 72;
constexpr size_t kStoredSubModelSize = 80;
constexpr size_t kStoredPrimSize = 52;
constexpr u32 kMaxMorphTargets = 0xFFFF;

bool Decode(LDPayload& in, CMChunkGeomInfo& out)
{
    out.bSphere = ReadSphere(in);
    out.uiFlags = in.U32();
    out.uiNbLODs = in.U32();
    out.uiNbMaterials = in.U32();
    out.uiNbMorphTargets = in.U32();
    in.Array(out.fLODDistance);
    out.uiNbSBMeshData = in.U32();
    out.uiNbPrimsTotal = in.U32();
    out.uiNbText3DPrimsTotal = in.U32();
    out.uiNbMaterialIdxListSize = in.U32();
    out.uiNbBonePalettesTotal = in.U32();
    out.uiVPDataPacketCount = in.U32();
    out.uiMaxBoneCount = CMChunkGeomInfo::kBoneCountUnknown;
    if (in.Version() != kInfoVersion_NoBoneCount) {
        out.uiMaxBoneCount = in.U8();
        in.Align(sizeof(u32));
    }
    return in.Ok();
}

void Decode(BUByteReader& in, SubModelInfo& out)
{
    const BUMatrix matrix = ReadMatrix(in);
    out.Right = matrix.Right();
    out.Up = matrix.Up();
    out.At = matrix.At();
    out.Trans = matrix.Trans();
    out.uiGeoCRC = in.U32();
    out.uiHierCRC = in.U32();
    out.uiAttachBoneCRC = in.U32();
    out.uiFlags = in.Read<SubModelFlags_e>();
}

/// Whether that many bytes of the file could hold what the totals announce.
bool TotalsFit(const CMChunkGeomInfo& info, u64 uiBytes)
{
    // The products are taken in 64 bits because a 32-bit one could wrap and pass: 0x40000000
    // primitives of 52 bytes would come to 0. The material index list is compared as it stands, at
    // one byte an entry.
    return u64{info.uiNbMaterials} * CMChunkHeader::kStoredSize <= uiBytes &&
           u64{info.uiNbPrimsTotal} * kStoredPrimSize <= uiBytes &&
           u64{info.uiNbBonePalettesTotal} * sizeof(u32) <= uiBytes &&
           info.uiNbMaterialIdxListSize <= uiBytes;
}

} // namespace

bool RZGeometry::LoadGeomInfo(LDChunk& chunk, BUStream& stream)
{
    LDChunk sub;
    if (!chunk.RequireSub(sub, stream))
        return false;
    // The sub-model list may be absent. When it is there, `sub` is read a second time to reach the
    // geometry's own record behind it.
    if (sub.mChunk.uiType == kCMChunkType_Geo_SubModels &&
        !(LoadSubModels(sub, stream) && chunk.RequireSub(sub, stream)))
        return false;

    const bool bSecondStage = chunk.mChunk.uiType == kCMChunkType_Gen_PostLoadData;
    LDPayload in = sub.ReadPayload(stream);
    CMChunkGeomInfo info;
    if (!Decode(in, info))
        return BUFail("the geometry's record is cut short");
    if (!TakeCounts(info, bSecondStage))
        return false;

    // A record with nothing after it says that the description is in the second stage.
    if (in.Size() == kStoredInfoSize || in.Size() == kStoredInfoSize_NoBoneCount)
        return bSecondStage ? BUFail("neither stage describes the geometry")
                            : LoadTextureList(chunk, stream);

    // The record is longer than its fixed part, so the names of the materials follow in the same
    // payload; `in` now stands at them and is passed on.
    mbAllDiscardable = bSecondStage;
    return LoadDescription(chunk, stream, info, in);
}

bool RZGeometry::LoadSubModels(LDChunk& chunk, BUStream& stream)
{
    // The second stage repeats a list whose geometries are by now resolved and acquired.
    if (muiNbSubModels > 0)
        return true;

    LDPayload in = chunk.ReadPayload(stream);
    const u32 uiCount = in.U32();
    // Checked before the allocations, so that a wrong count cannot ask for more entries than the
    // payload holds.
    if (!in.Expect(uiCount, kStoredSubModelSize))
        return BUFail("the geometry's %u sub-models are cut short", uiCount);
    mpSubModelInfos.Allocate(uiCount);
    mppSubModelGeo.Allocate(uiCount);
    for (SubModelInfo& subModel : mpSubModelInfos)
        Decode(in, subModel);
    // Set last, so a list that was cut short leaves the count at zero and does not pass for one
    // already read.
    muiNbSubModels = uiCount;
    return true;
}

// Checks the counts before it stores the first of them, so a refused record leaves the members as
// they were.
bool RZGeometry::TakeCounts(const CMChunkGeomInfo& info, bool bSecondStage)
{
    // `mfLODDistances` has room for kMaxLODs entries, and the loop below trusts this count.
    if (info.uiNbLODs > kMaxLODs)
        return BUFail("geometry has %u LODs", info.uiNbLODs);
    // The count is kept in 16 bits, where 65536 would turn into 0.
    if (info.uiNbMorphTargets > kMaxMorphTargets)
        return BUFail("geometry has %u morph targets", info.uiNbMorphTargets);

    // Objects have already sized their own arrays by what the first stage said.
    if (bSecondStage && (info.uiNbLODs != muiNbLODs || info.uiNbMaterials != muiNbMaterials ||
                         info.uiNbMorphTargets != muiNbMorphTargets))
        return BUFail("the geometry's two stages disagree on its counts");

    mBSphere = info.bSphere;
    muiNbLODs = info.uiNbLODs;
    muiNbMaterials = info.uiNbMaterials;
    muiNbMorphTargets = static_cast<u16>(info.uiNbMorphTargets);
    muiNbSBMeshData = static_cast<u16>(info.uiNbSBMeshData);
    muiNbText3DData = static_cast<u16>(info.uiNbText3DPrimsTotal);
    // Starts at 1 because the first LOD begins at distance zero, which entry 0 already holds. With
    // three LODs, entries 1 and 2 are written.
    for (u32 i = 1; i < muiNbLODs; ++i)
        mfLODDistances[i] = info.fLODDistance[i];
    return true;
}

bool RZGeometry::LoadTextureList(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    const u32 uiCount = in.U32();
    if (!in.Expect(uiCount, sizeof(u32)))
        return BUFail("the geometry's list of textures is cut short");
    // The two arrays run in parallel: ResolveCRC fills entry i of `mppTextures` from name i.
    mpTextureCRCs.Allocate(uiCount);
    mppTextures.Allocate(uiCount);
    in.Array(mpTextureCRCs);
    return true;
}

bool RZGeometry::LoadDescription(LDChunk& chunk, BUStream& stream, const CMChunkGeomInfo& info,
                                 LDPayload& materialNames)
{
    const bool bTableInBlock = info.uiMaxBoneCount != CMChunkGeomInfo::kBoneCountUnknown;
    // This sum has to cover what the cursor hands out below. The bone table counts only if its
    // size was announced; otherwise it gets an array of its own.
    const u64 uiSize = RZGeomCursor::SizeFor<BUCRCTableEntry>(muiNbMaterials) +
                       RZGeomCursor::SizeFor<GRMaterial*>(muiNbMaterials) +
                       (bTableInBlock ? info.uiMaxBoneCount : 0) + GetTotalLODsAllocSize(info);
    // Both tests come before the allocation. The second catches a sum that does not fit the 32-bit
    // size that the allocation is given.
    if (!TotalsFit(info, chunk.Remaining(stream)) || uiSize != static_cast<u32>(uiSize))
        return BUFail("the geometry's totals are larger than its chunk");
    mpData.AllocateUninitialised(static_cast<u32>(uiSize), kMemoryHeap_All, kRZBulkAlignment);

    RZGeomCursor cursor(mpData);
    // The sub-chunks are read in file order: materials, bone table, one per LOD, then the morph
    // names. The cursor moves through the block in step, so neither order can change alone.
    if (!LoadMaterials(chunk, stream, cursor, materialNames) ||
        !LoadBoneTable(chunk, stream, cursor, info.uiMaxBoneCount))
        return false;
    for (u32 i = 0; i < muiNbLODs; ++i) {
        LDChunk lod;
        if (!chunk.RequireSub(lod, stream) || !LoadLOD(lod, stream, cursor))
            return false;
    }
    return LoadMorphNames(chunk, stream);
}

bool RZGeometry::LoadMaterials(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor,
                               LDPayload& names)
{
    const std::span entries(cursor.Take<BUCRCTableEntry>(muiNbMaterials), muiNbMaterials);
    if (!RZReadCRCEntries(names, entries, muiNbMaterials))
        return BUFail("the names of the geometry's materials are malformed");
    // The table borrows entries that lie in `mpData`, so ReleaseMaterials has to clear it before
    // the block is freed.
    mMaterialsCRCTable.Borrow(entries);

    mppMaterials = {cursor.Take<GRMaterial*>(muiNbMaterials), muiNbMaterials};
    // ReleaseMaterials leaves this flag set. Unless it is cleared here,
    // UnloadMaterials_HACK_UNTIL_RZMaterial would return early and skip the new materials.
    RemoveResFlags(kRZFlag_MaterialsUnloaded);
    for (GRMaterial*& pMaterial : mppMaterials) {
        LDChunk material;
        if (chunk.RequireSub(material, stream))
            pMaterial = GRMaterial::LoadMaterial(stream, material, false);
        if (!pMaterial)
            return false;
    }
    return true;
}

bool RZGeometry::LoadBoneTable(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor,
                               u8 uiAnnouncedCount)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    muiMaxBoneCount = in.U8();
    muiSkinningBoneCount = in.U8();
    // An announced count is what LoadDescription reserved in the block. With 40 announced, a table
    // of 41 would reach past its share.
    if (muiMaxBoneCount > uiAnnouncedCount)
        return BUFail("the bone table has %u bones, not %u", muiMaxBoneCount, uiAnnouncedCount);

    if (uiAnnouncedCount == CMChunkGeomInfo::kBoneCountUnknown) {
        mOwnSkinTable.Allocate(muiMaxBoneCount);
        mpuiBoneToSkinningBoneTable = mOwnSkinTable.Span();
    } else {
        mpuiBoneToSkinningBoneTable = {cursor.Take<u8>(muiMaxBoneCount), muiMaxBoneCount};
    }
    in.Array(mpuiBoneToSkinningBoneTable);
    return in.Ok() || BUFail("the bone table is cut short");
}

bool RZGeometry::LoadMorphNames(LDChunk& chunk, BUStream& stream)
{
    // Only a look ahead: in the second stage, any other sub-chunk is the first LOD's data.
    LDChunk ahead = chunk;
    LDChunk names;
    if (!ahead.ReadSub(names, stream) || names.mChunk.uiType != kCMChunkType_Geo_MorphCRC)
        return !stream.Fail();
    // Taking over the copy moves the caller's chunk past the names. Without a match the caller's
    // chunk stays as it was, and the LOD data is still ahead of it.
    chunk = ahead;

    LDPayload in = names.ReadPayload(stream);
    return RZReadCRCTable(in, mMorphTargetsCRCTable, muiNbMorphTargets, muiNbMorphTargets) ||
           BUFail("the names of the geometry's morph targets are malformed");
}

bool RZGeometry::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 /*uiDataOffset*/)
{
    if (mbAllDiscardable) {
        // Clears what an earlier load may have left. The counts survive, since TakeCounts compares
        // them with those of the second stage.
        UnloadDescription();
        if (!LoadGeomInfo(chunk, stream))
            return false;
    }
    for (u32 i = 0; i < muiNbLODs; ++i) {
        LDChunk lod;
        if (!chunk.RequireSub(lod, stream) || !LoadDiscardableLOD(lod, stream))
            return false;
    }
    // Comes after the loop, when the data of all the LODs has been read.
    RequestGPULoad(false);
    return true;
}

bool RZGeometry::UnloadDiscardableData()
{
    // The LOD data and the materials' resources go first, while the description that lists them
    // still exists.
    UnloadGeom();
    UnloadMaterials_HACK_UNTIL_RZMaterial();
    if (mbAllDiscardable)
        UnloadDescription();
    return true;
}

void RZGeometry::Unload()
{
    UnloadDescription();
    // LoadSubModels skips its work while this is above zero, so a later load would not read the
    // list again without the reset.
    muiNbSubModels = 0;
    mpSubModelInfos.Destroy();
    mppSubModelGeo.Destroy();
    mpTextureCRCs.Destroy();
    mppTextures.Destroy();
}

// Drops what refers to `mpData` before the block itself: the LODs, the materials with their name
// table, and the bone table. The sub-models and the texture list belong to the first stage and
// stay; Unload frees them.
void RZGeometry::UnloadDescription()
{
    for (RZGeomLOD& lod : mpLODs)
        lod = {};
    ReleaseMaterials();
    mpuiBoneToSkinningBoneTable = {};
    mOwnSkinTable.Destroy();
    mpData.Destroy();
    mpStaticObj2Bone2World.Destroy();
}
