// A procedural mesh's record, its life in the world, and the clip box that its waves fill.

#include "Engine/GameObj/GOProcMesh.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Animation/ANMaterialAnim.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Has to match the six floats that ReadWave takes, 24 bytes.
constexpr u32 kWaveSize = 6 * sizeof(float);

ProcMeshGerstnerWave ReadWave(BUByteReader& in)
{
    ProcMeshGerstnerWave wave;
    wave.fDirX = in.F32();
    wave.fDirZ = in.F32();
    wave.fAmplitude = in.F32();
    wave.fWaveLength = in.F32();
    wave.fSpeed = in.F32();
    wave.fSteepness = in.F32();
    return wave;
}

// Keeps the divisions in PrepareWaves valid: the direction must have a length and the wave length
// must be above zero. NaN and infinity fail in the first test.
bool IsSound(const ProcMeshGerstnerWave& wave)
{
    const float pfValues[] = {wave.fDirX,       wave.fDirZ,  wave.fAmplitude,
                              wave.fWaveLength, wave.fSpeed, wave.fSteepness};
    return std::ranges::all_of(pfValues, [](float f) { return IsFinite(f); }) &&
           wave.fDirX * wave.fDirX + wave.fDirZ * wave.fDirZ > 0.0f && wave.fAmplitude >= 0.0f &&
           wave.fWaveLength > 0.0f && wave.fSteepness >= 0.0f && wave.fSteepness <= 1.0f;
}

} // namespace

ProcMeshRenderDefinition::~ProcMeshRenderDefinition()
{
    if (pMaterial)
        GRMaterial::ReleaseMaterial(pMaterial, false);
}

// Meshes copied from one another share a definition, and each counts as a user. The last to go
// asks for a delayed deletion rather than deleting it on the spot.
void ProcMeshRenderDefinition::RemoveUser()
{
    if (--muiUsers == 0)
        RequestDelayedDeletion();
}

GOProcMeshBC::GOProcMeshBC(const GOProcMeshBC& source)
    : GOGameObj(source), GRClippableBox(source), mfDeformationTime(source.mfDeformationTime),
      muiLightMask(source.muiLightMask), mpRenderDef(source.mpRenderDef)
{
    muiRenderCamMask = source.muiRenderCamMask;
    if (mpRenderDef)
        mpRenderDef->AddUser();
    // The source's parameters point to the source's own local waves, so a plain copy would keep
    // pointing there. Passing them through here gives the copy its own waves. It is not in the
    // clip tree yet, so the box can wait.
    SetDeformationParams(source.mParams, false);
}

GOProcMeshBC::~GOProcMeshBC()
{
    GRClippableBox::Unregister();
    // The animation works on the definition's material, so it has to end before this mesh gives up
    // its use of the definition.
    StopMaterialAnim();
    if (mpRenderDef)
        mpRenderDef->RemoveUser();
}

bool GOProcMeshBC::LoadSubChunk(LDChunk& chunk, BUStream& stream)
{
    return chunk.mChunk.uiType == kCMChunkType_ProcMesh_Object
               ? LoadRecord(chunk, stream)
               : GOGameObj::LoadSubChunk(chunk, stream);
}

// The parts are read in the order of the stream: grid, material, waves. The definition is attached
// at once, so after a failure the destructor still drops it.
bool GOProcMeshBC::LoadRecord(LDChunk& chunk, BUStream& stream)
{
    if (mpRenderDef)
        return BUFail("a procedural mesh has two records");
    mpRenderDef = new ProcMeshRenderDefinition;
    if (!LoadGrid(chunk, stream))
        return false;

    LDChunk material;
    if (!chunk.RequireSub(material, stream))
        return BUFail("a procedural mesh has no material");
    GRMaterial* pMaterial = GRMaterial::LoadMaterial(stream, material, false);
    if (!pMaterial)
        return false;
    mpRenderDef->pMaterial = pMaterial;
    if (pMaterial->IsDistortion())
        mpRenderDef->uiRuntimeMatFlags |= kProcMeshRuntimeMat_Distortion;
    return LoadWaves(chunk, stream);
}

bool GOProcMeshBC::LoadGrid(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    ProcMeshRenderDefinition& def = *mpRenderDef;
    muiRenderCamMask = in.U32();
    muiLightMask = in.U32();
    def.uiCellsX = in.U32();
    def.uiCellsZ = in.U32();
    def.fSizeX = in.F32();
    def.fSizeZ = in.F32();
    def.fUVPerMetre = in.F32();
    const auto isCount = [](u32 uiCells) {
        return uiCells >= 1 && uiCells <= ProcMeshRenderDefinition::kMaxCells;
    };
    // NaN and infinity are refused as well as zero and negative sizes.
    const auto isSize = [](float f) { return IsFinite(f) && f > 0.0f; };
    in.Require(isCount(def.uiCellsX) && isCount(def.uiCellsZ) && isSize(def.fSizeX) &&
               isSize(def.fSizeZ) && IsFinite(def.fUVPerMetre));
    return in.Ok() || BUFail("a procedural mesh's grid is malformed");
}

bool GOProcMeshBC::LoadWaves(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    ProcMeshDeformationParams params;
    params.uiDeformationType = static_cast<ProcMeshDeformationType_e>(in.U32());
    mfDeformationTime = in.F32();
    const u32 uiCount = in.U32();
    in.Require(params.uiDeformationType == kProcMeshDeformationType_GerstnerWaves &&
               IsFinite(mfDeformationTime) && uiCount >= 1 && uiCount <= kMaxWaves);
    std::array<ProcMeshGerstnerWave, kMaxWaves> waves{};
    if (in.Expect(uiCount, kWaveSize)) {
        for (ProcMeshGerstnerWave& wave : std::span(waves).first(uiCount)) {
            wave = ReadWave(in);
            in.Require(IsSound(wave));
        }
    }
    if (!in.Ok())
        return BUFail("a procedural mesh's waves are malformed");

    ProcMeshGerstnerDeformation& gerstner = params.gerstnerDeformation;
    // The first stored wave becomes the render wave and the others are local, so a count of 4
    // gives 3 local waves. The pointer leads into a buffer on the stack, which is fine because
    // SetDeformationParams copies the waves before it returns.
    gerstner.renderWave = waves[0];
    gerstner.pLocalWaves = &waves[1];
    gerstner.uiLocalWavesCount = uiCount - 1;
    SetDeformationParams(params, false);
    return true;
}

void GOProcMeshBC::SetDeformationParams(const ProcMeshDeformationParams& params, bool bComputeWorld)
{
    const ProcMeshGerstnerDeformation& in = params.gerstnerDeformation;
    // A null pointer counts as no local waves, and a count beyond our array is cut to its size.
    const u32 uiLocalCount =
        in.pLocalWaves ? BUMin(in.uiLocalWavesCount, static_cast<u32>(mLocalWaves.size())) : 0;
    // The logic may pass its own record back to us, so the copy goes through a buffer.
    std::array<ProcMeshGerstnerWave, ProcMeshGerstnerDeformation::kMaxLocalWaves> local{};
    std::copy_n(in.pLocalWaves, uiLocalCount, local.begin());
    mLocalWaves = local;

    mParams = params;
    // The assignment brought the caller's pointer along, so it is turned to our own copy and the
    // caller may free its waves.
    mParams.gerstnerDeformation.pLocalWaves = mLocalWaves.data();
    mParams.gerstnerDeformation.uiLocalWavesCount = uiLocalCount;
    // Must run before the box is computed, because the reach of the box is summed from the
    // prepared waves.
    PrepareWaves();
    if (bComputeWorld)
        ComputeWorldSpaceAABB();
}

// Turns the parameters into what EvaluateSurface needs per point. Another type of deformation
// leaves no waves, which makes the surface flat.
void GOProcMeshBC::PrepareWaves()
{
    muiWavesCount = 0;
    if (mParams.uiDeformationType != kProcMeshDeformationType_GerstnerWaves)
        return;

    const ProcMeshGerstnerDeformation& gerstner = mParams.gerstnerDeformation;
    // The sound waves are gathered first because each one's sideways limit depends on how many
    // there are. Unsound ones are left out rather than failing the whole set.
    std::array<const ProcMeshGerstnerWave*, kMaxWaves> sound{};
    u32 uiCount = 0;
    if (IsSound(gerstner.renderWave))
        sound[uiCount++] = &gerstner.renderWave;
    for (const ProcMeshGerstnerWave& wave :
         std::span(mLocalWaves).first(gerstner.uiLocalWavesCount)) {
        if (IsSound(wave))
            sound[uiCount++] = &wave;
    }

    // A crest at full steepness draws points in as far as they rise, and no farther than its share
    // of the reach that keeps the sum of the waves from folding over itself.
    for (const ProcMeshGerstnerWave* pWave : std::span(sound).first(uiCount)) {
        const float fLength = std::sqrt(pWave->fDirX * pWave->fDirX + pWave->fDirZ * pWave->fDirZ);
        // For a wave length of 10 and a speed of 5, the wave number is 0.628 and the frequency
        // 3.14 radians per second, so a crest passes every 2 seconds.
        const float fNumber = 2.0f * kfPi / pWave->fWaveLength;
        // With four waves of length 10 the limit is 1 / (0.628 * 4) = 0.398. At full steepness an
        // amplitude of 1 is cut to that, while one of 0.2 stays 0.2.
        mWaves[muiWavesCount++] = {
            .fDirX = pWave->fDirX / fLength,
            .fDirZ = pWave->fDirZ / fLength,
            .fNumber = fNumber,
            .fFrequency = fNumber * pWave->fSpeed,
            .fAmplitude = pWave->fAmplitude,
            .fSideways = pWave->fSteepness *
                         BUMin(pWave->fAmplitude, 1.0f / (fNumber * static_cast<float>(uiCount)))};
    }
}

// Takes a point of the undisturbed grid and returns where the waves carry it, in the mesh's own
// space. The result's x and z are therefore not the ones passed in.
ProcMeshSurfacePoint GOProcMeshBC::EvaluateSurface(float fRestX, float fRestZ) const
{
    BUVector3 vPosition(fRestX, 0.0f, fRestZ);
    BUVector3 vNormal(0.0f, 1.0f, 0.0f);
    for (const Wave& wave : std::span(mWaves).first(muiWavesCount)) {
        // Position and time enter with opposite signs, so a wave of positive speed travels along
        // its direction.
        const float fPhase = wave.fNumber * (wave.fDirX * fRestX + wave.fDirZ * fRestZ) -
                             wave.fFrequency * mfDeformationTime;
        const float fCos = std::cos(fPhase);
        const float fSin = std::sin(fPhase);
        // The cosine is positive just ahead of a crest's phase and negative just past it, so
        // points on both sides are drawn towards the crest and sharpen it.
        vPosition.x += wave.fSideways * wave.fDirX * fCos;
        vPosition.z += wave.fSideways * wave.fDirZ * fCos;
        vPosition.y += wave.fAmplitude * fSin;

        const float fSlope = wave.fNumber * wave.fAmplitude * fCos;
        vNormal.x -= wave.fDirX * fSlope;
        vNormal.z -= wave.fDirZ * fSlope;
        // Wave number times sideways reach adds up to at most 1 over the waves, which is what
        // keeps the normal from turning downwards.
        vNormal.y -= wave.fNumber * wave.fSideways * fSin;
    }
    return {vPosition, Normalized(vNormal)};
}

// The grid is centred on the object, so a size of 20 reaches from -10 to 10, edges included.
// Without a definition no point is on it.
bool GOProcMeshBC::IsOnGrid(float fRestX, float fRestZ) const
{
    return mpRenderDef && std::abs(fRestX) <= mpRenderDef->fSizeX * 0.5f &&
           std::abs(fRestZ) <= mpRenderDef->fSizeZ * 0.5f;
}

// Finds the surface at a world position by working in the mesh's space and going back. When it
// returns false, the output has not been touched.
bool GOProcMeshBC::GetGerstnerDeformationOutput(const ProcMeshGerstnerInput& in,
                                                ProcMeshGerstnerOutput& out) const
{
    const BUMatrix& world = GetWorldMat();
    const BUVector3 vTarget = world.InvertedAffine().TransformPoint({in.fPosX, in.fPosY, in.fPosZ});
    // This tests the place asked about, not the rest point found later, which the sideways motion
    // may put slightly beyond the edge.
    if (!IsFinite(vTarget) || !IsOnGrid(vTarget.x, vTarget.z))
        return false;

    float fRestX = vTarget.x, fRestZ = vTarget.z;
    // Evaluating at the target itself would give the height of a point that the waves have since
    // carried elsewhere.
    FindRestPointUnder(fRestX, fRestZ);
    const ProcMeshSurfacePoint point = EvaluateSurface(fRestX, fRestZ);

    const BUVector3 vPosition = world.TransformPoint(point.vPosition);
    out.fPosX = vPosition.x;
    out.fPosY = vPosition.y;
    out.fPosZ = vPosition.z;
    // The height of the same grid point without waves. On a level mesh, the difference from fPosY
    // is how far the waves lift it.
    out.fBaseHeight = world.TransformPoint({fRestX, 0.0f, fRestZ}).y;
    // Without the request the three normal fields keep what the caller had in them.
    if (in.bNeedNormal) {
        const BUVector3 vNormal = Normalized(world.TransformVector(point.vNormal));
        out.fNormalX = vNormal.x;
        out.fNormalY = vNormal.y;
        out.fNormalZ = vNormal.z;
    }
    return true;
}

void GOProcMeshBC::FindRestPointUnder(float& fX, float& fZ) const
{
    // Crests draw the grid sideways, so this looks for the grid point that they bring over (x, z),
    // by Newton's method on the sideways motion. The steepness limit keeps its derivative from
    // vanishing, and the first guess is never more than the summed reach away.
    constexpr u32 kSteps = 8;
    const float fTargetX = fX, fTargetZ = fZ;
    for (u32 uiStep = 0; uiStep < kSteps; ++uiStep) {
        // What is still missing is the target minus the guess and minus the sideways pull at that
        // guess. The loop takes off the pull wave by wave.
        float fErrX = fTargetX - fX, fErrZ = fTargetZ - fZ;
        // Starts as the identity, since without waves a point stays where it is. Then the first
        // step already has an error of zero.
        float fXX = 1.0f, fXZ = 0.0f, fZZ = 1.0f; // The derivative, which is symmetric.
        for (const Wave& wave : std::span(mWaves).first(muiWavesCount)) {
            const float fPhase = wave.fNumber * (wave.fDirX * fX + wave.fDirZ * fZ) -
                                 wave.fFrequency * mfDeformationTime;
            const float fPull = wave.fSideways * std::cos(fPhase);
            fErrX -= fPull * wave.fDirX;
            fErrZ -= fPull * wave.fDirZ;
            const float fBend = -wave.fNumber * wave.fSideways * std::sin(fPhase);
            fXX += fBend * wave.fDirX * wave.fDirX;
            fXZ += fBend * wave.fDirX * wave.fDirZ;
            fZZ += fBend * wave.fDirZ * wave.fDirZ;
        }
        const float fDet = fXX * fZZ - fXZ * fXZ;
        // Written as a negated test so that NaN stops the search too. The guess reached so far is
        // kept.
        if (!(std::abs(fDet) > 1e-6f))
            return;
        // Solves the symmetric two by two system directly. Both errors were taken before fX
        // changes, so the second line does not depend on the first.
        fX += (fZZ * fErrX - fXZ * fErrZ) / fDet;
        fZ += (fXX * fErrZ - fXZ * fErrX) / fDet;
    }
}

// An upper bound in which all waves peak at the same place: amplitudes of 1 and 0.5 give 1.5.
// Directions are ignored, so x and z get the same sum, which can be more than the waves really
// need.
BUVector3 GOProcMeshBC::GetReach() const
{
    BUVector3 vReach = kvZero;
    for (const Wave& wave : std::span(mWaves).first(muiWavesCount)) {
        vReach.x += wave.fSideways;
        vReach.y += wave.fAmplitude;
    }
    vReach.z = vReach.x;
    return vReach;
}

// A bound in the mesh's own space, relative to the flat grid. The surface may not actually get
// that low.
float GOProcMeshBC::GetDeformationMinHeight() const
{
    return -GetReach().y;
}

void GOProcMeshBC::Update(float fDeltaT)
{
    const PKPackage* pPackage = gpPackageMgrPtr->GetPackage(muiPackageOwner);
    // The waves and the material's animation share this scaled time, so they slow down together. A
    // mesh without a package uses a package scale of 1, and the base class gets the time unscaled.
    const float fOwnDeltaT =
        ScaleDeltaT(fDeltaT, gpEngineMgrPtr->mfTimeScale, pPackage ? pPackage->mfTimeScale : 1.0f);
    mfDeformationTime += fOwnDeltaT;
    // An animation exists just where StartMaterialAnim found a material, so the definition cannot
    // be null here. The one material is passed as an array of one.
    if (mpMaterialAnim)
        mpMaterialAnim->Update(fOwnDeltaT, &mpRenderDef->pMaterial, 1, GetHandle());
    GOGameObj::Update(fDeltaT);
}

void GOProcMeshBC::RegisterToClippingMgr(bool bRegister)
{
    if (!bRegister)
        return GRClippableBox::Unregister();
    // Registration has to come first, because ComputeWorldSpaceAABB does nothing for a mesh
    // outside the clip tree.
    GRClippableBox::Register(GRClipObjType_ProcMesh);
    ComputeWorldSpaceAABB();
}

void GOProcMeshBC::ComputeWorldSpaceAABB()
{
    if (!IsRegisteredToClippingMgr() || !mpRenderDef)
        return;
    // The box holds the waves at every moment, so it need not change as time runs. A grid of 20 by
    // 20 with a sideways reach of 0.4 and a height of 1 has half sizes of 10.4, 1 and 10.4.
    const BUVector3 vHalf =
        BUVector3(mpRenderDef->fSizeX * 0.5f, 0.0f, mpRenderDef->fSizeZ * 0.5f) + GetReach();
    // Starts inside out, so that the first corner sets both ends.
    BUAABB box{BUVector3(kfFloatMax), BUVector3(-kfFloatMax)};
    // Each bit of the index picks the side on one axis: corner 5 is +x, -y, +z. All eight are
    // needed because the object may be turned any way.
    for (u32 uiCorner = 0; uiCorner < 8; ++uiCorner) {
        const BUVector3 vCorner((uiCorner & 1) ? vHalf.x : -vHalf.x,
                                (uiCorner & 2) ? vHalf.y : -vHalf.y,
                                (uiCorner & 4) ? vHalf.z : -vHalf.z);
        box.InsertPoint(GetWorldMat().TransformPoint(vCorner));
    }
    BUBox clipBox{};
    clipBox.FromAABB(box);
    SetBoundingVolume(clipBox);
}

void GOProcMeshBC::Register(u32 uiFlags)
{
    if (mpRenderDef && mpRenderDef->pMaterial)
        mpRenderDef->pMaterial->RequestSubResourcesLoad(kResDiscardablePriority_Medium, false);
    RegisterToClippingMgr(true);
    StartMaterialAnim();
    GOGameObj::Register(uiFlags);
}

// The deformation time is kept, so the waves go on from where they were, while the material's
// animation starts afresh at the next registration.
void GOProcMeshBC::Unregister(u32 uiFlags)
{
    RegisterToClippingMgr(false);
    StopMaterialAnim();
    GOGameObj::Unregister(uiFlags);
}

void GOProcMeshBC::StartMaterialAnim()
{
    GRMaterial* pMaterial = mpRenderDef ? mpRenderDef->pMaterial : nullptr;
    // One that is already playing is left alone, so a second start neither leaks nor restarts it.
    if (!pMaterial || mpMaterialAnim)
        return;
    // The first animation that the material's author set to play by itself.
    for (u32 i = 0; i < pMaterial->mppMatAnims.GetCount(); ++i) {
        const u32 uiFlags = pMaterial->mppMatAnims[i].muiFlags;
        if (!(uiFlags & (kMaterialAnimFlag_AutoLoop | kMaterialAnimFlag_AutoOnce)))
            continue;
        mpMaterialAnim = new ANMaterialAnim;
        // Material 0 is the single entry of the array that Update passes. If both flags are set,
        // looping wins.
        mpMaterialAnim->Play(MakeMaterialAnimHandle(0, i),
                             uiFlags & kMaterialAnimFlag_AutoLoop ? u32{kMaterialAnimPlay_Loop} : 0,
                             kGameObjHandleInvalid, nullptr);
        return;
    }
}

void GOProcMeshBC::StopMaterialAnim()
{
    // The member is cleared first, so another call finds nothing to stop. The destructor counts on
    // that when Unregister has already run.
    if (ANMaterialAnim* pAnim = std::exchange(mpMaterialAnim, nullptr)) {
        pAnim->Stop(false, false);
        delete pAnim;
    }
}
