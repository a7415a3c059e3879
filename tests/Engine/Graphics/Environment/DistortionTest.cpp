/*
 * Checks that a pane with a distortion stage shifts what is seen through it, by comparing where
 * the seam between two walls falls in a pixel row through the pane and in a row below it.
 */
#include "TestScenery.h"

namespace {

TEST(Distortion, MovesThePictureBehindIt)
{
    DWScenery scenery = Primaries();
    DWMaterial glass{.name = "Glass",
                     .stages = {{.texture = "Push",
                                 .uiFlags = kStageFlag_Distortion,
                                 .fDistortionIndex = 20.0f}},
                     .uiFlags = kMaterialFlag_NoLighting | kMaterialFlag_ZWrite};
    AddMaterial(scenery, glass);
    // A red wall on the left and a green one on the right, and a pane before their seam.
    scenery.meshes = {{Square({-5, 0, 20}, 5), "Red"},
                      {Square({5, 0, 20}, 5), "Green"},
                      {Square({0, 2, 10}, 1), "Glass"}};
    // One colour throughout pushes the whole pane evenly, so the seam stays a single sharp edge to
    // look for.
    TestScenery picture(scenery, {DWPlainTexture("Push", {255, 255, 255, 255})});
    const GXImage image = picture.Draw();

    const u32 uiThroughPane = BUFloatToInt<u32>(picture.Project(picture.Camera(), {0, 2, 10}).y);
    const u32 uiBelowPane = BUFloatToInt<u32>(picture.Project(picture.Camera(), {0, -2, 20}).y);
    const int iSeen = int(FirstGreen(image, uiThroughPane));
    const int iSeam = int(FirstGreen(image, uiBelowPane));
    EXPECT_NEAR(iSeam, 320, 1);
    // The distance is taken without its sign, so a shift to either side passes, as long as it is
    // between 3 and 30 pixels.
    EXPECT_GE(std::abs(iSeen - iSeam), 3) << "the seam moves behind the pane";
    EXPECT_LE(std::abs(iSeen - iSeam), 30);
}

} // namespace
