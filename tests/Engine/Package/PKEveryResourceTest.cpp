// One package with a resource of every type, each with its second stage in memory.

#include "PackageRig.h"

#include "DiscWriter/DWAnimation.h"
#include "DiscWriter/DWCutScene.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWFont.h"
#include "DiscWriter/DWGeometry.h"
#include "DiscWriter/DWHierarchy.h"
#include "DiscWriter/DWParticleType.h"
#include "DiscWriter/DWPictureResources.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

// A box with one morph target, built twice by EveryResource: once with bAllSecondStage and once
// without, so that both layouts are loaded.
DWResource Flag(const std::string& name, bool bAllSecondStage)
{
    const DWGeomPrim prim = {.mesh = DWMesh::Box({1, 1, 1}), .morphs = {{{1, kvAxisY}}}};
    return DWGeometry(name, {.lods = {{{prim}}},
                             .materials = {{"cloth"}},
                             .morphTargets = {"wave"},
                             .subModels = {{"flag"}},
                             .bAllSecondStage = bAllSecondStage,
                             .textures = {"paint"}});
}

// The resources refer to each other by name, so renaming one means changing its users. The cue
// "idle" plays "sway", for instance, which moves the bone "top" of "pole" and the morph target
// "wave" of the flags. A new resource type is covered by both tests below once it is added to this
// list.
std::vector<DWResource> EveryResource()
{
    const DWParamBlock block = {.uiOwnerDataCRC = 7, .uiCRC = 1, .body = DWBytes().F32(2.5f)};
    const DWBytes keys = DWBytes().U32(1);
    return {
        DWLogicCode("Door"),
        DWParamBlockResource("settings", {block}),
        DWBinaryData("bytes", keys.Span()),
        DWResourcesList("list", {{kCMResourceType_Curve, "ramp"}}),
        DWCurve("ramp", {{0, 0}, {1, 1}}, {{1, block}}),
        DWSequence("intro", {{block, {{0, 1, block}}}}),
        DWParamTree("menu", {"root", block, {{"leaf"}}}),
        DWParamGraph("roads", {{"town", block, {}, {{0, block}}}}),
        DWPlainTexture("paint", {255, 0, 0, 255}, 4, 4),
        DWMotionTrail("swipe", {.texture = "paint"}),
        DWProjectedDecal("stain", {}, DWGeomMaterial{"dirt"}.chunk),
        DWHeightMap("hill", {.uiWidth = 2, .uiHeight = 2}, keys.Span()),
        DWFont("type", {.textures = {"paint"}, .chars = {{'A'}}}),
        DWTextStyle("title", {"type"}),
        Flag("flag", false),
        Flag("far flag", true),
        DWHierarchy("pole", {.bones = {{"foot"}, {"top", "foot"}},
                             .blendWeights = {{"top"}},
                             .constraintGroups = {{"joints", {{"top", 0x2}}}}}),
        DWAnimation("sway", {.hierarchy = "pole",
                             .bones = {"top"},
                             .morphTargets = {"wave"},
                             .keys = DWBytes().F32(0).U32(0xFF).U32(12),
                             .events = {{.params = block}}}),
        DWAnimationCue("idle", {{"sway"}}),
        DWAnimTree("moods", {.name = "root", .children = {{"calm", "idle"}}}),
        DWCutScene("raising", {.fDuration = 1,
                               .objects = {{"Flag", "sway"}},
                               .chunks = {{0, 1, {keys}}},
                               .cues = {{"fanfare"}}}),
        DWParticleType("spark", {.texture = "paint", .uiFrameCount = 2, .frames = {{0}}}),
    };
}

class EveryResourceType : public testing::Test {
protected:
    static DWPackage Package()
    {
        DWPackage package;
        for (DWResource& resource : EveryResource()) {
            // Set on every resource so that the second stage comes in with the package; the first
            // test asks for it through IsResLoaded(true).
            resource.bPreload = true;
            package.Add(resource);
        }
        return package;
    }

    static DWDisc Disc()
    {
        DWDisc disc;
        disc.AddPackage({kA, "A"}) = Package();
        return disc;
    }

    /// What the first load sets up for good must not count as a leak.
    void SetUp() override { ASSERT_EQ(Cycle(), ""); }

    /// Loads the package and unloads it again. Returns why it failed; nothing if it did not.
    std::string Cycle()
    {
        testing::internal::CaptureStderr();
        const bool bFailed = mRig.Load(kA).HasFlag(kPKFlag_LoadFailed);
        mRig.Unload(kA);
        // The package is never activated here, so a good cycle logs a load and an unload. A failed
        // one logs the unload alone.
        EXPECT_EQ(mRig.log.Take().size(), bFailed ? 1u : 2u);
        const std::string warnings = testing::internal::GetCapturedStderr();
        // A failure without a warning would return an empty string and pass for a success, so it
        // is caught here.
        EXPECT_TRUE(!bFailed || !warnings.empty());
        return bFailed ? warnings : "";
    }

    void PutDamaged(DWBytes file, size_t uiOffset, u32 uiValue)
    {
        // The file was passed by value, so the change is made to a copy and the caller's good
        // bytes serve for the next offset.
        file.Patch(uiOffset, uiValue);
        DWWriteFile(mRig.DiscPath() / DWDisc::kDataDirectory / "A.pak", file.Span());
    }

    PackageRig mRig{Disc()};
};

} // namespace

TEST_F(EveryResourceType, LoadsAndLeavesNothingBehindAfterAHundredCycles)
{
    // Taken after SetUp has run a whole cycle, so what the first load keeps for good is already
    // part of it.
    const HeapBaseline baseline;
    mRig.Load(kA);
    for (const DWResource& resource : EveryResource()) {
        // Looked up by type and name, as other code would find it, so this also checks that each
        // resource was registered under both.
        const RZResource* pRez = RZFromHandle(
            gpResourceMgrPtr->GetResourceHandleByCRC(resource.uiType, DWNameCRC(resource.name)));
        EXPECT_TRUE(pRez && pRez->IsResLoaded(true)) << resource.name;
    }
    mRig.Unload(kA);
    EXPECT_THAT(mRig.log.Take(), testing::ElementsAre(Loaded(kA), Unloaded(kA)));

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Cycle(), "");
    // Compared once at the end: even a small leak in each cycle would have added up a hundredfold
    // by now.
    EXPECT_TRUE(baseline.Holds());
}

TEST_F(EveryResourceType, NoDamagedWordCrashesHangsOrLeaks)
{
    const DWBytes good = Package().Bytes();
    // One baseline serves the whole sweep. It is compared after each offset, so the first leak
    // stops the test and the message gives the offset that caused it.
    const HeapBaseline baseline;
    int iFailures = 0;
    for (size_t uiOffset = 0; uiOffset + 4 <= good.Size(); uiOffset += 4) {
        // Most zeros are padding, and each case costs a load.
        if (LoadBigEndian<u32>(&good.Span()[uiOffset]) == 0)
            continue;
        // Close to the top of the 32-bit range: used as a count or size it is far too large, and
        // adding 16 to it in 32 bits wraps round to 0.
        PutDamaged(good, uiOffset, 0xFFFFFFF0);
        // Either result is accepted for a single word, since a changed number or colour may still
        // load. Only the total is held to a minimum below.
        iFailures += !Cycle().empty();
        ASSERT_TRUE(!HasFailure() && baseline.Holds()) << uiOffset;
    }
    EXPECT_GT(iFailures, 200);
}
