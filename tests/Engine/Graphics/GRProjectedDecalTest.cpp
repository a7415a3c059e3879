/*
 * Checks that a projected decal's bounding box encloses the unit cube, 0.5 to either side of its
 * centre, once the decal's world matrix has moved, turned or scaled it, and that leaving the clip
 * tree and coming back keeps that box.
 */
#include "Engine/Graphics/FX/GRProjectedDecal.h"

#include "Support/MathMatchers.h"
#include "Support/TestEngine.h"

namespace {

TEST(ProjectedDecal, ItsBoxHoldsTheUnitCubeThatItsTransformCarries)
{
    const TestEngine engine;
    // Turned by 45 degrees, the cube reaches 0.5 * cos + 0.5 * sin = 0.707 along x and z, which is
    // sqrt(0.5).
    const float fDiagonal = std::sqrt(0.5f);
    const struct {
        BUMatrix transform;
        BUVector3 vHalfDims;
    } cases[] = {
        {BUMatrix::Translation({1, 2, 3}), {0.5f, 0.5f, 0.5f}},
        {BUMatrix::Rotation(kvAxisY, kfPi / 4) * BUMatrix::Translation({1, 2, 3}),
         {fDiagonal, 0.5f, fDiagonal}},
        {BUMatrix::Scaling({4, 1, 2}) * BUMatrix::Translation({1, 2, 3}), {2, 0.5f, 1}},
    };
    for (const auto& [transform, vHalfDims] : cases) {
        GRProjectedDecal decal;
        decal.mWorldMat = transform;
        decal.EnterClipTree();
        EXPECT_TRUE(decal.mui16Flags & kProjDecalFlag_InClipTree);
        const BUBox box = decal.GetBoundingVolume();
        EXPECT_THAT(box.mOrigin, IsNear({1, 2, 3}, 1e-5f));
        EXPECT_THAT(box.mHalfDims, IsNear(vHalfDims, 1e-5f));

        // Without cameras it leaves the tree and keeps its entry; back in, it keeps its box.
        decal.SetRenderCamMask(0);
        EXPECT_TRUE(decal.IsRegisteredToClippingMgr());
        decal.SetRenderCamMask(0xF);
        EXPECT_THAT(decal.GetBoundingVolume().mHalfDims, IsNear(vHalfDims, 1e-5f));
    }
}

} // namespace
