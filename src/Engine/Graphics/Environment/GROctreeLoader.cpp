/*
 * Reads an environment's render chunk in two phases: most sub-chunks are first copied whole into
 * blocks, then the Init steps decode those blocks into primitives, objects and instances. The info
 * record has to come first, because its counts size the later arrays and bound the material
 * numbers. After it, sub-chunks are dispatched by type, and the ones holding vertex, list and UV
 * data go to their own heap and are flushed from the cache. A false from any step ends the load
 * and leaves the octree partly filled.
 */
#include "Engine/Graphics/Environment/GROctreeLoader.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRReflectionPlane.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Platform/OS/OSCache.h"

namespace {

constexpr u16 kInfoVersion_Flags = 3;
constexpr u16 kInfoVersion_CubeMapList = 5;
constexpr u16 kMaterialListVersion = 3;

constexpr u32 kDefaultCubeMapType = 0xFFFF;
constexpr u32 kReflectionPlaneSize = 52;
constexpr u32 kGPUAlignment = 32;

} // namespace

bool GROctree::Load(LDChunk& chunk, BUStream& stream)
{
    return GROctreeLoader(*this, stream).Load(chunk);
}

bool GROctreeLoader::Load(LDChunk& chunk)
{
    if (!LoadInfo(chunk))
        return false;
    for (LDChunk sub; chunk.ReadSub(sub, mStream);) {
        if (!LoadChunk(sub))
            return false;
    }
    // The UV block may follow the material list in the stream, and its storage exists only once it
    // is read, so the pointer is handed out after the loop.
    for (OctreeMaterialInfo& info : mOctree.mpMaterialInfo)
        info.pInstancesUVData = mOctree.mpInstancesUVData.data();
    // The order matters: meshes take slices of the edge strips, and instances look up the offsets
    // and meshes that InitObjs fills in. The stream is tested first, so nothing is decoded after a
    // failed read.
    return !mStream.Fail() && InitEdgesLinesStrips() && InitPrims() && InitObjs() &&
           InitInstances();
}

bool GROctreeLoader::LoadInfo(LDChunk& chunk)
{
    LDChunk info;
    if (!chunk.RequireSub(info, mStream))
        return false;
    // A header sub-chunk may stand before the info. It is passed over by reading the next
    // sub-chunk into the same variable.
    if (info.mChunk.uiType == kCMChunkType_RenderOctree_Header && !chunk.RequireSub(info, mStream))
        return false;
    // Before version 5 this sub-chunk is the record itself. From 5 on it wraps the record, with
    // the cube map list behind it.
    if (info.mChunk.uiVers < kInfoVersion_CubeMapList)
        return LoadInfoRecord(info);

    LDChunk record;
    return info.RequireSub(record, mStream) && LoadInfoRecord(record) &&
           LoadCubeMaps(info.ReadSubPayload(mStream));
}

bool GROctreeLoader::LoadInfoRecord(const LDChunk& chunk)
{
    LDPayload in = chunk.ReadPayload(mStream);
    // The flags word exists only from version 3 on; reading it from an older record would shift
    // each later field by four bytes. A stored registered bit is dropped.
    if (in.Version() >= kInfoVersion_Flags)
        mOctree.muiFlags = in.U32() & ~GROctree::kFlag_Registered;
    in.Skip(sizeof(u32));
    muiPrimCount = in.U32();
    // Other chunk types have no such word, so nothing may be consumed for them. Zero then means
    // that there is no cube map.
    const u32 uiCubeMapCRC = chunk.mChunk.uiType == kCMChunkType_Octree_InfoHeader ? in.U32() : 0;
    muiMaterialCount = in.U16();
    in.Skip(sizeof(u16));
    muiObjCount = in.U16();
    muiInstanceCount = in.U16();
    mOctree.mShadowMapBox = ReadBox(in);
    in.Skip(sizeof(u32));
    if (!in.Ok())
        return BUFail("an environment's info record is cut short");

    if (uiCubeMapCRC != 0) {
        mOctree.muiNbEnvMap = 1;
        mOctree.SetEnvMap(0, kDefaultCubeMapType, uiCubeMapCRC, false);
    }
    return true;
}

bool GROctreeLoader::LoadCubeMaps(BUByteReader in)
{
    // An empty list is no error, and leaves the cube map that the record may have set.
    if (in.Size() == 0)
        return in.Ok();
    const u32 uiCount = in.U32();
    // Both tests come before the count is stored. Three cube maps, for instance, need 3 * 8 = 24
    // bytes.
    if (uiCount > GROctree::kMaxEnvMaps || !in.Expect(uiCount, 2 * sizeof(u32)))
        return BUFail("an environment has a bad number of cube maps");

    mOctree.muiNbEnvMap = uiCount;
    for (u32 i = 0; i < uiCount; ++i) {
        // The type is read into a local because C++ does not fix the order in which arguments are
        // evaluated; two reads in one call could swap the words.
        const u32 uiTypeID = in.U32();
        mOctree.SetEnvMap(i, uiTypeID, in.U32(), true);
    }
    return true;
}

bool GROctreeLoader::LoadChunk(LDChunk& chunk)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_RenderOctree_MaterialList: return LoadMaterials(chunk);
    case kCMChunkType_RenderOctree_Prims: return LoadBlock(chunk, mPrims);
    case kCMChunkType_RenderOctree_PrimsBufferIndices: return LoadBlock(chunk, mPrimBufferIndices);
    case kCMChunkType_RenderOctree_Obj: return LoadBlock(chunk, mObjs);
    case kCMChunkType_RenderOctree_ObjBufferIndices: return LoadBlock(chunk, mObjBufferIndices);
    case kCMChunkType_RenderOctree_Instances: return LoadBlock(chunk, mInstances);
    case kCMChunkType_RenderOctree_InstancesSpecificData:
        return LoadBlock(chunk, mInstanceSpecificData);
    case kCMChunkType_RenderOctree_InstancesSpecificDataUV:
        return LoadGPUBlock(chunk, mOctree.mpInstancesUVData);
    case kCMChunkType_RenderOctree_ReflectionPlaneList:
        return LoadReflectionPlanes(chunk.ReadPayload(mStream));
    case kCMChunkType_RenderOctree_EdgesLinesStrips: return LoadBlock(chunk, mEdgesLinesStrips);
    case kCMChunkType_RenderOctree_EdgesLinesStripsIdx:
        return LoadGPUBlock(chunk, mOctree.mpEdgesLineStripsDL);
    case kCMChunkType_GenSub_VertexList: return LoadBuffer(chunk, mOctree.mppVertexBuffers);
    case kCMChunkType_GenSub_IndexList: return LoadBuffer(chunk, mOctree.mppDisplayLists);
    case kCMChunkType_GenSub_VertexBufferArray:
        return LoadBufferArray(chunk, mOctree.mppVertexBuffers);
    case kCMChunkType_GenSub_IndexBufferArray:
        return LoadBufferArray(chunk, mOctree.mppDisplayLists);
    default: return true;
    }
}

bool GROctreeLoader::LoadMaterials(LDChunk& chunk)
{
    // A list of another version is skipped without an error, so the material arrays stay empty.
    if (chunk.mChunk.uiVers != kMaterialListVersion)
        return true;
    if (mOctree.GetMaterialCount() > 0)
        return BUFail("an environment has two material lists");

    {
        LDPayload names = chunk.ReadSubPayload(mStream);
        const u32 uiNameCount = names.U32();
        if (!names.Expect(uiNameCount, 2 * sizeof(u32)))
            return BUFail("an environment's material names are cut short");
        for (BUCRCTableEntry& entry : mOctree.mMaterialsCRCTable.Allocate(uiNameCount)) {
            entry = {names.U32(), names.U32()};
            // IDs index the material arrays, so with 10 materials only 0 to 9 pass.
            if (entry.uiID >= muiMaterialCount)
                return BUFail("an environment names a material that it does not have");
        }
    }

    mOctree.mppMaterials.Allocate(muiMaterialCount);
    mOctree.mpMaterialInfo.Allocate(muiMaterialCount);
    for (u32 i = 0; i < muiMaterialCount; ++i) {
        LDChunk sub;
        GRMaterial* pMaterial = chunk.RequireSub(sub, mStream)
                                    ? GRMaterial::LoadMaterial(mStream, sub, false)
                                    : nullptr;
        if (!pMaterial)
            return false;
        // Each material is handed over as soon as it is loaded, so a later failure does not leave
        // the earlier ones without an owner.
        mOctree.AdoptMaterial(i, pMaterial);
    }
    return true;
}

bool GROctreeLoader::LoadReflectionPlanes(BUByteReader in)
{
    const u32 uiCount = in.U32();
    if (!in.Expect(uiCount, kReflectionPlaneSize))
        return BUFail("an environment's reflection planes are cut short");
    if (!mOctree.mppReflectionPlane.IsEmpty())
        return BUFail("an environment has two lists of reflection planes");

    mOctree.mppReflectionPlane.Allocate(uiCount);
    for (BUOwned<GRReflectionPlane>& pPlane : mOctree.mppReflectionPlane) {
        const u32 uiTextureCRC = in.U32();
        // Unlike function arguments, braced elements are evaluated from left to right, so the
        // points keep their stored order. One plane is a CRC and four points: 4 + 4 * 12 = 52
        // bytes.
        BUVector3 vPoints[] = {ReadVector3(in), ReadVector3(in), ReadVector3(in), ReadVector3(in)};
        pPlane = BUMakeOwned<GRReflectionPlane>();
        pPlane->Init(&mOctree, vPoints, uiTextureCRC);
    }
    // Registered last, when each plane has been initialised.
    gpGraphicsMgrPtr->mReflectionMgr.RegisterOctreeReflectionPlane(&mOctree);
    return true;
}

bool GROctreeLoader::LoadBlock(const LDChunk& chunk, Block& out, MemoryHeaps_e heap)
{
    // The block takes all that is left in the chunk. Its storage can start uninitialised because
    // ReadBytes fills the whole of it, and an empty chunk succeeds without a read.
    out.AllocateUninitialised(static_cast<u32>(chunk.Remaining(mStream)), heap, kGPUAlignment);
    return out.IsEmpty() || chunk.ReadBytes(mStream, out.data(), out.GetCount());
}

bool GROctreeLoader::LoadGPUBlock(const LDChunk& chunk, Block& out)
{
    if (!LoadBlock(chunk, out, kMemoryHeap_Custom))
        return false;
    // The GPU reads main memory and not the CPU's data cache, so the bytes just copied have to be
    // written back before it uses them.
    DCFlushRange(out.data(), out.GetCount());
    return true;
}

bool GROctreeLoader::LoadBuffer(const LDChunk& chunk, BUHeapArray<Block>& buffers)
{
    // A lone buffer becomes number 0. If the array exists already, it is kept and only its first
    // entry is filled.
    if (buffers.IsEmpty())
        buffers.Allocate(1);
    return LoadGPUBlock(chunk, buffers[0]);
}

bool GROctreeLoader::LoadBufferArray(LDChunk& chunk, BUHeapArray<Block>& buffers)
{
    LDPayload header = chunk.ReadSubPayload(mStream);
    const u32 uiCount = header.U32();
    // Each buffer needs at least a stored chunk header, so a count above this quotient cannot be
    // met. Testing it here bounds the allocation below.
    if (!header.Ok() || uiCount > chunk.Remaining(mStream) / CMChunkHeader::kStoredSize)
        return BUFail("an environment counts more buffers than it holds");

    buffers.Allocate(uiCount);
    for (Block& buffer : buffers) {
        LDChunk sub;
        if (!chunk.RequireSub(sub, mStream) || !LoadGPUBlock(sub, buffer))
            return false;
    }
    return true;
}
