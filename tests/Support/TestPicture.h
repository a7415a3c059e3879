#pragma once

#include "BaseUtils/Math/BUVector2.h"
#include "Engine/GameObj/GOCamera.h"
#include "Support/PixelMatchers.h"
#include "Support/TestEngine.h"

#include <memory>

class GRCamera;
class GRTexture;

/// The whole engine with a camera, for tests that look at what is drawn.
///
///     TestPicture picture(disc);
///     picture.Place(picture.Camera(), {0, 2, -10}, {0, 0, 0});
///     EXPECT_THAT(picture.Draw().At(320, 240), IsRGB(255, 0, 0));
class TestPicture : public TestEngine {
public:
    static constexpr u32 kWidth = 640;
    static constexpr u32 kHeight = 480;

    explicit TestPicture(HostOptions options = {});
    explicit TestPicture(const DWDisc& disc, HostOptions options = {});

    /// The main view of slot 0. It starts as AddCamera's do.
    [[nodiscard]] GOCamera& Camera() { return *mCameras.front(); }

    /// At the origin looking down +z, 60 degrees high, from 1 to 1000. It is not shown yet.
    GOCamera& AddCamera();

    static void Place(GOCamera& camera, const BUVector3& vEye, const BUVector3& vTarget);
    [[nodiscard]] static GRCamera& RenderCamOf(const GOCamera& camera);

    /// Runs a frame and reads what it drew, before brightness and gamma.
    [[nodiscard]] GXImage Draw();

    /// The frame buffer's pixel on which a point falls in the first camera's view of the last
    /// frame.
    [[nodiscard]] GXColor At(const GXImage& image, const BUVector3& vPoint);

    /// Where a camera's own matrices put a point, in pixels.
    [[nodiscard]] static BUVector2 Project(const GOCamera& camera, const BUVector3& vPoint);

    /// Draws a square across x and y at once, through the view that was last set up. A texture
    /// stands upright on it, takes the colour's place, and is blended by its alpha.
    static void DrawSquare(const BUVector3& vCentre, float fHalfSize, GXColor color,
                           GRTexture* pTexture = nullptr, u32 uiImage = 0);

private:
    std::vector<std::unique_ptr<GOCamera>> mCameras;
};
