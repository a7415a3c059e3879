// The passes and extras of a material that environments do not ask for, drawn by hand.

#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRLightsMgr.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "TestScenery.h"

namespace {

constexpr BUVector3 kvHole = {-0.5f, 0, 10}, kvSolid = {0.5f, 0, 10};

/// A square whose left half fails the alpha test, and whose right half is (100, 50, 0).
class MaterialPasses : public testing::Test {
protected:
    static DWScenery Fence()
    {
        DWScenery scenery;
        AddMaterial(scenery,
                    {"Fence", {{"Slats"}}, kMaterialFlag_NoLighting | kMaterialFlag_ZWrite, 128});
        scenery.meshes = {{Square({0, 0, 10}), "Fence"}};
        return scenery;
    }

    static DWResource Slats()
    {
        return DWTexture("Slats", DWPaintImage(8, 8, [](u32 uiX, u32) {
                             return GXColor{100, 50, 0, static_cast<u8>(uiX < 4 ? 127 : 255)};
                         }));
    }

    /// Leaves an empty frame with the camera's view set up.
    void StartFrame()
    {
        gpAPIEnvironment->MaterialSetEnable(kPlace, 0, false);
        mPicture.RunFrames();
        mPicture.RenderCamOf(mPicture.Camera()).SetupCam();
        GRLightApplicationRunTimeParams lighting;
        lighting.uiFlags = kLightApply_Unlit;
        gpLightsMgr->ApplySelectedLights(lighting);
    }

    void Submit()
    {
        const GROctreePrim& prim = mPicture.Octree().mpPrims[0];
        SetupVertexBuffer({.iVertexFormat = prim.iVertexFormat, .pBuffer = prim.pVertexBuffer});
        gpRSMgrPtr->CallDisplayList(prim.displayList.data(), prim.displayList.size());
    }

    GXColor At(const BUVector3& vPoint) { return mPicture.At(GXReadFrameBuffer(), vPoint); }

    /// Red on its left half and blue on its right.
    static DWResource Halves()
    {
        DWResource texture =
            DWTexture("Halves", DWPaintImage(8, 8, [](u32 uiX, u32) {
                          return uiX < 4 ? GXColor{255, 0, 0, 255} : GXColor{0, 0, 255, 255};
                      }));
        texture.bPreload = true; // No material asks for it.
        return texture;
    }

    TestScenery mPicture{Fence(), {Slats(), Halves()}};
    GRMaterial& mMaterial = *mPicture.Octree().GetMaterial(0);
};

} // namespace

TEST_F(MaterialPasses, DepthAndShadowHaveTheHolesOfTheAlphaTest)
{
    StartFrame();
    mMaterial.BeginZPass(0, 0, 1.0f, nullptr);
    Submit();
    mMaterial.EndZPass();
    TestPicture::DrawSquare({0, 0, 12}, 3, kGreen);
    EXPECT_THAT(At(kvHole), IsRGB(0, 255, 0));
    EXPECT_THAT(At(kvSolid), IsRGB(0, 0, 0));

    for (const u8 uiInHole : {0, 255}) {
        StartFrame();
        GRMaterialRunTimeParams params;
        mMaterial.BeginShadow(params);
        Submit();
        mMaterial.EndShadow();
        EXPECT_THAT(At(kvHole), IsRGB(uiInHole, uiInHole, uiInHole));
        EXPECT_THAT(At(kvSolid), IsRGB(255, 255, 255));
        mMaterial.muiFlags |= kMaterialFlag_SolidShadow;
    }
}

TEST_F(MaterialPasses, ATintAndAGradientLieOverTheSurface)
{
    constexpr CMRGBA kTint = {0, 0, 200, 128};
    constexpr float kAlongX[2][4] = {{1, 0, 0, 0}, {}};
    const auto gradient = [&](CMStageBlends_e eBlend) {
        return GRMaterialRunTimeParams{.uiRunTimeFlags = kMaterialRunTime_Gradient,
                                       .pGradientSamplingColor = &kTint,
                                       .pMat2x4GenGradientSamplingTexCoord = kAlongX,
                                       .gradientSamplingBlendMode = eBlend};
    };
    const std::pair<GRMaterialRunTimeParams, GXColor> cases[] = {
        {{.pMaterialColor = &kTint}, {50, 25, 100, 0}},
        {gradient(kCMStageBlend_Add), {100, 50, 100, 0}},
        {gradient(kCMStageBlend_Lerp), {50, 25, 50, 0}},
        {{.uiFirstStage = 5}, {255, 255, 255, 0}}};
    for (auto [params, color] : cases) {
        StartFrame();
        params.uiNbStages = GRMaterial::kMaxStages;
        mMaterial.Begin(params);
        Submit();
        mMaterial.End(params);
        EXPECT_THAT(At(kvSolid), IsRGB(color.r, color.g, color.b));
    }
}

TEST_F(MaterialPasses, AReflectionStageShowsThePictureItIsGivenWhereItsProjectionFalls)
{
    RZTexture* pHalves = gpResourceMgrPtr->GetResourceByCRC<RZTexture>("Halves"_crc);
    ASSERT_TRUE(pHalves && pHalves->GetTexture());
    mMaterial.mpStages[0].uiStageFlags |= kStageFlag_PlanarReflection;

    // u = (x + 1) / 2 and v = 1/2, both times a scale that the divisor takes away again: the
    // hole, at x = -0.5, falls on the red half, and the solid part on the blue one.
    for (const float fScale : {1.0f, 4.0f}) {
        const BUMatrix projection(0.5f * fScale, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f * fScale,
                                  0.5f * fScale, 0, fScale);
        StartFrame();
        GRMaterialRunTimeParams params{.uiNbStages = GRMaterial::kMaxStages};
        params.pMatReflection = &projection;
        params.pTexReflection = pHalves->GetTexture();
        mMaterial.Begin(params);
        Submit();
        mMaterial.End(params);
        EXPECT_THAT(At(kvHole), IsRGB(255, 0, 0)) << "opaque where its own texture is not";
        EXPECT_THAT(At(kvSolid), IsRGB(0, 0, 255)) << fScale;
    }

    // Without a picture it is a plain white stage, and the surface keeps no alpha of its own.
    StartFrame();
    GRMaterialRunTimeParams params{.uiNbStages = GRMaterial::kMaxStages};
    mMaterial.Begin(params);
    Submit();
    mMaterial.End(params);
    EXPECT_THAT(At(kvSolid), IsRGB(255, 255, 255));
    RZSafeRelease(pHalves);
}
