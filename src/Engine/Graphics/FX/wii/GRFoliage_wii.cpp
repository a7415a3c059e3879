// Foliage meshes on the console: their display lists, the wind's ten layers, and the pass that
// draws what each camera sees.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/FX/GRFoliageInfo.h"
#include "Engine/Graphics/FX/GRFoliageMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/GRTexture.h"
#include "Engine/Graphics/GRVertexFormat.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRGraphicsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Physic/PSPhysicMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GELockedCache_wii.h"
#include "Platform/OS/OSCache.h"

#include <cmath>
#include <cstring>

namespace {

constexpr u32 kListHeaderSize = 4;  ///< A no-op, the draw command and its vertex count.
constexpr u32 kListCountOffset = 2; ///< Of the vertex count in the list.
constexpr u32 kVerticesPerQuad = 4;
constexpr u32 kMatrixRowsPerLayer = 3;
// Matches what LoadMesh reads: one skipped word, five words that it uses, then a float per layer.
constexpr u32 kMeshHeaderSize = 6 * sizeof(u32) + kFoliageWindLayers * sizeof(float);

// Brings a phase into the one turn that FastSin accepts, a turn at a time: 7.0 becomes about
// 0.717. It suits phases that stay near the range, since the cost grows with the distance from it.
float Wrap(float fPhase)
{
    while (fPhase > kfTwoPi)
        fPhase -= kfTwoPi;
    while (fPhase < 0.0f)
        fPhase += kfTwoPi;
    return fPhase;
}

/// A sine that is good to a few thousandths, over a whole turn.
float FastSin(float fX)
{
    // The polynomial holds only from 0 to a quarter turn, so the branches below fold the other
    // quarters onto it. For 2.0 the second branch takes quarter(1.1416), about 0.909.
    const auto quarter = [](float f) {
        const float f2 = f * f;
        return f * (1.0f - 0.16605f * f2 + 0.00761f * f2 * f2);
    };
    if (fX <= 0.5f * kfPi)
        return quarter(fX);
    if (fX <= kfPi)
        return quarter(kfPi - fX);
    if (fX <= 1.5f * kfPi)
        return -quarter(fX - kfPi);
    return -quarter(kfTwoPi - fX);
}

/// The attributes that a vertex of the list names, one index each.
u32 CountAttributes(s32 iFormat)
{
    // The matrix index is left out because it takes one byte in the list, not two; LoadMesh adds
    // it to the stride by itself.
    return u32{(iFormat & kVtxFormat_Position) != 0} + u32{(iFormat & kVtxFormat_Normal) != 0} +
           u32{(iFormat & kVtxFormat_Color) != 0} + u32{(iFormat & kVtxFormat_Color1) != 0} +
           GRGetTexSetCount(iFormat);
}

/// Every vertex of the list picks one of the wind's layers and names vertices that exist.
bool IsSoundList(std::span<const u8> list, u32 uiPrims, u32 uiStride, u32 uiVertexCount)
{
    // The caller must have checked that the list is long enough for this many vertices, as nothing
    // here tests its size.
    const u32 uiVertices = kVerticesPerQuad * uiPrims;
    if (list[1] != (u8(GX_QUADS) | u8(kGRVtxFmt_World)) ||
        (u32{list[2]} << 8 | list[3]) != uiVertices)
        return false;
    for (u32 v = 0; v < uiVertices; ++v) {
        const u8* pVertex = &list[kListHeaderSize + v * uiStride];
        // The byte is the matrix row where a layer starts, so it must be a multiple of three: 0
        // for the first layer, 27 for the tenth.
        if (pVertex[0] % kMatrixRowsPerLayer != 0 ||
            pVertex[0] / kMatrixRowsPerLayer >= kFoliageWindLayers)
            return false;
        // Big-endian 16-bit indices follow the matrix byte. A stride of 7 holds three of them, at
        // bytes 1, 3 and 5. All attributes share one vertex count, since they lie in the same
        // interleaved array.
        for (u32 i = 1; i + 1 < uiStride; i += 2) {
            if ((u32{pVertex[i]} << 8 | pVertex[i + 1]) >= uiVertexCount)
                return false;
        }
    }
    return true;
}

} // namespace

GRFoliageImp::~GRFoliageImp()
{
    FreeMesh();
}

void GRFoliageImp::FreeMesh()
{
    // Both buffers are one allocation that starts at the index buffer, so the vertex pointer is
    // cleared and never freed by itself.
    BUFree(std::exchange(mpuiIdxBuffer, nullptr));
    mpuiVtxBuffer = nullptr;
}

bool GRFoliageImp::Load(LDChunk& chunk, BUStream& stream, bool bWorld, u32 uiPackageID)
{
    // The base part goes first: LoadMesh checks its sizes against muiNbPrims and
    // muiMeshVertexCount, which it does not read itself.
    return GRFoliageBC::Load(chunk, stream, bWorld, uiPackageID) && LoadMesh(chunk, stream);
}

bool GRFoliageImp::LoadMesh(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream, kMeshHeaderSize);
    in.Skip(sizeof(u32));
    muiIdxStride = in.U32();
    muiVtxStride = in.U32();
    const u32 uiIdxSize = in.U32();
    muiVtxBufSize = in.U32();
    miVtxFmt = static_cast<s32>(in.U32());
    for (float& fPower : mpfWindPower) {
        fPower = in.F32();
        in.Require(IsFinite(fPower));
    }
    // A display list is called in whole blocks of 32 bytes. The stream holds the list with this
    // padding, as the rounded size is also what is read from it below.
    muiIdxBufSize = BUAlignUp(uiIdxSize, u32{32});

    // The list names each vertex by a matrix byte and a 16-bit index for each attribute, and
    // holds the quads that the record counts.
    const s32 iFormat = miVtxFmt;
    const u32 uiVertices = kVerticesPerQuad * muiNbPrims;
    // With position, one colour and one texture set the index stride must be 1 + 2 * 3 = 7. The
    // vertex count must fit the 16-bit field of the draw command. The two sizes are added in 64
    // bits so that their sum cannot wrap, and they are held against the rest of the chunk before
    // memory is taken for them.
    in.Require((iFormat & kVtxFormat_MatrixIndex) && (iFormat & kVtxFormat_Index16) &&
               (iFormat & kVtxFormat_Position) && !(iFormat & kVtxFormat_SkinMask) &&
               muiIdxStride == 1 + 2 * CountAttributes(iFormat) &&
               muiVtxStride == CalculateStride(iFormat) && uiVertices <= 0xFFFF &&
               uiIdxSize >= kListHeaderSize + uiVertices * muiIdxStride &&
               muiVtxBufSize == muiMeshVertexCount * muiVtxStride &&
               u64{muiIdxBufSize} + muiVtxBufSize <= chunk.Remaining(stream));
    if (!in.Ok())
        return BUFail("a foliage mesh is malformed");

    FreeMesh();
    // The list's size is a multiple of 32, so the vertices behind it start on a cache line too,
    // and the flush below touches no one else's lines.
    mpuiIdxBuffer = static_cast<u8*>(
        BUAlloc(muiIdxBufSize + muiVtxBufSize, kOSCacheLineSize, kMemoryHeap_Custom));
    mpuiVtxBuffer = mpuiIdxBuffer + muiIdxBufSize;
    if (!chunk.ReadBytes(stream, mpuiIdxBuffer, muiIdxBufSize) ||
        !chunk.ReadBytes(stream, mpuiVtxBuffer, muiVtxBufSize))
        return false;
    if (!IsSoundList({mpuiIdxBuffer, muiIdxBufSize}, muiNbPrims, muiIdxStride, muiMeshVertexCount))
        return BUFail("a foliage mesh's list names what it has not");
    // The GPU reads main memory, not the CPU's cache, so the mesh must be written back before its
    // first draw.
    DCFlushRange(mpuiIdxBuffer, muiIdxBufSize + muiVtxBufSize);
    return true;
}

// Loads one position matrix per wind layer, each the same world matrix pushed a different distance
// along the wind. A vertex sways with the layer whose matrix its list entry names, so the vertex
// data stays untouched.
void GRFoliageImp::SetupWindMatrices(const BUMatrix& world, BUVector2 vWindDir) const
{
    // Two sways of their own, a slow one and a quick one, ride on the wind.
    const float fSway1 = 1.0f + 0.2f * FastSin(Wrap(mfCurrentWind1));
    const float fSway2 = 1.0f + 0.04f * FastSin(Wrap(mfCurrentWind2));
    const float fForce = gpPhysicMgrPtr->mWindMgr.GetGlobalWind().mfCurWindForceXY * mfWindEffect;
    // Together the sways scale the force between about 0.8 * 0.96 = 0.77 and 1.2 * 1.04 = 1.25.
    // The direction was passed by value, so the manager's own copy keeps its length for the next
    // mesh.
    vWindDir = vWindDir * (fForce * fSway1 * fSway2);

    const GRRenderStateMgr& state = *gpRSMgrPtr;
    for (u32 i = 0; i < kFoliageWindLayers; ++i) {
        BUMatrix moved = world;
        // The wind is flat: its second component moves the mesh along z, and the height stays as
        // it was.
        moved.Trans() +=
            BUVector3(vWindDir.x * mpfWindPower[i], 0.0f, vWindDir.y * mpfWindPower[i]);
        // The engine keeps the translation in the last row, while GX wants three rows with the
        // translation in the last column.
        const BUMatrix rows = (moved * state.mViewMat).Transposed();
        // Layer 4 goes to row 12, the number that its vertices carry. These loads overwrite the
        // shared matrices, which the manager's Render restores after its last mesh.
        GXLoadPosMtxImm(rows.m, GXPosNrmMtx(i * kMatrixRowsPerLayer));
        GXLoadNrmMtxImm(rows.m, GXPosNrmMtx(i * kMatrixRowsPerLayer));
    }
}

// Draws the first uiPrimCount quads with the matrices that are loaded at that moment, so
// SetupWindMatrices must come first.
void GRFoliageImp::Render(u32 uiPrimCount, GXTevScale lightingScale) const
{
    GRTexture* pTexture = mpTex ? mpTex->GetTexture() : nullptr;
    if (!pTexture || !mpuiIdxBuffer)
        return;
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // Neighbouring meshes often share a texture; the pointer lasts over one pass and saves binding
    // it again.
    if (pTexture != GRFoliageMgrImp::smpLastTexApplied) {
        state.SetTexture(pTexture, GX_TEXMAP0, 0, kTextureAdressing_Repeat);
        GRFoliageMgrImp::smpLastTexApplied = pTexture;
    }

    // Bloom brightens the picture again, so the combiner gives half of what it would.
    const bool bSeparateAlpha = pTexture->mTexHeader.uiTextureFormat == kCMWiiTextureFormat_CMPR_A;
    GXTevScale scale = lightingScale;
    if (gpGraphicsMgrPtr->mbCurrentRenderingCamUsingBloom) {
        // Each scale goes one step down, so 4 becomes 2. GX_CS_DIVIDE_2 is already the lowest step
        // and stays.
        scale = scale == GX_CS_SCALE_1   ? GX_CS_DIVIDE_2
                : scale == GX_CS_SCALE_2 ? GX_CS_SCALE_1
                : scale == GX_CS_SCALE_4 ? GX_CS_SCALE_2
                                         : scale;
    }
    state.SetTevColorCalc(
        GX_TEVSTAGE0,
        {.b = GX_CC_TEXC, .c = GX_CC_RASC, .scale = bSeparateAlpha ? lightingScale : scale});
    if (bSeparateAlpha) {
        // This format keeps its alpha in the texture's second image, so another stage samples that
        // with the same coordinates.
        state.SetTexture(pTexture, GX_TEXMAP1, 1, kTextureAdressing_Repeat);
        state.SetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
        state.SetTevColorCalc(GX_TEVSTAGE1, {.d = GX_CC_CPREV, .scale = scale});
        state.SetTevAlphaCalc(GX_TEVSTAGE1, {.b = GX_CA_TEXA, .c = GX_CA_APREV});
    }
    state.SetAlphaRef(muiAlphaRef);
    state.SetNumTevStages(bSeparateAlpha ? 2 : 1);
    SetupVertexBuffer(
        {.iVertexFormat = miVtxFmt, .pBuffer = mpuiVtxBuffer, .uiStride = muiVtxStride});

    // The whole list was flushed at load time and can be called where it lies.
    if (uiPrimCount >= muiNbPrims)
        return state.CallDisplayList(mpuiIdxBuffer, muiIdxBufSize);

    // Fewer quads: the first ones of the list, with the count of its draw command cut down.
    const u32 uiSize = BUAlignUp(kVerticesPerQuad * uiPrimCount * muiIdxStride + kListHeaderSize,
                                 u32{kOSCacheLineSize});
    u8* pList = gpDynBufMgr->Allocate(uiSize);
    if (!pList)
        return;
    const u32 uiUsed = kListHeaderSize + kVerticesPerQuad * uiPrimCount * muiIdxStride;
    GELCMemcpyAsyncStart(uiUsed);
    GELCMemcpyAsync(pList, mpuiIdxBuffer);
    // The copy must have ended before the count is patched, or it could put the old count back.
    GELCMemcpyAsyncWait();
    StoreBigEndian(pList + kListCountOffset, static_cast<u16>(kVerticesPerQuad * uiPrimCount));
    // The room behind the last vertex is called too, so it must hold no-ops and not what the ring
    // held before.
    std::memset(pList + uiUsed, GX_NOP, uiSize - uiUsed);
    DCFlushRange(pList, uiSize);
    state.CallDisplayList(pList, uiSize);
    gpDynBufMgr->Release(uiSize);
}

void GRFoliageMgrImp::CalcWindDirection()
{
    const float fTheta = gpPhysicMgrPtr->mWindMgr.GetGlobalWind().mfCurWindDirectionXY;
    mWindDir = {std::cos(fTheta), std::sin(fTheta)};
}

// Sets the state that all meshes share once, then draws the placed foliage and the instances
// through the same lambda, and at the end puts back what later passes expect.
void GRFoliageMgrImp::Render(GRCamera* pCam)
{
    GRClippingMgr& clip = gpGraphicsMgrPtr->mClipMgr;
    const auto world = clip.GetVisibleClippableObjs(GRClipObjType_Foliage, pCam->muiClipCamHandle);
    const auto instances =
        clip.GetVisibleClippableObjs(GRClipObjType_FoliageInstance, pCam->muiClipCamHandle);
    if (world.empty() && instances.empty())
        return;
    // Must precede the draws, as the lambda reads mWindDir for every mesh.
    CalcWindDirection();

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetCullMode(GX_CULL_NONE);
    state.SetBlendMode(kBlendMode_Opaque);
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    state.SetTevAlphaCalc(GX_TEVSTAGE0, {.b = GX_CA_TEXA, .c = GX_CA_RASA});

    const u32 uiFrame = gpGraphicsMgrPtr->muiDrawFrame;
    const auto draw = [&](const GRFoliage& mesh, u32 uiLightMask, const BUSphere& sphere,
                          const BUMatrix& transform, u32 uiPrims) {
        // A mesh too far off to show a quad costs no light sorting, though it has been marked as
        // used in this frame.
        if (uiPrims == 0)
            return;
        // Picks the lights for this sphere; ApplySelectedLights then sets them up and returns the
        // scale that the combiner has to apply.
        gpLightsMgr->SortLights(pCam, uiLightMask, 0, sphere.mOrigin, sphere.mfRadius);
        GRLightApplicationRunTimeParams lighting;
        lighting.uiFlags =
            kLightApply_VertexColor | kLightApply_Textured | kLightApply_Premultiplied;
        lighting.uiDiffConst = 0;
        const GXTevScale scale = gpLightsMgr->ApplySelectedLights(lighting);
        mesh.SetupWindMatrices(transform, mWindDir);
        mesh.Render(uiPrims, scale);
    };
    for (const GRObjClipResult& visible : world) {
        auto& foliage = static_cast<GRFoliage&>(*visible.pObj);
        foliage.muiLastFrameUsed = uiFrame;
        draw(foliage, foliage.muiLightMask, foliage.mBoundingSphere, BUMatrix::Identity(),
             foliage.GetNbPrimToRender(visible.fDistance));
    }
    for (const GRObjClipResult& visible : instances) {
        auto& instance = static_cast<GRFoliageInstance&>(*visible.pObj);
        instance.muiLastFrameUsed = uiFrame;
        // An instance has a place, a sphere and a light mask of its own, but borrows the mesh and
        // its level of detail from the local foliage.
        const GRFoliage& local = *instance.mpLocalFoliage;
        draw(local, instance.muiLightMask, instance.mBoundingSphere, instance.mTransform,
             local.GetNbPrimToRender(visible.fDistance));
    }

    // Other passes bind textures of their own, so the next foliage pass must not take this one for
    // still bound.
    smpLastTexApplied = nullptr;
    state.SetCullMode(GX_CULL_BACK);
    state.SetAlphaRef(0);
    state.RestoreWorldViewMatrices();
    state.SetCurrentMtx(GX_PNMTX0);
}
