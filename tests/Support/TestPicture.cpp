/*
 * Runs the engine with cameras that the test places, and relates points in the world to pixels of
 * the drawn image. The constructor gives the first camera to render slot 0; Draw then runs the
 * frames and reads the frame buffer. At and Project use the render camera's matrices, so they
 * describe the view as it last was, not a camera moved since.
 */
#include "Support/TestPicture.h"

#include "DiscWriter/DWDisc.h"
#include "Engine/Graphics/Cameras/GRCameraMgr.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"

TestPicture::TestPicture(HostOptions options) : TestPicture(DWDisc(), std::move(options)) {}

TestPicture::TestPicture(const DWDisc& disc, HostOptions options)
    : TestEngine(disc, std::move(options))
{
    gpCameraMgrPtr->SetRenderCam(&AddCamera(), 0);
}

GOCamera& TestPicture::AddCamera()
{
    // The vector holds pointers, so a camera returned earlier stays where it is when more are
    // added.
    GOCamera& camera = *mCameras.emplace_back(new GOCamera);
    camera.miGOFlags |= kGOFlag_Active | kGOFlag_AutoActive | kGOFlag_Registered;
    camera.SetFOV(BUDegToRad(60.0f));
    camera.mfNear = 1.0f;
    camera.mfFar = 1000.0f;
    return camera;
}

void TestPicture::Place(GOCamera& camera, const BUVector3& vEye, const BUVector3& vTarget)
{
    const BUVector3 vAt = Normalized(vTarget - vEye);
    // Looking straight up or down makes the cross product zero, and the x axis stands in.
    // Otherwise a view along +z gives right = +x and up = +y.
    const BUVector3 vRight = NormalizedOr(Cross(kvAxisY, vAt), kvAxisX);
    camera.mFrame.GetLocalMat() = BUMatrix(vRight, Cross(vAt, vRight), vAt, vEye);
    camera.UpdateFrame();
}

GRCamera& TestPicture::RenderCamOf(const GOCamera& camera)
{
    // The camera must already have a render camera, as the first one has from the constructor on.
    return *gpCameraMgrPtr->FindGRCamera(&camera);
}

GXImage TestPicture::Draw()
{
    RunFrames();
    return GXReadFrameBuffer();
}

GXColor TestPicture::At(const GXImage& image, const BUVector3& vPoint)
{
    const BUVector2 vPixel = Project(Camera(), vPoint);
    return image.At(BUFloatToInt<u32>(vPixel.x), BUFloatToInt<u32>(vPixel.y));
}

BUVector2 TestPicture::Project(const GOCamera& camera, const BUVector3& vPoint)
{
    const GRCamera& cam = RenderCamOf(camera);
    // The inverted view matrix comes first: it takes the point from the world into the camera's
    // space, before the projection.
    const BUVector3 v = (cam.mViewMatrix.Inverted() * cam.mProjMatrix).ProjectPoint(vPoint);
    const BURect& rect = cam.mViewRect;
    // The projected x and y run from -1 to 1, and y is flipped because pixel rows count downwards.
    // In a 640 by 480 view at the origin, (0, 0) lands on (320, 240) and (0, 1) on the top edge,
    // at (320, 0).
    return {rect.x + rect.w * 0.5f * (1.0f + v.x), rect.y + rect.h * 0.5f * (1.0f - v.y)};
}

void TestPicture::DrawSquare(const BUVector3& vCentre, float fHalfSize, GXColor color,
                             GRTexture* pTexture, u32 uiImage)
{
    GRRenderStateMgr& state = *gpRSMgrPtr;
    // The result decides the source for the whole stage: the texture's colour and alpha, or those
    // put in TEV register 0.
    const bool bTextured =
        state.SetTexture(pTexture, GX_TEXMAP0, uiImage, kTextureAdressing_Repeat);
    GXSetTevColor(GX_TEVREG0, color);
    state.SetNumTexGens(1);
    state.SetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    state.SetNumTevStages(1);
    state.SetTevOrder(0, GX_TEXCOORD0, bTextured ? GX_TEXMAP0 : GX_TEXMAP_NULL, GX_COLOR_NULL);
    state.SetTevColorCalc(0, {.d = bTextured ? GX_CC_TEXC : GX_CC_C0});
    state.SetTevAlphaCalc(0, {.d = bTextured ? GX_CA_TEXA : GX_CA_A0});
    state.SetBlendMode(kBlendMode_Alpha);
    state.SetCullMode(GX_CULL_NONE);
    state.SetZMode(true, GX_LEQUAL, true);
    state.SetVtxDesc(kVtxFormat_Position | GRVtxFormatTexSets(1), GX_DIRECT);

    state.Begin(GX_QUADS, kGRVtxFmt_World, 4);
    for (const BUVector2 vUV : {BUVector2(0, 0), {1, 0}, {1, 1}, {0, 1}}) {
        // The corner (0, 0) becomes the upper left and (1, 1) the lower right. The five values
        // written for each vertex must match the position and one texture set described above.
        const BUVector3 v = vCentre + BUVector3(2 * vUV.x - 1, 1 - 2 * vUV.y, 0) * fHalfSize;
        GXWrite(v.x, v.y, v.z, vUV.x, vUV.y);
    }
    state.End();
}
