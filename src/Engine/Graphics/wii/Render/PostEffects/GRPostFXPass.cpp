/*
 * Sets up and draws the full-screen quads of the post effects. Begin puts pixel coordinates and
 * flat state in place, the coordinate helpers choose how texture coordinates are generated,
 * DrawQuad sends the vertices, and RestoreCamera brings back the 3D view. State changes go through
 * gpRSMgrPtr, so its cache stays in step.
 */
#include "Engine/Graphics/wii/Render/PostEffects/GRPostFXPass.h"

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/wii/GRLightsMgr_wii.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Graphics/wii/GRVertexBuffer_wii.h"

namespace GRPostFXPass {

// The header gives these flags as plain numbers; the build stops if the light manager's values
// change.
static_assert(kLights_Textured == (kLightApply_Unlit | kLightApply_Textured));
static_assert(kLights_Plain == kLightApply_Unlit);

void Begin(u32 uiLightFlags)
{
    GRLightApplicationRunTimeParams lights = {.uiFlags = uiLightFlags};
    gpLightsMgr->ApplySelectedLights(lights);

    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetViewMatrix(BUMatrix::Identity());
    // Null takes the size from the stored viewport, which must be set beforehand.
    state.SetProjMatrix(nullptr, GX_ORTHOGRAPHIC);
    state.SetZMode(false, GX_ALWAYS, false);
    state.SetBlendMode(kBlendMode_Opaque);
    state.SetAlphaRef(0);
    // The quads turn clockwise on the screen, as fronts do.
    state.SetCullMode(GX_CULL_BACK);
    state.SetNumChans(0);
    state.SetNumIndStages(0);
    state.SetVtxDesc(kVtxFormat_Position | GRVtxFormatTexSets(1), GX_DIRECT);
}

// Blending, culling and channel counts stay as the passes left them.
void RestoreCamera(const GRCamera& cam)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetCameraMatrix(&cam, cam.GetProjectionType());
    state.SetViewMatrix(cam.mViewMatrix.Inverted());
    state.SetZMode(true, GX_LEQUAL, true);
}

void DrawQuad(float fWidth, float fHeight, bool bMirror)
{
    // Any depth will do: the test is off.
    constexpr float kDepth = 0.5f;
    const float fLeftU = bMirror ? 1.0f : 0.0f;
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The count must match the vertices written, and the five floats of each match the position
    // and single coordinate set declared in Begin.
    state.Begin(GX_QUADS, kGRVtxFmt_World, 4);
    GXWrite(0.0f, 0.0f, kDepth, fLeftU, 0.0f);
    GXWrite(fWidth, 0.0f, kDepth, 1.0f - fLeftU, 0.0f);
    GXWrite(fWidth, fHeight, kDepth, 1.0f - fLeftU, 1.0f);
    GXWrite(0.0f, fHeight, kDepth, fLeftU, 1.0f);
    state.End();
}

void SetShiftedCoords(std::span<const BUVector2> offsets)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetNumTexGens(u32(offsets.size()));
    for (u32 i = 0; i < offsets.size(); ++i) {
        const float rows[2][4] = {{1.0f, 0.0f, 0.0f, offsets[i].x},
                                  {0.0f, 1.0f, 0.0f, offsets[i].y}};
        // A texture matrix takes three rows of matrix memory, so offset 2 goes to GX_TEXMTX0 + 6.
        const u32 uiMatrix = GX_TEXMTX0 + 3 * i;
        state.LoadTexMtxImm(rows, uiMatrix, GX_MTX2x4);
        state.SetTexCoordGen(GXTexCoordID(GX_TEXCOORD0 + i), GX_TG_MTX2x4, GX_TG_TEX0, uiMatrix);
    }
}

void SetPlainCoords(u32 uiCount)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    state.SetNumTexGens(uiCount);
    for (u32 i = 0; i < uiCount; ++i)
        state.SetTexCoordGen(GXTexCoordID(GX_TEXCOORD0 + i), GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
}

GXTexObj Filtered(const GXTexObj& texture, GXTexFilter filter)
{
    // Only the description is copied; both objects refer to the same texels.
    GXTexObj copy = texture;
    GXInitTexObjLOD(&copy, filter, filter, 0.0f, 0.0f, 0.0f, false, false, GX_ANISO_1);
    return copy;
}

} // namespace GRPostFXPass
