/*
 * Converts the engine's matrices to the GPU's conventions, loads them and keeps the converted
 * copies. Engine matrices are transposed into the rows that GX takes. SetViewMatrix must come
 * before SetWorldMatrix, which multiplies by the stored view; after a new view the old world-view
 * product stays until SetWorldMatrix runs again. Viewport depths are stored without their bias.
 */
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

#include <initializer_list>

// The engine looks down +z and has depths from 0 to 1. The GPU looks down -z and has them from -1
// to 0. The view matrix turns z round, so every projection term that multiplies z changes its sign.

namespace {

constexpr GXPosNrmMtx kViewMtx = GX_PNMTX0;
constexpr GXPosNrmMtx kWorldViewMtx = GX_PNMTX3;

// Subtracting w, which is the engine's z, moves depths from 0..1 to -1..0. With near 1 and far 2
// the z terms 2 and -2 become -1 and -2: z = -1 gives -1 / 1 = -1, and z = -2 gives 0 / 2 = 0.
BUMatrix PerspectiveForGPU(const BUMatrix& proj)
{
    BUMatrix rows = proj.Transposed();
    rows.m[0][2] = -rows.m[0][2];
    rows.m[1][2] = -rows.m[1][2];
    rows.m[2][2] = 1.0f - rows.m[2][2];
    rows.m[3][2] = -1.0f;
    return rows;
}

// Here w is 1, so the shift by -1 goes into the constant term.
BUMatrix ParallelForGPU(const BUMatrix& proj)
{
    BUMatrix rows = proj.Transposed();
    rows.m[2][2] = -rows.m[2][2];
    rows.m[2][3] -= 1.0f;
    return rows;
}

void LoadPosAndNormal(const BUMatrix& rows, GXPosNrmMtx id)
{
    GXLoadPosMtxImm(rows.m, id);
    GXLoadNrmMtxImm(rows.m, id);
}

} // namespace

void GRRenderStateMgr::SetCameraMatrix(const GRCamera* pCam, GXProjectionType type)
{
    const BUMatrix& proj = pCam->mProjMatrix;
    LoadProjection(type == GX_PERSPECTIVE ? PerspectiveForGPU(proj) : ParallelForGPU(proj), type);
}

// Null means pixels of the stored viewport with y downwards, so SetViewport has to come first. A
// given parallel matrix is only transposed, so its depths must already suit the GPU.
void GRRenderStateMgr::SetProjMatrix(const BUMatrix* pMatrix, GXProjectionType type)
{
    BUMatrix rows;
    if (!pMatrix)
        C_MTXOrtho(rows.m, 0.0f, mfHeight, 0.0f, mfWidth, 0.0f, 1.0f);
    else
        rows = type == GX_PERSPECTIVE ? PerspectiveForGPU(*pMatrix) : pMatrix->Transposed();
    LoadProjection(rows, type);
}

void GRRenderStateMgr::LoadProjection(const BUMatrix& rows, GXProjectionType type)
{
    mProjMatTransposed = rows;
    mProjType = type;
    GXSetProjection(rows.m, type);
    mbCanUseFastCallDL = false;
}

// Returns the GPU's form, not the matrix that was passed in.
void GRRenderStateMgr::GetProjMatrix(BUMatrix& out, GXProjectionType& typeOut) const
{
    out = mProjMatTransposed;
    typeOut = mProjType;
}

void GRRenderStateMgr::SetViewMatrix(const BUMatrix& view)
{
    mViewMat = view;
    for (float* pRow : mViewMat.m)
        pRow[2] = -pRow[2];
    mViewTransposed = mViewMat.Transposed();
    LoadPosAndNormal(mViewTransposed, kViewMtx);
    SetCurrentMtx(kViewMtx);
}

void GRRenderStateMgr::SetWorldMatrix(const BUMatrix& world, bool bNeedNormal)
{
    mViewTransposed.MultiplyAlreadyTransposed(mWorldViewTransposed, world);
    GXLoadPosMtxImm(mWorldViewTransposed.m, kWorldViewMtx);
    if (bNeedNormal)
        GXLoadNrmMtxImm(mWorldViewTransposed.m, kWorldViewMtx);
    SetCurrentMtx(kWorldViewMtx);
}

void GRRenderStateMgr::SetCurrentMtx(GXPosNrmMtx matrix)
{
    if (mCurrentMtx == matrix)
        return;
    mCurrentMtx = matrix;
    GXSetCurrentMtx(matrix);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::GetWorldViewMatrix(BUMatrix& out) const
{
    out = mCurrentMtx == kViewMtx ? mViewTransposed : mWorldViewTransposed;
}

void GRRenderStateMgr::RestoreWorldViewMatrices()
{
    LoadPosAndNormal(mViewTransposed, kViewMtx);
    LoadPosAndNormal(mWorldViewTransposed, kWorldViewMtx);
    // SetCurrentMtx would skip the unchanged index.
    GXSetCurrentMtx(mCurrentMtx);
    mbCanUseFastCallDL = false;
}

void GRRenderStateMgr::SetViewport(float fX, float fY, float fWidth, float fHeight, float fZNear,
                                   float fZFar)
{
    mfX = fX;
    mfY = fY;
    mfWidth = fWidth;
    mfHeight = fHeight;
    mfZNear = fZNear;
    mfZFar = fZFar;
    SetZBias(0.0f);
}

void GRRenderStateMgr::GetViewport(float* pfOut) const
{
    for (const float fValue : {mfX, mfY, mfWidth, mfHeight, mfZNear, mfZFar})
        *pfOut++ = fValue;
}

// Biases do not add up: 0.01 and then 0.02 leaves both depths 0.02 above the stored ones.
void GRRenderStateMgr::SetZBias(float fBias)
{
    GXSetViewport(mfX, mfY, mfWidth, mfHeight, mfZNear + fBias, mfZFar + fBias);
    mbCanUseFastCallDL = false;
}
