// A package's foliage library: its records, its meshes, and its place in the clip tree.

#include "Engine/Graphics/FX/GRFoliageInfo.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "BaseUtils/Noise/BURand.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>
#include <cmath>

namespace {

// The least room that one counted item is taken to need: two stored chunk headers. Load() divides
// the bytes that are left by it, to bound the counts before it allocates.
constexpr u32 kMinItemSize = 2 * CMChunkHeader::kStoredSize;

/// Keeps a phase within one turn, when it has gone past it by less than a turn.
float WrapOnce(float fPhase)
{
    // Subtracts once, so the step must stay under a turn: a phase of 6.5 becomes about 0.22, but
    // 13.0 would still be 6.72, more than a turn.
    return fPhase > kfTwoPi ? fPhase - kfTwoPi : fPhase;
}

// A stored 0 means that there is no limit. As kfFloatMax it needs no special case later, since no
// finite distance is greater.
float NoLimitIfZero(float f)
{
    return f == 0.0f ? kfFloatMax : f;
}

// The reads follow the stored order and add up to kStoredSize: 32 bytes of words, 8 of distances,
// 16 of sphere, 16 of floats and 4 of indices make 76. Changing one field means changing both.
CMFoliageWorld ReadWorld(BUByteReader& in)
{
    CMFoliageWorld r{};
    r.uiFlags = in.U32();
    r.uiTextureCRC = in.U32();
    r.uiLightMask = in.U32();
    r.uiPrimCount = in.U32();
    r.uiMeshVertexCount = in.U32();
    r.uiMeshIndexCount = in.U32();
    r.uiVertexPerVB = in.U32();
    r.uiAlphaRef = in.U32();
    r.fStartLODDist = in.F32();
    r.fEndLODDist = in.F32();
    r.boundingSphere = ReadSphere(in);
    r.fShadowAtt = in.F32();
    r.fWindApplyFactor = in.F32();
    r.fWaveFrequency = in.F32();
    r.fSqrFadeDist = in.F32();
    r.uiEnvIdxRadiositySrc = in.U16();
    r.uiSysIdxRadiositySrc = in.U16();
    // A NaN fails every comparison, so in GetNbPrimToRender() it would slip past both distance
    // tests and reach the conversion to an integer.
    in.Require(IsFinite(r.fStartLODDist) && IsFinite(r.fEndLODDist) &&
               IsFinite(r.boundingSphere.mOrigin) && IsFinite(r.boundingSphere.mfRadius) &&
               IsFinite(r.fWindApplyFactor) && IsFinite(r.fWaveFrequency) &&
               IsFinite(r.fSqrFadeDist));
    return r;
}

// A local mesh has no light mask, distances or sphere of its own; these come with each instance
// that places it.
CMFoliageLocal ReadLocal(BUByteReader& in)
{
    CMFoliageLocal r{};
    r.uiFlags = in.U32();
    r.uiTextureCRC = in.U32();
    r.uiPrimCount = in.U32();
    r.uiMeshVertexCount = in.U32();
    r.uiMeshIndexCount = in.U32();
    r.uiVertexPerVB = in.U32();
    r.uiAlphaRef = in.U32();
    r.fShadowAtt = in.F32();
    r.fWindApplyFactor = in.F32();
    r.fWaveFrequency = in.F32();
    r.uiInstancesUVStreamSize = in.U32();
    in.Require(IsFinite(r.fWindApplyFactor) && IsFinite(r.fWaveFrequency));
    return r;
}

CMFoliageInstance ReadInstance(BUByteReader& in)
{
    CMFoliageInstance r{};
    r.transform = ReadMatrix(in);
    r.uiFoliageIndex = in.U32();
    r.uiLightMask = in.U32();
    r.fStartLODDist = in.F32();
    r.fEndLODDist = in.F32();
    r.boundingSphere = ReadSphere(in);
    r.fSqrFadeDist = in.F32();
    r.uiEnvIdxRadiositySrc = in.U16();
    r.uiSysIdxRadiositySrc = in.U16();
    r.uiUVStreamOffset = in.U32();
    // The matrix and the sphere place the instance in the clip tree, so a record with a broken one
    // is refused here. The index is checked by the caller, who knows the number of meshes.
    in.Require(IsFinite(r.transform) && IsFinite(r.boundingSphere.mOrigin) &&
               IsFinite(r.boundingSphere.mfRadius));
    return r;
}

} // namespace

GRFoliageBC::GRFoliageBC()
{
    muiRenderCamMask = 0xF;
    std::fill_n(mFadeInfos.puiAlpha, DistanceFadeTransitionInfo::kCameraCount, u8{0xFF});
}

GRFoliageBC::~GRFoliageBC()
{
    // Leaves the clip tree first, while the object is still whole. The texels are then given back
    // while the usage still holds the texture, and the usage goes last. A mesh that found no
    // texture has neither to return.
    GRClippableSphere::Unregister();
    if (mpTex) {
        gpResourceMgrPtr->ReleaseDiscardableData(mpTex, false);
        RZSafeRelease(mpTex);
    }
}

void GRFoliageBC::LoadWorldRecord(const CMFoliageWorld& record)
{
    muiTexCRC = record.uiTextureCRC;
    muiFlags = record.uiFlags;
    muiNbPrims = record.uiPrimCount;
    muiLightMask = record.uiLightMask;
    muiMeshVertexCount = record.uiMeshVertexCount;
    muiMeshIndexCount = record.uiMeshIndexCount;
    // A batch never counts more vertices than the mesh has: 1000 per buffer with a mesh of 300
    // gives 300.
    muiMeshBatchVertexCount = BUMin(record.uiVertexPerVB, record.uiMeshVertexCount);
    muiAlphaRef = record.uiAlphaRef;
    mfStartLODDistance = record.fStartLODDist;
    mfEndLODDistance = NoLimitIfZero(record.fEndLODDist);
    // Has to follow both distances, since it uses the end after a stored 0 has become kfFloatMax.
    // The range is then so large that the share in GetNbPrimToRender() stays at about 1 for
    // ordinary distances.
    mfLODDistance = mfEndLODDistance - mfStartLODDistance;
    mBoundingSphere = record.boundingSphere;
    mfShadowAtt = record.fShadowAtt;
    mfWindEffect = record.fWindApplyFactor;
    mfWindFreq = record.fWaveFrequency;
    mfSqrFadeDist = NoLimitIfZero(record.fSqrFadeDist);
}

// Leaves the light mask, the distances and the sphere at their defaults, as the record does not
// hold them.
void GRFoliageBC::LoadLocalRecord(const CMFoliageLocal& record)
{
    muiTexCRC = record.uiTextureCRC;
    muiFlags = record.uiFlags;
    muiNbPrims = record.uiPrimCount;
    muiMeshVertexCount = record.uiMeshVertexCount;
    muiMeshIndexCount = record.uiMeshIndexCount;
    muiMeshBatchVertexCount = record.uiVertexPerVB;
    muiAlphaRef = record.uiAlphaRef;
    mfShadowAtt = record.fShadowAtt;
    mfWindEffect = record.fWindApplyFactor;
    mfWindFreq = record.fWaveFrequency;
}

// bWorld must match the library that the chunk comes from, as it chooses both the size and the
// layout of the record.
bool GRFoliageBC::Load(LDChunk& chunk, BUStream& stream, bool bWorld, u32 uiPackageID)
{
    LDPayload in = chunk.ReadPayload(stream, bWorld ? CMFoliageWorld::kStoredSize
                                                    : CMFoliageLocal::kStoredSize);
    if (bWorld)
        LoadWorldRecord(ReadWorld(in));
    else
        LoadLocalRecord(ReadLocal(in));
    // The readers do not stop at a bad value; they leave the verdict in the payload. The fields
    // may already hold bad data here, but mpTex is still null, so the destructor has no texture to
    // return.
    if (!in.Ok())
        return BUFail("a foliage record is malformed");

    constexpr float kfRandMax = 32767.0f;
    // Random starting phases keep equal meshes from swaying in step. They lie between 0 and the
    // wind frequency: with 0.5 and a draw of 16384, the phase starts near 0.25.
    mfCurrentWind1 = mfWindFreq * static_cast<float>(BURand()) / kfRandMax;
    mfCurrentWind2 = mfWindFreq * static_cast<float>(BURand()) / kfRandMax;

    // Without its texture it is never drawn, which is no reason to fail the package.
    mpTex = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(muiTexCRC);
    // The destructor pairs this request with a release, under the same test of mpTex.
    if (mpTex)
        gpResourceMgrPtr->AcquireDiscardableData(mpTex, kResDiscardablePriority_Medium, true);
    muiPackageID = uiPackageID;
    return true;
}

// Draws all quads up to the start distance, none beyond the end, and a share that falls evenly in
// between. With 100 quads, a start of 10 and an end of 30, a distance of 15 gives 0.75 and so 75
// quads.
u32 GRFoliageBC::GetNbPrimToRender(float fDistance) const
{
    if (fDistance <= mfStartLODDistance)
        return muiNbPrims;
    if (fDistance > mfEndLODDistance)
        return 0;
    // The two tests above also guard the division: when start and end are equal, every distance
    // has returned already.
    const float fShare = (mfEndLODDistance - fDistance) / mfLODDistance;
    return BUFloatToInt<u32>(static_cast<float>(muiNbPrims) * fShare);
}

// A package is paused by its own mask, or by a global pause that is among those it obeys. One that
// the manager does not find counts as running.
bool GRFoliageBC::PackageIsPaused() const
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(muiPackageID);
    return pPackage && (pPackage->muiPausedMask != 0 ||
                        (pPackage->muiPackagePausableMask & gpPackageMgrPtr->muiGlobalPausedMask));
}

void GRFoliageBC::UpdateWind(float fDeltaT)
{
    // The added 0.5 keeps a mesh with a frequency of 0 moving. At a frequency of 0.5 the speed is
    // 1, so the first phase takes about 3.3 seconds for a turn and the second about 1.05.
    const float fSpeed = 0.5f + mfWindFreq;
    mfCurrentWind1 = WrapOnce(mfCurrentWind1 + 1.9f * fDeltaT * fSpeed);
    mfCurrentWind2 = WrapOnce(mfCurrentWind2 + 6.0f * fDeltaT * fSpeed);
}

void GRFoliageInstance::SetInstanceInfo(const CMFoliageInstance& info, GRFoliage* pLocal, u32)
{
    muiRenderCamMask = 0xF;
    mTransform = info.transform;
    muiLightMask = info.uiLightMask;
    mfStartLODDistance = info.fStartLODDist;
    mfEndLODDistance = NoLimitIfZero(info.fEndLODDist);
    mfSqrFadeDist = NoLimitIfZero(info.fSqrFadeDist);
    mBoundingSphere = info.boundingSphere;
    // Borrowed from the library's array of local meshes, which must therefore stay in place as
    // long as the instance is used.
    mpLocalFoliage = pLocal;
}

GRFoliageInfoBC::~GRFoliageInfoBC()
{
    // Done in the body, while the arrays still exist; the members are destroyed only after it.
    Unregister();
}

// Reads the three counts, checks them against the bytes left, allocates, and then fills the arrays
// in the order in which the chunk stores them.
bool GRFoliageInfoBC::Load(LDChunk& chunk, BUStream& stream, u32 uiPackageID)
{
    LDPayload header = chunk.ReadSubPayload(stream);
    // Taken as signed, so that a count of 0x80000000 or more turns negative and is refused below.
    const s32 iWorld = static_cast<s32>(header.U32());
    const s32 iLocal = static_cast<s32>(header.U32());
    const s32 iInstances = static_cast<s32>(header.U32());
    const u64 uiRoom = chunk.Remaining(stream) / kMinItemSize;
    // Summed in 64 bits, because three counts near the top of s32 add up to more than 32 bits
    // hold. A damaged count fails here, before it can ask for a huge array.
    header.Require(iWorld >= 0 && iLocal >= 0 && iInstances >= 0 &&
                   u64(iWorld) + u64(iLocal) + u64(iInstances) <= uiRoom);
    if (!header.Ok())
        return BUFail("a foliage library counts more than it holds");

    mpWorldFoliage.Allocate(static_cast<u32>(iWorld));
    mpLocalFoliage.Allocate(static_cast<u32>(iLocal));
    mpInstances.Allocate(static_cast<u32>(iInstances));
    muiRenderCamMask = 0;
    muiRegisteredIndex = kNotRegistered;
    // Stops at the first failure. The local meshes must come before the instances, which take
    // their addresses.
    return LoadWorldLibrary(chunk, stream, uiPackageID) &&
           LoadLocalLibrary(chunk, stream, uiPackageID) &&
           LoadInstanceLibrary(chunk, stream, uiPackageID);
}

bool GRFoliageInfoBC::LoadWorldLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID)
{
    return LoadMeshLibrary(chunk, stream, mpWorldFoliage.Span(), true, uiPackageID);
}

bool GRFoliageInfoBC::LoadLocalLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID)
{
    return LoadMeshLibrary(chunk, stream, mpLocalFoliage.Span(), false, uiPackageID);
}

bool GRFoliageInfoBC::LoadMeshLibrary(LDChunk& chunk, BUStream& stream, std::span<GRFoliage> meshes,
                                      bool bWorld, u32 uiPackageID)
{
    // An empty library has no chunk of its own, so nothing may be read for it; asking for one
    // would take the next library's chunk or fail.
    if (meshes.empty())
        return true;
    LDChunk library;
    if (!chunk.RequireSub(library, stream))
        return false;
    for (GRFoliage& foliage : meshes) {
        LDChunk item;
        // Calls the Load() of GRFoliageImp, which hides the one of GRFoliageBC. The functions are
        // not virtual, so the element type of the span decides.
        if (!library.RequireSub(item, stream) || !foliage.Load(item, stream, bWorld, uiPackageID))
            return BUFail("a foliage library lacks a mesh that it counts");
    }
    return true;
}

bool GRFoliageInfoBC::LoadInstanceLibrary(LDChunk& chunk, BUStream& stream, u32 uiPackageID)
{
    if (mpInstances.IsEmpty())
        return true;
    LDChunk library;
    if (!chunk.RequireSub(library, stream))
        return false;
    for (GRFoliageInstance& instance : mpInstances) {
        LDChunk item;
        if (!library.RequireSub(item, stream))
            return false;
        LDPayload in = item.ReadPayload(stream, CMFoliageInstance::kStoredSize);
        const CMFoliageInstance record = ReadInstance(in);
        // Checked before the address is taken. With no local meshes the count is 0 and every index
        // fails.
        if (!in.Require(record.uiFoliageIndex < mpLocalFoliage.GetCount()))
            return BUFail("a foliage instance places a mesh that is not there");
        instance.SetInstanceInfo(record, &mpLocalFoliage[record.uiFoliageIndex], uiPackageID);
    }
    return true;
}

// Only what has a place in the world enters the clip tree; local meshes are reached through their
// instances. The mask set so far is handed on here, because SetRenderCamMask() merely stores it
// until the library is registered.
void GRFoliageInfoBC::Register()
{
    for (GRFoliage& foliage : mpWorldFoliage) {
        foliage.Register(GRClipObjType_Foliage);
        foliage.SetBoundingVolume(foliage.mBoundingSphere);
        foliage.SetRenderCamMask(muiRenderCamMask);
    }
    for (GRFoliageInstance& instance : mpInstances) {
        instance.Register(GRClipObjType_FoliageInstance);
        instance.SetBoundingVolume(instance.mBoundingSphere);
        instance.SetRenderCamMask(muiRenderCamMask);
    }
}

void GRFoliageInfoBC::Unregister()
{
    for (GRFoliage& foliage : mpWorldFoliage)
        foliage.Unregister();
    for (GRFoliageInstance& instance : mpInstances)
        instance.Unregister();
}

void GRFoliageInfoBC::SetRenderCamMask(u32 uiMask)
{
    muiRenderCamMask = uiMask;
    // The manager sets the index after Register() and clears it on leaving, so objects outside the
    // clip tree are not touched.
    if (muiRegisteredIndex == kNotRegistered)
        return;
    for (GRFoliage& foliage : mpWorldFoliage)
        foliage.SetRenderCamMask(uiMask);
    for (GRFoliageInstance& instance : mpInstances)
        instance.SetRenderCamMask(uiMask);
}

void GRFoliageInfoBC::Update(float fDeltaT)
{
    // A local mesh moves on once per update, however many instances place it, so all its instances
    // share one sway.
    for (GRFoliage& foliage : mpLocalFoliage) {
        if (!foliage.PackageIsPaused())
            foliage.UpdateWind(fDeltaT);
    }
    for (GRFoliage& foliage : mpWorldFoliage) {
        if (!foliage.PackageIsPaused())
            foliage.UpdateWind(fDeltaT);
    }
}
