/*
 * Builds the environments of a package from their library chunk. Control goes down one level at a
 * time: the library gives the number of environments, each entry gives a name and a list of
 * components, and LoadComponent picks a loader by chunk type. A loader refuses a component that
 * the environment already has, then reads it and puts it into the environment's slot. A false from
 * any loader travels up and ends the whole library, while environments and components finished
 * before it stay in place.
 */
#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Audio2/ADOcclusionMap.h"
#include "Engine/Graphics/Clipping/GROcclusionPrim.h"
#include "Engine/Graphics/Environment/GROctree.h"
#include "Engine/Graphics/GRLightGrid.h"
#include "Engine/Graphics/ProbeSet/GRProbeSet.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/NavMesh/NMNavMeshMap.h"
#include "Engine/NavMesh/NMNavMeshMgr.h"
#include "Engine/Package/PKLibrary.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Physic/Collision/PSCollisionMap.h"

// A component is stored only once it is whole, because the main thread may already ask for it.

namespace {

// The loaders return this result directly as their own failure, so it has to be false, as BUFail's
// result is.
bool FailSecond(const char* pszComponent)
{
    return BUFail("an environment has two %s", pszComponent);
}

bool Decode(BUByteReader& in, CMOcclusionPrim& out)
{
    // The record has a fixed size, so each vertex slot is read, even those beyond muiNbVert.
    // Stopping at the count would make the plane start at the wrong place.
    for (BUVector3& vVertex : out.mpVerts)
        vVertex = ReadVector3(in);
    out.mPlane = ReadPlane(in);
    out.muiNbVert = in.U16();
    out.muiFlags = in.U16();
    // The count is checked here, before the polygon can reach the environment, so later code may
    // rely on it being within the two limits.
    return in.Require(out.muiNbVert >= CMOcclusionPrim::kMinVerts &&
                      out.muiNbVert <= CMOcclusionPrim::kMaxVerts);
}

} // namespace

bool PKPackageBC::LoadEnvironments(LDChunk& chunk, BUStream& stream)
{
    if (!mEnvironments.IsEmpty())
        return BUFail("there are two libraries of environments");
    u32 uiCount = 0;
    if (!PKReadEntryCount(chunk, stream, uiCount))
        return false;
    // The array gets its full size before any entry is read. LoadRenderOctree keeps a reference
    // into it while it loads, and the handles contain the index, so it must not grow or shift
    // later.
    mEnvironments.Allocate(uiCount);

    u32 uiIndex = 0;
    for (LDChunk entry; chunk.ReadSub(entry, stream); ++uiIndex) {
        // With a count of 2, the third entry arrives with uiIndex 2 and fails before it could be
        // written past the end. Fewer entries than announced are accepted, and the remaining
        // environments stay empty.
        if (uiIndex == uiCount)
            return BUFail("there are more environments than their library says");
        if (!LoadEnvironment(entry, stream, uiIndex))
            return false;
    }
    return true;
}

bool PKPackageBC::LoadEnvironment(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    // One for another language keeps its index, and stays empty.
    u32 uiCRC = 0;
    if (!PKReadEntryName(chunk, stream, *Self(), uiCRC))
        return true;

    // The handle is made from the place in the library, which is why skipped entries must still
    // use up an index.
    gpPackageMgrPtr->mEnvCRCHash.insert(uiCRC, MakeEnvironmentHandle(muiPackageID, uiIndex));
    for (LDChunk component; chunk.ReadSub(component, stream);)
        if (!LoadComponent(component, stream, uiIndex, uiCRC))
            return false;
    return true;
}

bool PKPackageBC::LoadComponent(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC)
{
    switch (chunk.mChunk.uiType) {
    case kCMChunkType_Env_Render: return LoadRenderOctree(chunk, stream, uiIndex, uiCRC);
    case kCMChunkType_Env_Collision: return LoadCollisionMap(chunk, stream, uiIndex, uiCRC);
    case kCMChunkType_Env_Occlusion: return LoadOcclusionPrims(chunk, stream, uiIndex);
    case kCMChunkType_Env_SoundOcclusion: return LoadAudioOcclusion(chunk, stream, uiIndex);
    case kCMChunkType_Env_NavMesh: return LoadNavMeshMap(chunk, stream, uiIndex);
    case kCMChunkType_LightGrid_Group: return LoadLightGridGroup(chunk, stream, uiIndex);
    case kCMChunkType_ProbeSet_Group: return LoadProbeSetGroup(chunk, stream, uiIndex);
    // A component of an unknown type is passed over and does not fail the package.
    default: return true;
    }
}

bool PKPackageBC::LoadRenderOctree(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC)
{
    // A reference to the slot, so that the assignment below stores the octree in the environment
    // before Load runs.
    GROctree*& pRender = mEnvironments[uiIndex].pRender;
    if (pRender)
        return FailSecond("render octrees");

    // The exception: while it loads, the octree's contents look for it in the package.
    pRender = new GROctree(muiPackageID, uiCRC);
    // Set before Load, since the contents may need to find their environment while they are read.
    pRender->muiIdxInPackage = uiIndex;
    return pRender->Load(chunk, stream);
}

bool PKPackageBC::LoadCollisionMap(LDChunk& chunk, BUStream& stream, u32 uiIndex, u32 uiCRC)
{
    if (mEnvironments[uiIndex].pCollision)
        return FailSecond("collision maps");
    // The map belongs to this local pointer until it has loaded. If Load fails, it is freed on
    // return and the environment has no collision map. The sound occlusion and navigation maps are
    // handled the same way.
    auto pMap = BUMakeOwned<PSCollisionMap>(MakeEnvironmentHandle(muiPackageID, uiIndex), uiCRC);
    if (!pMap->Load(chunk, stream))
        return false;
    mEnvironments[uiIndex].pCollision = std::move(pMap);
    return true;
}

bool PKPackageBC::LoadAudioOcclusion(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    if (mEnvironments[uiIndex].pAudioOcclusion)
        return FailSecond("sound occlusion maps");
    auto pMap = BUMakeOwned<ADOcclusionMap>();
    if (!pMap->Load(chunk, stream))
        return false;
    mEnvironments[uiIndex].pAudioOcclusion = std::move(pMap);
    return true;
}

bool PKPackageBC::LoadNavMeshMap(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    if (mEnvironments[uiIndex].pNavMeshMap)
        return FailSecond("navigation maps");
    auto pMap = BUMakeOwned<NMNavMeshMap>(MakeEnvironmentHandle(muiPackageID, uiIndex));
    if (!pMap->Load(chunk, stream))
        return false;
    mEnvironments[uiIndex].pNavMeshMap = std::move(pMap);
    // GetNavMeshMap reads the environment's slot, so this must follow the move above. Before it,
    // the call would register null.
    guiNavMeshMgrBuf.Register(GetNavMeshMap(uiIndex));
    return true;
}

// Reads two sub-chunks: the polygons, then one name for each of them. Both are checked in local
// variables first, so a bad name leaves the environment without occluders.
bool PKPackageBC::LoadOcclusionPrims(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    PKOcclusionMap& occlusion = mEnvironments[uiIndex].occlusion;
    if (!occlusion.prims.IsEmpty())
        return FailSecond("sets of occluders");

    // The number of polygons is not stored but follows from the size. A payload of three records
    // and a few bytes more gives 3, as the division drops the rest.
    LDPayload polygons = chunk.ReadSubPayload(stream);
    BUHeapArray<GROcclusionPrim> prims(
        static_cast<u32>(polygons.Size() / CMOcclusionPrim::kStoredSize));
    for (GROcclusionPrim& prim : prims)
        if (!Decode(polygons, prim.OccPrim))
            return BUFail("an occluder has %u vertices", prim.OccPrim.muiNbVert);

    LDPayload names = chunk.ReadSubPayload(stream);
    BUCRCTable<> table;
    for (BUCRCTableEntry& name : table.Allocate(prims.GetCount())) {
        // Values in braces are evaluated from left to right, so the two reads happen in the order
        // of the file. As arguments of an ordinary function call they could be swapped.
        name = {names.U32(), names.U32()};
        // The ID is an index into prims: with 3 occluders, 0 to 2 are accepted. The outcome is not
        // looked at here, because names.Ok() below covers the whole loop.
        names.Require(name.uiID < prims.GetCount());
    }
    if (!names.Ok())
        return BUFail("the names of the occluders do not fit them");
    table.Sort();

    occlusion.prims = std::move(prims);
    occlusion.occluderCRCTable = table;
    return true;
}

bool PKPackageBC::LoadLightGridGroup(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    if (!mEnvironments[uiIndex].lightGrids.IsEmpty())
        return FailSecond("groups of light grids");

    LDPayload names = chunk.ReadSubPayload(stream);
    const u32 uiCount = names.U32();
    // Tested before the array is allocated, so a damaged count cannot ask for a huge one. A count
    // of 3 needs 12 more bytes in the payload.
    if (!names.Expect(uiCount, sizeof(u32)))
        return BUFail("the names of %u light grids are cut short", uiCount);

    BUHeapArray<BUOwned<GRLightGrid>> grids(uiCount);
    LDChunk sub;
    // Names and grids are matched by order alone: the CRC read in round i belongs to the sub-chunk
    // read in the same round.
    for (u32 i = 0; i < uiCount; ++i) {
        grids[i] = BUMakeOwned<GRLightGrid>();
        grids[i]->muiLightGridIndex = i;
        grids[i]->muiLightGridCRC = names.U32();
        grids[i]->mhEnvHandle = MakeEnvironmentHandle(muiPackageID, uiIndex);
        if (!chunk.RequireSub(sub, stream) || !grids[i]->Load(sub, stream))
            return false;
    }
    // A further sub-chunk means that count and contents disagree. A group with a count of 0 is not
    // examined for this.
    if (uiCount > 0 && chunk.ReadSub(sub, stream))
        return BUFail("there are more light grids than their group says");
    mEnvironments[uiIndex].lightGrids = std::move(grids);
    return true;
}

bool PKPackageBC::LoadProbeSetGroup(LDChunk& chunk, BUStream& stream, u32 uiIndex)
{
    PKProbeSets& sets = mEnvironments[uiIndex].probeSets;
    if (sets.pProbeSets)
        return FailSecond("groups of probe sets");
    u32 uiCount = 0;
    if (!PKReadEntryCount(chunk, stream, uiCount))
        return false;
    // Nothing is stored for an empty group, so a later group in the same environment is still
    // accepted.
    if (uiCount == 0)
        return true;

    sets.pProbeSets = new GRProbeSet[uiCount];
    sets.pProbeSets->SetArrayType(kGRDelayedDeletionObjType_GRProbeSet);
    for (u32 i = 0; i < uiCount; ++i) {
        GRProbeSet& set = sets.pProbeSets[i];
        // Owner, environment and place are filled in before Load, so each set knows where it
        // belongs while it is read.
        set.muiOwnerPakID = muiPackageID;
        set.muiIdxInPak = uiIndex;
        set.muiProbeSetIdx = i;
        if (LDChunk sub; !chunk.RequireSub(sub, stream) || !set.Load(sub, stream))
            return false;
    }
    // Written last, so that the number of sets is announced only after each of them has loaded.
    sets.uiNbProbeSets = uiCount;
    return true;
}
