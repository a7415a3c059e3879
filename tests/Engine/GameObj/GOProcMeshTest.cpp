/*
 * Tests the wave mesh in four ways: its drawn surface against the heights the API reports, its
 * numeric answers, its material's own animation, and its loading with a package. The fixture's
 * tests fill disc first, then build picture from it, and only then look up handles by name. A
 * query answers for the mesh's present deformation time, which drawing moves on, so the time is
 * set before a draw and the questions asked after it with no frame in between. The last test puts
 * each record in a package of its own.
 */
#include "Engine/GameObj/GOProcMesh.h"

#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWProcMesh.h"
#include "Engine/GameObj/GOGameObjMgr.h"
#include "Support/APIEntryNames.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"

#include <cmath>

namespace {

constexpr float kfPool = 20.0f; ///< How far ahead of the camera the meshes lie.

// With fDirZ fixed at 0 the waves run along x, so the tests can reason in x alone. The length of
// fDirX is no scale: the pool test passes 2.0 and still expects the slope of a unit direction.
ProcMeshGerstnerWave Wave(float fAmplitude, float fWaveLength, float fSpeed, float fSteepness,
                          float fDirX = 1.0f)
{
    return {.fDirX = fDirX,
            .fDirZ = 0.0f,
            .fAmplitude = fAmplitude,
            .fWaveLength = fWaveLength,
            .fSpeed = fSpeed,
            .fSteepness = fSteepness};
}

GameObjHandle H(const std::string& name)
{
    return gpGameObjMgrPtr->FindGameObjFromCRC(kGameObjectType_Any, DWNameCRC(name), false);
}

// The point goes in with y 0 whatever the mesh's height; the pool at y 2 is found all the same.
// out starts zeroed, so it holds no stray values when nothing is found.
ProcMeshDeformationOutput Query(GameObjHandle hMesh, float fX, float fZ, bool* pbFound = nullptr)
{
    ProcMeshDeformationOutput out{};
    const bool bFound = gpAPIProcMesh->GetDeformationOutput(hMesh, {{fX, 0.0f, fZ, true}}, out);
    if (pbFound)
        *pbFound = bFound;
    return out;
}

class ProcMesh : public testing::Test {
protected:
    void Add(const std::string& name, const BUMatrix& place, const DWProcMesh& record)
    {
        disc.Main().Add(DWGameObj{.name = name, .local = place}.Resource(record));
    }

    // Declared before picture, so it is destroyed after the picture that was built from it.
    DWDisc disc;
    std::optional<TestPicture> picture;
};

TEST(ProcMeshTable, KeepsItsOrder)
{
    // Pins both the names and their order: an entry that is added, renamed or moved changes the
    // joined string.
    EXPECT_STREQ(API_ENTRY_NAMES(APIProcMesh),
                 "SetDeformationParams GetDeformationOutput GetDeformationTime SetDeformationTime "
                 "GetDeformationBaseHeight GetBoundingLimit");
}

// A thin strip seen from above and ahead, steeply enough to see the front of every slope: in each
// column of pixels, the red that it draws has to lie where the logic is told the water is.
TEST_F(ProcMesh, TheQueriedWaveHeightIsTheDrawnOne)
{
    Add("strip", BUMatrix::Translation({0, 0, kfPool}),
        {.material = DWMaterial::Plain("red", 0xFF0000FF),
         .uiCellsX = 128,
         .uiCellsZ = 1,
         .fSizeX = 16.0f,
         .fSizeZ = 0.1f,
         .waves = {Wave(0.8f, 8.0f, 2.0f, 0.9f), Wave(0.2f, 3.0f, -1.0f, 1.0f, 2.0f)}});
    picture.emplace(disc);
    TestPicture::Place(picture->Camera(), {0, 14, kfPool - 10}, {0, 0, kfPool});
    const GameObjHandle hStrip = H("strip");
    // Has to come before the draw, which advances the time further. The queries below then see the
    // very time that the image shows, as no more frames run.
    gpAPIProcMesh->SetDeformationTime(hStrip, 1.3f);
    const GXImage image = picture->Draw();
    EXPECT_GT(gpAPIProcMesh->GetDeformationTime(hStrip), 1.3f);

    u32 uiCompared = 0;
    for (float fX = -7.5f; fX <= 7.5f; fX += 0.25f) {
        bool bFound = false;
        const ProcMeshDeformationOutput out = Query(hStrip, fX, kfPool, &bFound);
        ASSERT_TRUE(bFound) << fX;
        // Steep waves shift the drawn points sideways, so the answer has to be the point that ends
        // up at fX, not the one that started there.
        EXPECT_NEAR(out.gerstner.fPosX, fX, 1e-3f);
        const BUVector2 vPixel =
            TestPicture::Project(picture->Camera(), {fX, out.gerstner.fPosY, kfPool});
        const u32 uiColumn = static_cast<u32>(std::lround(vPixel.x));

        // The nearest red pixel to where the answer falls, in its column or beside it: the strip
        // is thin enough to miss a pixel here and there.
        float fNearest = kfFloatMax;
        for (u32 uiX = uiColumn - 1; uiX <= uiColumn + 1; ++uiX) {
            for (u32 uiRow = 0; uiRow < TestPicture::kHeight; ++uiRow) {
                // Measures from the pixel's centre: row 10 counts as 10.5.
                const float fOff = std::abs(static_cast<float>(uiRow) + 0.5f - vPixel.y);
                if (image.At(uiX, uiRow).r > 128)
                    fNearest = BUMin(fNearest, fOff);
            }
        }
        // If none of the three columns holds red, fNearest is still kfFloatMax and this fails too.
        EXPECT_LE(fNearest, 1.5f) << fX;
        ++uiCompared;
    }
    // From -7.5 to 7.5 in steps of 0.25 is 60 steps and 61 points. The step is exact in binary, so
    // no rounding adds or drops one.
    EXPECT_EQ(uiCompared, 61u);
}

TEST_F(ProcMesh, AnswersFromItsWavesAndNeutrallyForWhatIsNoMesh)
{
    // The broad wave, with k = pi / 2 and full steepness, draws points 1 / (2k) sideways.
    const ProcMeshGerstnerWave waves[] = {Wave(0.5f, 4.0f, 1.0f, 1.0f),
                                          Wave(0.25f, 2.0f, 0.0f, 0.0f, 2.0f)};
    const float fSideways = 1.0f / kfPi;
    Add("pool", BUMatrix::Translation({1, 2, 3}),
        {.fSizeX = 8.0f, .fSizeZ = 6.0f, .waves = {waves[0], waves[1]}});
    disc.Main().Add(DWGameObj{.name = "rock"}.Resource());
    picture.emplace(disc);
    picture->RunFrames(1);
    const GameObjHandle hPool = H("pool");
    const APIProcMesh& api = *gpAPIProcMesh;

    BUVector3 vMin, vMax;
    api.GetBoundingLimit(hPool, vMin, vMax);
    // Half the size and the sideways reach go off the centre in x and z. In y both amplitudes
    // count in full: 2 - 0.5 - 0.25 = 1.25 below and 2.75 above.
    EXPECT_THAT(vMin, IsNear({1 - 4 - fSideways, 1.25f, 3 - 3 - fSideways}, 1e-4f));
    EXPECT_THAT(vMax, IsNear({1 + 4 + fSideways, 2.75f, 3 + 3 + fSideways}, 1e-4f));
    EXPECT_FLOAT_EQ(api.GetDeformationBaseHeight(hPool), 1.25f);

    // Without steepness nothing moves sideways, and the box shrinks at once.
    ProcMeshDeformationParams params;
    // The first wave is held in the struct itself, the others come through a pointer and a count,
    // here one.
    params.gerstnerDeformation = {Wave(0.5f, 4.0f, 1.0f, 0.0f), &waves[1], 1};
    api.SetDeformationParams(hPool, params);
    api.GetBoundingLimit(hPool, vMin, vMax);
    EXPECT_THAT(vMin, IsNear({-3, 1.25f, 0}, 1e-4f));

    // At t = 1 and local x = 2 the broad wave is at its crest and the short one at a node, where
    // it rises with slope k A = pi / 4.
    api.SetDeformationTime(hPool, 1.0f);
    EXPECT_EQ(api.GetDeformationTime(hPool), 1.0f);
    bool bFound = false;
    const ProcMeshGerstnerOutput out = Query(hPool, 3.0f, 3.0f, &bFound).gerstner;
    ASSERT_TRUE(bFound);
    // World x 3 is local x 2. The height is the mesh's own 2, plus 0.5 from the crest, plus 0 from
    // the node.
    EXPECT_THAT(BUVector3(out.fPosX, out.fPosY, out.fPosZ), IsNear({3, 2.5f, 3}, 1e-4f));
    EXPECT_THAT(BUVector3(out.fNormalX, out.fNormalY, out.fNormalZ),
                IsNear(Normalized({-kfPi / 4, 1, 0}), 1e-4f));
    // This is the undisturbed height, the mesh's own y, unlike the 1.25 that
    // GetDeformationBaseHeight gave above.
    EXPECT_FLOAT_EQ(out.fBaseHeight, 2.0f);
    // Local x is 4.5 here, past the half width of 4.
    Query(hPool, 5.5f, 3.0f, &bFound);
    EXPECT_FALSE(bFound) << "beyond the edge";

    for (const GameObjHandle hOther :
         {H("rock"), kGameObjHandleLastFound, kGameObjHandleCurrent, kGameObjHandleInvalid}) {
        EXPECT_EQ(api.GetDeformationTime(hOther), -1.0f);
        EXPECT_EQ(api.GetDeformationBaseHeight(hOther), 0.0f);
        Query(hOther, 3.0f, 3.0f, &bFound);
        EXPECT_FALSE(bFound);
        // Filled with 7 to show that a refused call leaves the caller's vectors untouched.
        BUVector3 vLeftMin(7.0f), vLeftMax(7.0f);
        api.GetBoundingLimit(hOther, vLeftMin, vLeftMax);
        EXPECT_EQ(vLeftMin, BUVector3(7.0f));
        EXPECT_EQ(vLeftMax, BUVector3(7.0f));
        api.SetDeformationTime(hOther, 9.0f);
        api.SetDeformationParams(hOther, {});
    }
    // The setters in the loop were given other handles, so the pool has to keep its time of 1 and
    // its narrower box.
    EXPECT_EQ(api.GetDeformationTime(hPool), 1.0f);
    api.GetBoundingLimit(hPool, vMin, vMax);
    EXPECT_THAT(vMin, IsNear({-3, 1.25f, 0}, 1e-4f));
}

// Its material's animation plays by itself: a ramp from black to red over two seconds, in place of
// the material's own blue.
TEST_F(ProcMesh, PlaysTheAnimationThatItsMaterialStartsItself)
{
    DWMaterial lamp = DWMaterial::Plain("Lamp", 0x0000FFFF);
    lamp.animations = {
        {"Ramp",
         {{kCMMaterialAnimationType_Color, {{0, {0, 0, 0, 1}}, {2, {0.5f, 0, 0, 1}}}}},
         kMaterialAnimFlag_AutoLoop}};
    // The wave has no amplitude, so the surface stays flat at y -1 and the same pixel can be read
    // twice. It can't be left out, because a record without waves fails to load.
    Add("lamp", BUMatrix::Translation({0, -1, kfPool}),
        {.material = lamp, .waves = {Wave(0.0f, 2.0f, 0.0f, 0.0f)}});
    picture.emplace(disc);
    const GXColor early = picture->At(picture->Draw(), {0, -1, kfPool});
    EXPECT_LT(early.r, 40);
    EXPECT_EQ(early.b, 0);
    picture->RunFrames(29);
    const GXColor later = picture->At(picture->Draw(), {0, -1, kfPool});
    // Compared with the early value, so that the ramp's progress before the first picture doesn't
    // matter.
    EXPECT_NEAR(later.r, 128 + early.r, 12);
    EXPECT_EQ(later.b, 0);
}

TEST_F(ProcMesh, ComesWithItsPackageWhichFailsIfTheRecordIsBad)
{
    const ProcMeshGerstnerWave calm = Wave(0.1f, 2.0f, 1.0f, 0.5f);
    // The first record is good; each of the others breaks one rule. The edges are close: 129 cells
    // fail where the strip's 128 load, and nine waves are too many.
    const DWProcMesh records[] = {
        {.material = DWMaterial::Plain("red", 0xFF0000FF), .waves = {calm}},
        {.uiCellsX = 0, .waves = {calm}},
        {.uiCellsZ = 129, .waves = {calm}},
        {.fSizeX = -1.0f, .waves = {calm}},
        {.waves = {}},
        {.waves = std::vector<ProcMeshGerstnerWave>(9, calm)},
        {.waves = {Wave(0.1f, 2.0f, 1.0f, 2.0f)}},
        {.waves = {Wave(0.1f, 0.0f, 1.0f, 0.5f)}},
        {.waves = {Wave(-0.1f, 2.0f, 1.0f, 0.5f)}},
        {.waves = {Wave(0.1f, 2.0f, 1.0f, 0.5f, 0.0f)}}};
    // Record i goes into package i + 2, so the good one is package 2 and the loop at the end
    // covers 3 to 11.
    for (u16 i = 0; i < std::size(records); ++i) {
        disc.AddPackage({u16(i + 2), "level" + std::to_string(i)})
            .Add(
                DWGameObj{.name = "pool", .local = BUMatrix::Translation({0, -1, kfPool})}.Resource(
                    records[i]));
    }
    picture.emplace(disc);
    ASSERT_TRUE(picture->LoadPackage(2));
    GXImage image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, -1, kfPool}), IsRGB(255, 0, 0));
    ASSERT_TRUE(picture->UnloadPackage(2));
    // Black at the same spot shows that the mesh left the picture with its package.
    image = picture->Draw();
    EXPECT_THAT(picture->At(image, {0, -1, kfPool}), IsRGB(0, 0, 0));

    for (u32 i = 1; i < std::size(records); ++i)
        EXPECT_FALSE(picture->LoadPackage(i + 2)) << i;
}

} // namespace
