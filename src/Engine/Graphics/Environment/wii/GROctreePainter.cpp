/*
 * Draws environment meshes that share a material, choosing between one pass and three for each.
 * Normals serve either the lighting or the reflection within a pass, so a lit mesh with a
 * reflecting stage is split into lit stages, the reflection alone, and lit stages again. Every
 * drawing path but the depth one applies the lights, begins the material, submits the buffers and
 * ends the material. The light selection is global state in the lights manager, so a lit draw
 * needs its lights sorted beforehand.
 */
#include "Engine/Graphics/Environment/wii/GROctreePainter.h"

#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterialInfo.h"
#include "Engine/Graphics/wii/GRDynBufferMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

namespace {

constexpr u32 kMaxStages = GRMaterial::kMaxStages;
constexpr u8 kOutlineAlpha = 255;

/// Only lights that carry this flag shine on environments.
constexpr u32 kEnvironmentLights = 0x8000;

} // namespace

GROctreePainter::GROctreePainter(GRCamera* pCam, const OctreeMaterialInfo& info, u32 uiLOD)
    : mpCam(pCam), mMaterial(*info.pMaterial), mpAnimRes(*info.ppMatAnimResult), muiLOD(uiLOD)
{
    // Counts the stages on either side of the first reflecting one. Any further reflecting stage
    // is in neither count.
    u32 uiBefore = 0, uiAfter = 0;
    for (u32 i = 0; i < mMaterial.muiNbStages; ++i) {
        if (mMaterial.mpStages[i].uiStageFlags & kStageFlag_EnvMap)
            mbHasReflectionStage = true;
        else
            ++(mbHasReflectionStage ? uiAfter : uiBefore);
    }

    // The first pass is as long as what follows the reflecting stage, not what precedes it.
    // Materials were made to look right that way.
    mPasses[0] = {0, uiAfter};
    mPasses[kReflectionPass] = {uiAfter, 1};
    // With two stages before the reflecting one and one after it, the passes are {0, 1}, {1, 1}
    // and {2, 2}, four stages in all. A pass may be empty, so callers test its count.
    mPasses[2] = {uiAfter + 1, uiBefore};
}

bool GROctreePainter::Reflects(const GROctreeObjMesh& mesh) const
{
    return mbHasReflectionStage && (mesh.iVertexFormat & kVtxFormat_Normal);
}

bool GROctreePainter::IsLit(const GROctreeObjMesh& mesh) const
{
    // Outlines count as unlit, which also keeps them out of the three-pass path.
    return !(mMaterial.muiFlags & kMaterialFlag_NoLighting) && !mesh.IsOutline();
}

// Replaces the manager's current selection with the lights that reach this draw, and tells whether
// there are any. The result holds only until the next sort.
bool GROctreePainter::SortLights(const GROctreeDraw& draw)
{
    gpLightsMgr->SortLights(mpCam, draw.uiLightMask, kEnvironmentLights, draw.bounds.mOrigin,
                            draw.bounds.mfRadius);
    return gpLightsMgr->HasSelectedLights();
}

void GROctreePainter::ApplyNoLights()
{
    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = kLightApply_Unlit;
    gpLightsMgr->ApplySelectedLights(lighting);
}

void GROctreePainter::DrawBatch(std::span<GROctreeDraw> draws)
{
    // A mesh that does not reflect, or is not lit, has no conflict over its normals and needs no
    // split.
    for (GROctreeDraw& draw : draws)
        draw.bInOnePass = !Reflects(*draw.pMesh) || !IsLit(*draw.pMesh);

    for (u32 uiPass = 0; mbHasReflectionStage && uiPass < kPassCount; ++uiPass) {
        for (GROctreeDraw& draw : draws) {
            if (draw.bInOnePass || mPasses[uiPass].uiCount == 0)
                continue;
            // Where no light reaches, the normals are free for the reflection all along.
            if (uiPass != kReflectionPass && !SortLights(draw) && uiPass == 0)
                draw.bInOnePass = true;
            else
                DrawPass(draw, uiPass);
        }
    }

    for (const GROctreeDraw& draw : draws) {
        if (!draw.bInOnePass)
            continue;
        const bool bLit = IsLit(*draw.pMesh);
        // The result is not needed here: the draw takes one pass whether or not a light reaches
        // it.
        if (bLit)
            SortLights(draw);
        Draw(draw, {0, kMaxStages}, bLit, Reflects(*draw.pMesh));
    }
}

// Sorts lights once, by the mask and bounds of the first draw, and uses them for the whole span.
// The callback runs after each pass of the first draw, so up to three times, and never for an
// empty span; otherwise it must not be null.
void GROctreePainter::DrawWithSharedLights(std::span<const GROctreeDraw> draws,
                                           void (*pfnAfterPass)(void*), void* pAfterPass)
{
    if (draws.empty())
        return;
    const bool bLit = IsLit(*draws[0].pMesh);
    const bool bAnyLight = bLit && SortLights(draws[0]);

    for (const GROctreeDraw& draw : draws) {
        const bool bFirst = &draw == &draws[0];
        const bool bReflect = Reflects(*draw.pMesh);
        if (!bReflect || !bAnyLight) {
            // Adds up both lit ranges, and one more stage if the mesh reflects. With one stage in
            // the first pass and two in the last, that is 4, or 3 without a reflection. A material
            // with no reflecting stage has all its stages in the last range.
            Draw(draw, {0, mPasses[0].uiCount + mPasses[2].uiCount + bReflect}, bLit, bReflect);
            if (bFirst)
                pfnAfterPass(pAfterPass);
            continue;
        }
        for (u32 uiPass = 0; uiPass < kPassCount; ++uiPass) {
            if (mPasses[uiPass].uiCount == 0)
                continue;
            DrawPass(draw, uiPass);
            if (bFirst)
                pfnAfterPass(pAfterPass);
        }
    }
}

void GROctreePainter::DrawDepth(const GROctreeDraw& draw)
{
    const GROctreeObjMesh& mesh = *draw.pMesh;
    mMaterial.BeginZPass(mesh.iVertexFormat, mesh.uiConstantDiffuse, draw.fOpacity, mpAnimRes);
    // Uses the same vertices, matrix and display list as a full draw, but without lights or
    // reflection vectors.
    Submit(draw, false);
    mMaterial.EndZPass();
}

void GROctreePainter::DrawPass(const GROctreeDraw& draw, u32 uiPass)
{
    // The reflection pass is unlit and the other two are lit, so the normals have a single use in
    // each.
    Draw(draw, mPasses[uiPass], uiPass != kReflectionPass, uiPass == kReflectionPass);
}

void GROctreePainter::Draw(const GROctreeDraw& draw, StageRange range, bool bLit, bool bReflect)
{
    const GROctreeObjMesh& mesh = *draw.pMesh;

    GRLightApplicationRunTimeParams lighting;
    lighting.uiFlags = mesh.IsOutline() ? mMaterial.GetOutlineLightingFlags()
                                        : mMaterial.GetLightingFlags(range.uiFirst, range.uiCount);
    if (mesh.iVertexFormat & kVtxFormat_ConstantColor)
        lighting.uiFlags |= kLightApply_ConstantColor;
    if (!bLit)
        lighting.uiFlags |= kLightApply_Unlit;
    lighting.uiDiffConst = mesh.uiConstantDiffuse;
    lighting.uiLightMask = draw.uiLightMask;
    // Must come before the material parameters are filled, as they take the colour channel and
    // scale from this structure.
    gpLightsMgr->ApplySelectedLights(lighting);

    // Outlines have their own material setup: the stage range and the draw's opacity play no part,
    // and the alpha is fixed.
    if (mesh.IsOutline()) {
        mMaterial.BeginOutline(mesh.iVertexFormat, mesh.uiConstantDiffuse, kOutlineAlpha,
                               mpAnimRes);
        Submit(draw, false);
        mMaterial.EndOutline();
        return;
    }

    GRMaterialRunTimeParams params;
    params.pCam = mpCam;
    params.iVertexFormat = mesh.iVertexFormat;
    params.uiDiffuseConst = mesh.uiConstantDiffuse;
    params.uiLOD = muiLOD;
    params.fDistortionAlpha = mMaterial.mfDistortionAlpha;
    params.fDistortionIndex = mMaterial.mfDistortionIndex;
    params.fOpacity = draw.fOpacity;
    params.pLightMapTexture = draw.pLightMapTexture;
    params.pText3DTexture = draw.pText3DTexture;
    params.pMatWorld = draw.pWorld;
    params.pAnimRes = mpAnimRes;
    params.uiFirstStage = range.uiFirst;
    params.uiNbStages = range.uiCount;
    params.uiRunTimeFlags = draw.uiTextFlags;
    params.uiLightingColChanIdx = lighting.uiLightingColChanIdx;
    params.uiLightingScale = lighting.uiLightingScale;
    params.fDistanceFromCam = draw.fDistanceFromCam;

    mMaterial.Begin(params);
    // Glyphs hold the ring's one open allocation, so they reflect by their own normals.
    Submit(draw, bReflect && draw.uiTextFlags == 0);
    mMaterial.End(params);
}

void GROctreePainter::Submit(const GROctreeDraw& draw, bool bReflect)
{
    const GROctreeObjMesh& mesh = *draw.pMesh;
    GRVtxBufSetup setup{.iVertexFormat = mesh.iVertexFormat, .pBuffer = mesh.pVertexBuffer};
    if (mesh.IsLightmapped()) {
        // The set is missing from the vertices even if this instance brings none of its own; any
        // memory that is large enough then stands in for it.
        setup.pCustomUV = draw.pLightMapUVs ? draw.pLightMapUVs : mesh.pVertexBuffer;
        setup.uiCustomUVStride = GRGetTexSetSize(mesh.iVertexFormat);
        // Clamped to the last set that the format has: a material index of 3 with two sets gives
        // 1.
        setup.uiCustomUVIdx = static_cast<u8>(
            BUMin(mMaterial.muiLightMapTexCoord, GRGetTexSetCount(mesh.iVertexFormat) - 1));
    }

    u32 uiRingSize = 0;
    if (bReflect) {
        // The vectors replace the mesh's own normals for this draw. The call also reports how much
        // ring space they take, which is needed to release it.
        setup.pNormals = GRGraphicsMgr::CreateReflectionVectors(
            mesh.uiVertexCount, mesh.pVertexBuffer, mesh.GetStride(), mpCam, draw.pWorld, nullptr,
            uiRingSize);
        setup.uiNormStride = kVtxNormalSize;
    }

    // Without a matrix of its own, the draw uses whichever world matrix is already set.
    if (draw.pWorld)
        gpRSMgrPtr->SetWorldMatrix(*draw.pWorld, true);
    SetupVertexBuffer(setup);
    gpRSMgrPtr->CallDisplayList(mesh.displayList.data(), static_cast<u32>(mesh.displayList.size()));
    // Released only after the display list call, which uses the vectors, and only if some were
    // made.
    if (setup.pNormals)
        gpDynBufMgr->Release(uiRingSize);
}
