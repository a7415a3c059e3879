/*
 * Checks decals by drawing frames and reading single pixels back, and checks what the decal table
 * answers to bad arguments. The fixture builds a grey ground and a red texture. A test makes a
 * group, drops marks through it, lets frames run and draws into the shared image that See() reads.
 * See() looks at the picture stored last, so a change to a mark shows up only after another
 * Draw().
 */
#include "API/APIDecal.h"
#include "DiscWriter/DWDataResources.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/APIEntryNames.h"
#include "TestScenery.h"

namespace {

constexpr u8 kGrey = 100;

/// Ground that takes marks, seen from straight above, and a red mark to put on it.
class Decals : public testing::Test {
protected:
    Decals()
    {
        DWScenery scenery;
        DWMaterial ground = DWMaterial::Plain("Ground", 0x646464FF);
        // The tiles share the ground's grey but not this flag, so a mark dropped on them must be
        // refused.
        ground.uiFlags |= kMaterialFlag_TakesDecals;
        AddMaterial(scenery, ground);
        AddMaterial(scenery, DWMaterial::Plain("Tiles", 0x646464FF));
        scenery.meshes = {{DWMesh::Plane(10, 6, 160, 96), "Ground"},
                          {DWMesh::Plane(2, 2).Move({0, 0, 8}), "Tiles"}};
        picture.emplace(scenery,
                        std::vector<DWResource>{DWPlainTexture("Mark", {255, 0, 0, 255}),
                                                DWBinaryData("Bytes", std::vector<u8>(8))});
        // The eye stands 0.01 off the vertical. A view straight down would be parallel to the
        // usual Y up vector, and no sideways axis could be derived from the two.
        TestScenery::Place(picture->Camera(), {0, 16, -0.01f}, kvZero);
        // The texture comes with the scenery, so it can be looked up only once the picture exists.
        hMark = gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_Texture, "Mark"_crc);
    }

    /// A mark of that radius, dropped from above onto the point.
    static u32 Drop(u32 uiGroup, float fX, float fZ, float fRadius = 1.0f)
    {
        // The ray runs from 5 above the ground plane to 1 below it and crosses y = 0 at exactly
        // (fX, fZ).
        return gpAPIDecal->CreateInstance(uiGroup, {fX, 5, fZ}, {fX, -1, fZ}, fRadius);
    }

    GXColor See(float fX, float fZ) { return picture->At(image, {fX, 0, fZ}); }

    // Optional because it needs the scenery that the constructor's body puts together first.
    std::optional<TestScenery> picture;
    GXImage image;
    ResourceHandle hMark = kResourceHandleInvalid;
};

TEST(DecalTable, KeepsItsOrder)
{
    // The names are compared as one string, so an entry that is moved, renamed, added or dropped
    // fails the test.
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIDecal),
        "CreateGroup CreateInstance CreateInstanceWithUp SetGroupOpacity SetInstanceOpacity "
        "DestroyGroup DestroyInstance ProjCreate ProjDestroy ProjSetTransformWithUp "
        "ProjSetTransform ProjSetPriority ProjSetRenderCamMask ProjSetOpacity "
        "ProjInstanceGetHandle ProjMaterialAnimFindHandleFromCRC ProjMaterialAnimGetHandle "
        "ProjMaterialAnimGetCount ProjMaterialAnimPlay ProjMaterialAnimPause ProjMaterialAnimStop "
        "ProjMaterialAnimGetDuration ProjMaterialAnimSetTime ProjMaterialAnimGetTime "
        "ProjMaterialAnimSetSpeedScale ProjMaterialAnimGetSpeedScale ProjectedDecalSetColor "
        "ProjMaterialAnimPauseAll ProjGetTransform ProjGetPriority ProjGetRenderCamMask "
        "ProjGetOpacity");
}

TEST_F(Decals, AMarkLiesOnTheGroundAsWideAsItsRadiusAndFadesWithItsOpacity)
{
    const u32 uiGroup = gpAPIDecal->CreateGroup(hMark, 4, 100.0f, 200.0f, false);
    const u32 hDecal = Drop(uiGroup, 2, 1, 1.5f);
    ASSERT_NE(hDecal, kDecalInvalid);
    picture->RunFrames(3); // For the texels.
    image = picture->Draw();
    EXPECT_THAT(See(2, 1), LooksLike(255, 0, 0));
    // The mark is a square with half side 1.5, not a disc: this point is 1.3 off along both axes,
    // about 1.84 from the centre, and still red. The two grey points below are 1.8 off along one
    // axis.
    EXPECT_THAT(See(3.3f, 2.3f), LooksLike(255, 0, 0));
    EXPECT_THAT(See(3.8f, 1), LooksLike(kGrey, kGrey, kGrey));
    EXPECT_THAT(See(2, -0.8f), LooksLike(kGrey, kGrey, kGrey));

    gpAPIDecal->SetInstanceOpacity(uiGroup, hDecal, 0.5f);
    image = picture->Draw();
    // Half red over grey: 255 / 2 + 100 / 2 = 177.5, drawn as 178, and 100 / 2 = 50 for the other
    // channels.
    EXPECT_THAT(See(2, 1), LooksLike(178, 50, 50));
    // The group's opacity acts on top of the mark's own, which is still 0.5 here.
    gpAPIDecal->SetGroupOpacity(uiGroup, 0.0f);
    image = picture->Draw();
    EXPECT_THAT(See(2, 1), LooksLike(kGrey, kGrey, kGrey));
}

TEST_F(Decals, StaleHandlesAndUnknownGroupsDoNothing)
{
    const u32 uiGroup = gpAPIDecal->CreateGroup(hMark, 1, 100.0f, 200.0f, false);
    const u32 hFirst = Drop(uiGroup, -3, 0);
    const u32 hSecond = Drop(uiGroup, 3, 0); // Takes the only slot over.
    ASSERT_NE(hSecond, kDecalInvalid);
    EXPECT_NE(hFirst, hSecond);
    // Four calls that must miss: two with the stale handle of the slot's earlier mark, two with
    // the right handle but a group that does not exist. Had one of them matched, the second mark
    // would be gone from the picture below.
    gpAPIDecal->SetInstanceOpacity(uiGroup, hFirst, 0.0f);
    gpAPIDecal->DestroyInstance(uiGroup, hFirst);
    gpAPIDecal->DestroyInstance(uiGroup + 1, hSecond);
    gpAPIDecal->SetInstanceOpacity(uiGroup + 1, hSecond, 0.0f);
    picture->RunFrames(3);
    image = picture->Draw();
    EXPECT_THAT(See(3, 0), LooksLike(255, 0, 0));
    EXPECT_THAT(See(-3, 0), LooksLike(kGrey, kGrey, kGrey));

    gpAPIDecal->DestroyInstance(uiGroup, hSecond);
    image = picture->Draw();
    EXPECT_THAT(See(3, 0), LooksLike(kGrey, kGrey, kGrey));

    // A destroyed group's id is not handed out again, and the group draws nothing more.
    const u32 hThird = Drop(uiGroup, 0, 0);
    gpAPIDecal->DestroyGroup(uiGroup);
    EXPECT_GT(gpAPIDecal->CreateGroup(hMark, 1, 100.0f, 200.0f, false), uiGroup);
    EXPECT_EQ(Drop(uiGroup, 0, 0), kDecalInvalid);
    gpAPIDecal->SetInstanceOpacity(uiGroup, hThird, 1.0f);
    image = picture->Draw();
    EXPECT_THAT(See(0, 0), LooksLike(kGrey, kGrey, kGrey));
}

TEST_F(Decals, WhatCannotBeMarkedGivesNoGroupOrMark)
{
    const u32 hBytes =
        gpResourceMgrPtr->GetResourceHandleByCRC(kCMResourceType_BinaryData, "Bytes"_crc);
    EXPECT_EQ(gpAPIDecal->CreateGroup(kResourceHandleInvalid, 4, 1, 2, false), kDecalInvalid);
    EXPECT_EQ(gpAPIDecal->CreateGroup(hBytes, 4, 1, 2, false), kDecalInvalid);
    // One flipped bit turns the good handle into one that stands for no texture.
    EXPECT_EQ(gpAPIDecal->CreateGroup(hMark ^ 1, 4, 1, 2, false), kDecalInvalid);
    // The refused calls must not leave a half-made group behind.
    EXPECT_EQ(gpGraphicsMgrPtr->mDecalsMgr.GetGroupCount(), 0u);

    const u32 uiGroup = gpAPIDecal->CreateGroup(hMark, 4, 100.0f, 200.0f, false);
    const BUVector3 vPoint(1, 0, 1);
    // Start and end are the same point, so the ray has no direction to search along.
    EXPECT_EQ(gpAPIDecal->CreateInstance(uiGroup, vPoint, vPoint, 1.0f), kDecalInvalid);
    EXPECT_EQ(Drop(uiGroup, 0, 8), kDecalInvalid) << "tiles that take no marks";
    EXPECT_EQ(Drop(uiGroup, 30, 0), kDecalInvalid) << "nothing there";
    EXPECT_EQ(Drop(0, 0, 0), kDecalInvalid);

    BXMatrix4 transform{};
    // The 7 is a marker: an unknown projected decal must leave the caller's matrix as it was.
    transform.mfMatrix[0] = 7.0f;
    gpAPIDecal->ProjGetTransform(0, transform);
    EXPECT_EQ(transform.mfMatrix[0], 7.0f);
    EXPECT_EQ(gpAPIDecal->ProjCreate(1), kProjectedDecalHandle_Invalid);
    EXPECT_EQ(gpAPIDecal->ProjMaterialAnimGetHandle(0, 0), kMaterialAnimHandleInvalid);
}

// More marks than one list in the ring can hold are drawn in several, and a list that the ring can
// never hold is left out without stopping the frame.
TEST_F(Decals, ManyMarksAreAllDrawnAndAnOversizedBatchIsSkipped)
{
    const u32 uiGroup = gpAPIDecal->CreateGroup(hMark, 16, 100.0f, 200.0f, false);
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(Drop(uiGroup, -7.5f + i, 0.0f, 1.9f), kDecalInvalid) << i;
    picture->RunFrames(3);
    image = picture->Draw();
    for (int i = 0; i < 16; ++i)
        EXPECT_THAT(See(-7.5f + i, 1.5f), LooksLike(255, 0, 0)) << i;

    const std::vector<GRVertex> vertices(0xFFFF);
    // The draw counter tells a skipped batch from one that was issued but left no trace in the
    // picture.
    const u64 uiDraws = GXGetCounters().uiDraws;
    GRDecalsMgrImp::RenderDecalBatch(vertices.data(), 0xFFFF);
    EXPECT_EQ(GXGetCounters().uiDraws, uiDraws);
    image = picture->Draw();
    EXPECT_THAT(See(0.5f, 1.5f), LooksLike(255, 0, 0));
}

} // namespace
