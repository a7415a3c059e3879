/*
 * Reads a mesh's levels of detail in two stages. The first, LoadLOD, cuts a LOD's primitives, bone
 * palettes and material lists out of one block through a cursor, and checks the materials and
 * bones they name. The second, LoadDiscardableLOD, reads the GPU's display lists and vertices,
 * then optional morphs, soft bodies and skinning, and turns the offsets that the first stage left
 * in the primitives into pointers. UnloadGeom undoes the second stage alone, so that it can be run
 * again.
 */
#include "Engine/Resources/wii/RZGeometry_wii.h"

#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZBulkData.h"
#include "Platform/OS/OSCache.h"

namespace {

// From this version on, a primitive's first word counts the material indices in its list; before
// it, that word is the one index itself.
constexpr u16 kPrimVersion_MaterialList = 7;
constexpr u16 kSBMeshVersion_DisplayLists = 2;
constexpr u32 kSkinningStride = 12;
constexpr u32 kWideSkinningStride = 16;
// These bits say what the second stage has done in memory, so they are masked out of what a file
// says and cleared on unload.
constexpr u32 kResolvedFlags = RZGeomPrim::kFlag_MorphsResolved | RZGeomPrim::kFlag_SBMeshResolved;

struct CMChunkLODInfoWii {
    u32 uiNbOpaquePrims;
    u32 uiNbExtrudePrims;
    u32 uiNbTransPrims;
    u32 uiLODIndex;
    u32 uiFlags;
};

bool ReadLODInfo(LDChunk& lodChunk, BUStream& stream, CMChunkLODInfoWii& info)
{
    LDPayload in = lodChunk.ReadSubPayload(stream);
    // A braced list is evaluated from left to right, so the words land in the fields in file
    // order. Arguments of a function call would have no such guarantee.
    info = {in.U32(), in.U32(), in.U32(), in.U32(), in.U32()};
    if (!in.Ok())
        return BUFail("a LOD's record is cut short");
    // Both stages index mpLODs with this number without a further test.
    return info.uiLODIndex < RZGeometryBC::kMaxLODs ||
           BUFail("there can be no LOD %u", info.uiLODIndex);
}

/// The words between a primitive's first and its lists.
void Decode(BUByteReader& in, RZGeomPrim& prim)
{
    prim.uiVertexBufferOffset = in.U32();
    prim.uiVertexStride = in.U32();
    prim.iVertexFormat = in.S32();
    prim.uiVertexCount = in.U32();
    prim.uiDisplayListOffset = in.U32();
    prim.uiDisplayListSize = in.U32();
    prim.uiMorphTableOffset = in.U32();
    prim.uiBonePaletteSize = in.U32();
    prim.uiConstantDiffuse = in.U32();
    prim.uiFlags = in.U32() & ~kResolvedFlags;
    prim.uiSBMeshDataOffset = in.U32();
    prim.uiSBMeshDisplayListOffset = in.U32();
}

/// The next sub-chunk holds a size, then that many bytes for the GPU.
bool LoadGPUBlock(LDChunk& lodChunk, BUStream& stream, BUHeapArray<u8>& block)
{
    LDChunk chunk;
    if (!lodChunk.RequireSub(chunk, stream))
        return false;
    LDPayload in = chunk.ReadPayload(stream, sizeof(u32));
    const u32 uiSize = in.U32();
    if (!in.Ok() || !RZReadBulk(chunk, stream, uiSize, block))
        return false;
    // The GPU reads memory and not the CPU's cache, so the bytes just read must be written back
    // before it draws with them.
    DCFlushRange(block.data(), block.size());
    return true;
}

// Needs both blocks of the LOD in memory. The pointers it sets lead into those blocks and die with
// them.
bool PointIntoGPUBlocks(RZGeomLOD& lod)
{
    for (RZGeomPrim* pPrim : lod.GetPrims()) {
        // In 32 bits the product could wrap and pass the test: a stride of 65536 times 65536
        // vertices would give 0. In 64 bits even the largest product plus the largest offset fits.
        const u64 uiVertexBytes = u64{pPrim->uiVertexStride} * pPrim->uiVertexCount;
        if (pPrim->uiVertexBufferOffset + uiVertexBytes > lod.pVertexBuffers.size())
            return BUFail("a primitive's vertices lie outside its LOD's data");
        if (u64{pPrim->uiDisplayListOffset} + pPrim->uiDisplayListSize > lod.pDisplayLists.size())
            return BUFail("a primitive's display list lies outside its LOD's data");
        pPrim->pVertexBuffer = lod.pVertexBuffers.data() + pPrim->uiVertexBufferOffset;
        pPrim->pDisplayList = lod.pDisplayLists.data() + pPrim->uiDisplayListOffset;

        // A list that carries its vertices itself has no indices that could be wrong.
        const GRDisplayListReader list(pPrim->GetDisplayList(), pPrim->iVertexFormat);
        if (pPrim->iVertexFormat & kVtxFormat_Indexed && !list.Validate(pPrim->uiVertexCount))
            return false;
    }
    return true;
}

// A target is a count, then that many deltas, each of which begins with the index of its vertex.
// The reader is a copy, so the caller's own position does not move.
bool IsValidMorphTarget(BUByteReader in, u32 uiVertexCount)
{
    const u32 uiCount = in.U32();
    in.Expect(uiCount, RZMorphTarget::kDeltaSize);
    // With 100 vertices, index 99 passes and index 100 ends the loop with a failed reader, which
    // the return value reports.
    for (u32 i = 0; i < uiCount && in.Require(in.U32() < uiVertexCount); ++i)
        in.Skip(RZMorphTarget::kDeltaSize - sizeof(u32));
    return in.Ok();
}

// The table holds one offset for each of the geometry's morph targets, counted from the start of
// the whole block and not from the table. kNoOffset stands for a target that leaves this primitive
// alone.
bool IsValidMorphTable(std::span<const u8> morphData, const RZGeomPrim& prim, u32 uiTargetCount)
{
    const BUByteReader block(morphData);
    BUByteReader table = block.At(prim.uiMorphTableOffset);
    for (u32 i = 0; i < uiTargetCount && table.Ok(); ++i) {
        const u32 uiOffset = table.U32();
        table.Require(uiOffset == RZGeomPrim::kNoOffset ||
                      IsValidMorphTarget(block.At(uiOffset), prim.uiVertexCount));
    }
    return table.Ok();
}

bool PointIntoSBMeshData(const RZGeomLOD& lod, u32 uiOffset, const u8*& pOut)
{
    // No offset is no error: pOut keeps its value, which is null after UnloadGeom.
    if (uiOffset == RZGeomPrim::kNoOffset)
        return true;
    // An offset equal to the size is refused too, because no byte lies there.
    if (uiOffset >= lod.pSBMeshData.size())
        return BUFail("a primitive's soft body lies outside its LOD's data");
    pOut = lod.pSBMeshData.data() + uiOffset;
    return true;
}

} // namespace

const u8* RZGeometryImp::GetSBMeshData(u32 uiLOD, u32 uiPrim) const
{
    // The LOD is tested first, since the count of primitives is read from it.
    if (uiLOD >= muiNbLODs || uiPrim >= mpLODs[uiLOD].GetPrimCount())
        return nullptr;
    return mpLODs[uiLOD].ppPrims[uiPrim]->pSBMeshData;
}

// The description

u64 RZGeometryImp::GetTotalLODsAllocSize(const CMChunkGeomInfo& info)
{
    // An old primitive's one material need not be counted in the size of the lists.
    constexpr u64 kPerPrim = sizeof(RZGeomPrim*) + RZGeomCursor::SizeFor<RZGeomPrim>(1) + 1;
    // Take may skip bytes to align an item, so there is spare room for each primitive and for each
    // LOD's array of pointers. Palettes and material lists need none: a palette directly follows
    // its primitive, which is aligned at least as strictly, and material indices are single bytes.
    return kPerPrim * info.uiNbPrimsTotal + sizeof(u32) * u64{info.uiNbBonePalettesTotal} +
           alignof(RZGeomPrim*) * info.uiNbLODs + info.uiNbMaterialIdxListSize;
}

bool RZGeometryImp::LoadLOD(LDChunk& chunk, BUStream& stream, RZGeomCursor& cursor)
{
    CMChunkLODInfoWii info;
    if (!ReadLODInfo(chunk, stream, info))
        return false;
    RZGeomLOD& lod = mpLODs[info.uiLODIndex];
    // ppPrims is set at the end of a successful load, so it tells whether this LOD has had its
    // description.
    if (lod.ppPrims)
        return BUFail("LOD %u is described twice", info.uiLODIndex);

    // The sum is made in 64 bits, so three huge counts cannot wrap to a small one that the cursor
    // would grant.
    const u64 uiCount = u64{info.uiNbOpaquePrims} + info.uiNbExtrudePrims + info.uiNbTransPrims;
    RZGeomPrim** ppPrims = cursor.Take<RZGeomPrim*>(uiCount);
    if (!ppPrims)
        return BUFail("LOD %u has more primitives than the geometry's total", info.uiLODIndex);
    for (RZGeomPrim*& pPrim : std::span(ppPrims, uiCount)) {
        pPrim = LoadPrim(chunk, stream, cursor);
        if (!pPrim || !LinkPrim(*pPrim))
            return false;
    }

    // The LOD gets its primitives only after the last of them has passed its checks. A failure
    // above leaves it without a list, not with a half-filled one.
    lod.ppPrims = ppPrims;
    lod.uiNbOpaquePrims = info.uiNbOpaquePrims;
    lod.uiNbExtrudePrims = info.uiNbExtrudePrims;
    lod.uiNbTransPrims = info.uiNbTransPrims;
    lod.uiFlags = info.uiFlags;
    return true;
}

// Fills a local primitive and copies it to the block once the whole record has been read. Null
// means that the reason has been reported.
RZGeomPrim* RZGeometryImp::LoadPrim(LDChunk& lodChunk, BUStream& stream, RZGeomCursor& cursor)
{
    LDPayload in = lodChunk.ReadSubPayload(stream);
    const bool bHasList = in.Version() >= kPrimVersion_MaterialList;
    const u32 uiFirstWord = in.U32();
    RZGeomPrim prim;
    Decode(in, prim);
    prim.uiMaterialCount = bHasList ? uiFirstWord : 1;

    // The order matters to GetTotalLODsAllocSize, which reserves no padding for the palette or the
    // material bytes. The two counts come straight from the file; Take returns null where they
    // exceed the block.
    RZGeomPrim* pPrim = cursor.Take<RZGeomPrim>(1);
    prim.puiBonePalette = cursor.Take<u32>(prim.uiBonePaletteSize);
    prim.pui8MaterialIdxList = cursor.Take<u8>(prim.uiMaterialCount);
    if (!pPrim || !prim.puiBonePalette || !prim.pui8MaterialIdxList) {
        BUFail("the primitives are larger than the geometry's totals");
        return nullptr;
    }

    if (bHasList) {
        in.Array(std::span(prim.pui8MaterialIdxList, prim.uiMaterialCount));
        // The palette starts on a whole word: a list of 5 indices is followed by 3 bytes of
        // padding.
        in.Align(sizeof(u32));
    } else {
        prim.pui8MaterialIdxList[0] = static_cast<u8>(uiFirstWord);
        // The index has to survive being cut to a byte. 256 would turn into 0 and name another
        // material, so it is refused.
        in.Require(prim.pui8MaterialIdxList[0] == uiFirstWord);
    }
    in.Array(std::span(prim.puiBonePalette, prim.uiBonePaletteSize));
    // This one test also covers the fixed words that Decode read.
    if (!in.Ok()) {
        BUFail("a primitive's record is malformed");
        return nullptr;
    }
    *pPrim = prim;
    return pPrim;
}

/// Checks what a primitive says of its vertices, materials and bones, and marks the bones as in
/// use.
bool RZGeometryImp::LinkPrim(const RZGeomPrim& prim)
{
    // A longer stride just leaves gaps between vertices. With a shorter one, the last vertex would
    // reach past the stride times count bytes that PointIntoGPUBlocks checks.
    if (prim.uiVertexStride < CalculateStride(prim.iVertexFormat))
        return BUFail("a primitive's stride of %u is too short for its format",
                      prim.uiVertexStride);
    for (const u32 uiMaterial : prim.GetMaterialIndices()) {
        if (uiMaterial >= muiNbMaterials)
            return BUFail("a primitive uses material %u of %u", uiMaterial, muiNbMaterials);
    }
    for (const u32 uiBone : prim.GetBonePalette()) {
        // The bone is an index into the table below, so its bound must be tested before the write.
        if (uiBone >= muiMaxBoneCount)
            return BUFail("a primitive uses bone %u of %u", uiBone, muiMaxBoneCount);
        // Primitives may share a bone, as writing the same mark again changes nothing.
        mpuiBoneToSkinningBoneTable[uiBone] = 0;
    }
    return true;
}

// The second stage

bool RZGeometryImp::LoadDiscardableLOD(LDChunk& chunk, BUStream& stream)
{
    CMChunkLODInfoWii info;
    if (!ReadLODInfo(chunk, stream, info))
        return false;
    RZGeomLOD& lod = mpLODs[info.uiLODIndex];
    // Data that is already in memory is kept, so pointers into it stay valid and a repeated load
    // counts as a success.
    if (lod.HasData())
        return true;

    // The display lists come before the vertices in the file. PointIntoGPUBlocks runs last because
    // it needs both.
    bool bOk = LoadGPUBlock(chunk, stream, lod.pDisplayLists) &&
               LoadGPUBlock(chunk, stream, lod.pVertexBuffers) && PointIntoGPUBlocks(lod);
    // bOk is tested first, so nothing more is read after a failure. The optional parts do not
    // depend on one another and may come in whatever order; other types are passed over.
    for (LDChunk sub; bOk && chunk.ReadSub(sub, stream);) {
        switch (sub.mChunk.uiType) {
        case kCMChunkType_Geo_Morph: bOk = LoadMorphData(lod, sub, stream); break;
        case kCMChunkType_Geo_SBMeshData: bOk = LoadSBMeshData(lod, sub, stream); break;
        case kCMChunkType_Geo_LODSkinningRLE: bOk = LoadLODSkinningRLE(lod, sub, stream); break;
        default: break;
        }
    }
    // The loop also ends when ReadSub returns false, so the stream is asked whether reading has
    // failed.
    return bOk && !stream.Fail();
}

bool RZGeometryImp::LoadMorphData(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream) const
{
    if (!lod.pMorphData.IsEmpty())
        return BUFail("a LOD has two blocks of morphs");
    lod.uiMorphVersion = static_cast<u8>(chunk.mChunk.uiVers);
    if (!RZReadBulk(chunk, stream, lod.pMorphData))
        return false;
    // Only this version has tables that are checked here. Other data is kept with its version
    // number, but its primitives do not get the resolved flag.
    if (lod.uiMorphVersion != RZGeomLOD::kMorphVersion_Tables)
        return true;

    for (RZGeomPrim* pPrim : lod.GetPrims()) {
        if (pPrim->uiMorphTableOffset == RZGeomPrim::kNoOffset)
            continue;
        if (!IsValidMorphTable(lod.pMorphData, *pPrim, muiNbMorphTargets))
            return BUFail("a primitive's morph targets lie outside its LOD's data or its vertices");
        // Set after the table and its targets have been checked against the block and the
        // primitive's vertex count.
        pPrim->uiFlags |= RZGeomPrim::kFlag_MorphsResolved;
    }
    return true;
}

bool RZGeometryImp::LoadSBMeshData(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream)
{
    // An empty chunk means no soft bodies. The primitives' pointers stay null, and no offset is
    // held against a block of size 0.
    if (chunk.mChunk.uiSize == 0)
        return true;
    // A second block would replace the memory that the primitives already point into.
    if (!lod.pSBMeshData.IsEmpty())
        return BUFail("a LOD has two blocks of soft bodies");
    if (!RZReadBulk(chunk, stream, lod.pSBMeshData))
        return false;
    DCFlushRange(lod.pSBMeshData.data(), lod.pSBMeshData.size());

    const bool bHasLists = chunk.mChunk.uiVers >= kSBMeshVersion_DisplayLists;
    for (RZGeomPrim* pPrim : lod.GetPrims()) {
        // Before version 2 the chunk has no display lists, so the offset in the primitive's record
        // is ignored and the pointer stays null.
        const u32 uiListOffset =
            bHasLists ? pPrim->uiSBMeshDisplayListOffset : RZGeomPrim::kNoOffset;
        if (!PointIntoSBMeshData(lod, pPrim->uiSBMeshDataOffset, pPrim->pSBMeshData) ||
            !PointIntoSBMeshData(lod, uiListOffset, pPrim->pSBMeshDisplayList))
            return false;
        // The data decides, not the list: a primitive that has just a list is not marked.
        if (pPrim->pSBMeshData)
            pPrim->uiFlags |= RZGeomPrim::kFlag_SBMeshResolved;
    }
    return true;
}

// Expects two sub-chunks in this order: the run-length data, then the vertices. The latter alone
// are flushed for the GPU.
bool RZGeometryImp::LoadLODSkinningRLE(RZGeomLOD& lod, LDChunk& chunk, BUStream& stream)
{
    lod.pRLESkinning = BUMakeOwned<RZGeomLODSkinningRLE>();
    RZGeomLODSkinningRLE& skin = *lod.pRLESkinning;
    // The flag comes from the first stage's record and chooses between 16 and 12 bytes a vertex.
    const bool bWide = lod.uiFlags & RZGeomLOD::kFlag_WideSkinningVertices;
    skin.uiVtxBufStride = bWide ? kWideSkinningStride : kSkinningStride;

    LDChunk sub;
    if (!chunk.RequireSub(sub, stream) ||
        !RZReadBulk(sub, stream, skin.pRLEData, kMemoryHeap_Main, kDefaultAlignment) ||
        !chunk.RequireSub(sub, stream) || !RZReadBulk(sub, stream, skin.pVtxData))
        return false;
    DCFlushRange(skin.pVtxData.data(), skin.pVtxData.size());
    return true;
}

void RZGeometryImp::UnloadGeom()
{
    for (RZGeomLOD& lod : mpLODs) {
        for (RZGeomPrim* pPrim : lod.GetPrims()) {
            // The primitives outlive the blocks, so their pointers are cleared along with them.
            // The offsets remain, and the next load resolves them afresh.
            pPrim->pVertexBuffer = pPrim->pDisplayList = nullptr;
            pPrim->pSBMeshData = pPrim->pSBMeshDisplayList = nullptr;
            // The next load may bring morphs of a version that sets no flag, so an old one must
            // not linger.
            pPrim->uiFlags &= ~kResolvedFlags;
        }
        lod.pMorphData.Destroy();
        lod.pSBMeshData.Destroy();
        lod.pRLESkinning.Reset();
        lod.pDisplayLists.Destroy();
        lod.pVertexBuffers.Destroy();
    }
}
