#include "EndToEnd/Tarrow.h"
#include "Support/ReadPNG.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The second view's strip on the 640 by 480 screen: from 0.6 to 0.96 across and 0.04 to 0.24 down.
constexpr double kLeft = 384.0, kTop = 19.2, kWidth = 230.4, kHeight = 96.0;

/// A run of the effects scene that ends with a screenshot.
struct Shot {
    RunResult run;
    GXImage image;
};

Shot PlayAndShoot(int iFrames)
{
    const TempDir dir;
    Shot shot{.run = PlayWithInput(iFrames, "0 0 stick 0 0\n",
                                   {"-Scene", "effects", "--screenshot", dir.Path() / "a.png"})};
    shot.image = ReadPNG(dir.Path() / "a.png");
    return shot;
}

bool Has(const RunResult& run, const char* pszLine)
{
    return run.out.find(pszLine) != std::string::npos;
}

/// Where a floor point appears in the plan: 8 m deep about (-1.5, -4.5), as wide as the strip's
/// shape makes it (8 m times 2.4), its far side at the top and +x to the right.
GXColor InPlan(const GXImage& image, float fX, float fZ)
{
    const double dAcross = (fX + 1.5) / 19.2 + 0.5, dDown = (-4.5 - fZ) / 8.0 + 0.5;
    return image.At(u32(kLeft + dAcross * kWidth), u32(kTop + dDown * kHeight));
}

/// Above the horizon, the mirror's strip shows the mirror's own warm sky.
void ExpectWarmSky(const GXImage& image)
{
    for (const u32 x : {400u, 500u, 600u}) {
        for (const u32 y : {50u, 58u}) {
            const GXColor c = image.At(x, y);
            EXPECT_GT(c.r, c.b + 30) << x << " " << y;
        }
    }
}

} // namespace

// At 100 frames the periscope is a mirror, past the middle of its zoom; at 200 it shows the plan;
// at 300 it is a mirror again.
TEST(Periscope, MirrorsTheYardUnderItsOwnSkyThenShowsAPlanOfIt)
{
    const Shot mirror = PlayAndShoot(100);
    ASSERT_EQ(mirror.run.iStatus, 0) << mirror.run.err;
    // The scene's camera has bloom (and with it halos), depth of field and grain, and no fog.
    EXPECT_TRUE(Has(mirror.run,
                    "The periscope's glass takes the camera's bloom, halos, grain and depth of "
                    "field.\n"))
        << mirror.run.out;
    // 0.36 of 640 pixels over 0.2 of 480.
    EXPECT_TRUE(Has(mirror.run, "The periscope looks back in a mirror, 2.40 wide to 1 high, from "
                                "0.20 to 30.0 m.\n"))
        << mirror.run.out;
    // At its narrowest the mirror sees 0.35 rad where the reference sees 60 degrees:
    // tan(30 deg) / tan(0.175) = 3.27.
    EXPECT_TRUE(Has(mirror.run, "The periscope zooms in: the yard looks 3.3 times as near.\n"))
        << mirror.run.out;
    ASSERT_EQ(mirror.image.uiWidth, 640u);
    // The scene's sky lies beyond the mirror's far plane; above the horizon the strip shows the
    // mirror's own warm sky, where the scene's camera alone would show its blue one.
    ExpectWarmSky(mirror.image);

    const Shot plan = PlayAndShoot(200);
    ASSERT_EQ(plan.run.iStatus, 0) << plan.run.err;
    EXPECT_TRUE(
        Has(plan.run, "The periscope shows a plan 19.2 m by 8.0 m of what the camera sees.\n"))
        << plan.run.out;
    // The pool's water, right of the plan's middle, and not where a mirrored plan would put it.
    const GXColor water = InPlan(plan.image, 0.9f, -6.4f);
    EXPECT_GT(water.b, water.r + 50) << int(water.r) << " " << int(water.b);
    const GXColor mirrored = InPlan(plan.image, -3.9f, -6.4f);
    EXPECT_LT(mirrored.b, mirrored.r) << int(mirrored.r) << " " << int(mirrored.b);
    // The lantern glows in the plan, and its halo stays there: none at the place in the scene's
    // sky where the plan's view, stretched over the whole screen, would have put it.
    for (const u32 y : {52u, 60u, 68u}) {
        const GXColor sky = plan.image.At(330, y);
        EXPECT_GT(sky.b, sky.r) << y << " " << int(sky.r) << " " << int(sky.b);
    }

    // The plan put the mirror's sky away; the mirror has it back.
    const Shot again = PlayAndShoot(300);
    ASSERT_EQ(again.run.iStatus, 0) << again.run.err;
    ExpectWarmSky(again.image);
}
