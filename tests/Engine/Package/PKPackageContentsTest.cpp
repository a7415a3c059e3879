/*
 * Checks what a package holds once it is loaded: texts in the right language, strings with their
 * times, environments with their occluders, and parameter blocks. Most tests build a disc, start a
 * PackageRig on it, load packages and then ask the engine's managers or the package itself for
 * what arrived. Many expected indices follow from the order in which the test adds its parts, so
 * adding or moving a part changes them.
 */
#include "PackageRig.h"

#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Hud/HUDMgr.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Platform/Disc/DVDControl.h"

namespace {

/// One table for each language, whose one string is the language's number as a letter.
void AddGreetings(DWPackage& package, const std::vector<Languages_e>& languages)
{
    package.Languages(languages);
    // The mask's bit is the language's place in this package's list, not its number: the third
    // language gets 0b100 whatever it is. All tables share one name, so only the active language
    // tells them apart.
    for (size_t i = 0; i < languages.size(); ++i) {
        const std::u16string text(1, static_cast<char16_t>(u'A' + languages[i]));
        package.Add(DWStringTable("Texts", {{"Greeting", {{text}}}}, 1u << i));
    }
    package.Add(PreloadedData("Ballast", 100'000));
}

Languages_e GreetingLanguage(u32 uiID)
{
    // Undoes the letter made by AddGreetings: a text of "D" gives language number 3. Table 0
    // serves for every language, because tables of inactive languages take up no index.
    return Languages_e(gpPackageMgrPtr->GetPackage(uiID)->GetLocalizedString(0, 0, 0)[0] - u'A');
}

DWOccluder Wall(const char* pszName)
{
    return {pszName, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
}

} // namespace

TEST(Package, ReadsAFileWrittenByHandFromMemory)
{
    // clang-format off
    static constexpr u8 kFile[] = {
        0x80, 0, 0, 1,   0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  // The root's size is not used.
        0x80, 0, 0, 17,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  // An empty chunk is passed over,
        0x80, 0, 0, 200, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 1,  9, // and so is an unknown one.
        0x80, 0, 0, 25,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 8,  0, 0, 0, 6,  0, 0, 0, 3,
        0x80, 0, 0, 26,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 7,  'r', 0, 'w', 'i', 0, 'e', 0,
        0x80, 0, 0, 37,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 17, // One byte more than is read.
        0x3F, 0x80, 0, 0,  0x40, 0, 0, 0,  0x40, 0x40, 0, 0,  0x40, 0x80, 0, 0,  9,
    };
    // clang-format on
    DWDisc disc;
    // The disc only lists package A; its contents come from the array in memory.
    disc.AddPackage({kA, "A"});
    PackageRig rig(disc);
    const PKPackage* pPackage =
        gpPackageMgrPtr->LoadPackage(kA, kGameObjHandleInvalid, kPKLoadFlag_FromMemory,
                                     kLoadingPriority_Low, kFile, sizeof(kFile));
    rig.Settle();

    EXPECT_TRUE(pPackage->HasFlag(kPKFlag_Finished));
    // Bits stand for places in the package's own language list, so 0b10 is the second one.
    EXPECT_EQ(pPackage->muiActiveLanguageMask, 0b10u);
    EXPECT_STREQ(gpEngineMgrPtr->mszPlatform, "wi");
    EXPECT_THAT(pPackage->mpfLODDistance, testing::ElementsAre(1.0f, 2.0f, 3.0f, 4.0f));
}

TEST(PackageLanguage, FallsBackAndFollowsAChange)
{
    DWDisc disc;
    AddGreetings(disc.Main(), {kLanguage_German, kLanguage_FrenchCanada, kLanguage_EnglishUS});
    AddGreetings(disc.AddPackage({.uiID = kA, .name = "A", .bCompress = true}),
                 {kLanguage_German, kLanguage_EnglishUS, kLanguage_FrenchFrance});
    AddGreetings(disc.AddPackage({kB, "B"}), {kLanguage_Polish, kLanguage_German});

    // Only the main package may take the other French, and the engine then speaks that.
    PackageRig rig(disc, {.eLanguage = kSCLanguage_French});
    EXPECT_EQ(gpEngineMgrPtr->muiActiveLanguage, kLanguage_FrenchCanada);
    rig.Load(kA);
    rig.Load(kB);
    const auto languages = [] {
        return std::array{GreetingLanguage(kPackageID_Main), GreetingLanguage(kA),
                          GreetingLanguage(kB)};
    };
    using testing::ElementsAre;
    // The engine speaks Canadian French. Package A has only the French of France and falls back to
    // US English; B has neither and takes its first language, Polish.
    EXPECT_THAT(languages(),
                ElementsAre(kLanguage_FrenchCanada, kLanguage_EnglishUS, kLanguage_Polish));

    // Takes effect at once, with no frame run before the check. The assignment to
    // muiNextActiveLanguage further down is a request that is met while frames run.
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_German, false);
    EXPECT_THAT(languages(), testing::Each(kLanguage_German));

    gpEngineMgrPtr->muiNextActiveLanguage = kLanguage_FrenchFrance;
    rig.RunFrames(10);
    // Now A has the exact language, while the main package, which has only the Canadian French,
    // falls back to English: it took the other French at the start, but does not on a later
    // change.
    EXPECT_THAT(languages(),
                ElementsAre(kLanguage_EnglishUS, kLanguage_FrenchFrance, kLanguage_Polish));
}

TEST(PackageLanguage, AChangeDuringALoadIsMadeAfterIt)
{
    DWDisc disc;
    AddGreetings(disc.AddPackage({kA, "A"}), {kLanguage_EnglishUS, kLanguage_Italian});
    PackageRig rig(disc);
    // Slow reads stretch the load over several frames, so the test can step in between the
    // language map and the end.
    DVDSetLatency(OSMillisecondsToTicks(50));
    const PKPackage* pA = rig.Request(kA);
    ASSERT_TRUE(rig.RunUntil([=] { return pA->HasFlag(kPKFlag_LanguageMapLoaded); }));
    // If the load were over already, the change below would not come during it and the test would
    // prove nothing.
    ASSERT_TRUE(pA->HasFlag(kPKFlag_Loading));

    gpEngineMgrPtr->muiNextActiveLanguage = kLanguage_Italian;
    rig.Settle();
    EXPECT_TRUE(rig.RunUntil([] { return GreetingLanguage(kA) == kLanguage_Italian; }));
}

TEST(PackageStrings, AreFoundByNameWithTheirTimes)
{
    DWDisc disc;
    disc.AddPackage({kA, "A"})
        .Add(DWStringTable("Foreign", {{"Other", {{u"Autre"}}}}, 0b10))
        .Add(DWStringTable("Menu", {{"Mute", {}}}))
        .Add(DWStringTable("Talk",
                           {{"Hi", {{u"Hi"}}}, {"Bye", {{u"So", 0, 1}, {u"långt", 1.5f, 3}}}}));
    PackageRig rig(disc);
    const PKPackage& package = rig.Load(kA);

    // "Foreign" is not in the active language and takes no index, so "Menu" is table 0 and "Talk"
    // is table 1, where "Bye" is string 1 with two parts.
    EXPECT_EQ(gpHUDMgrPtr->FindString(kA, DWNameCRC("Bye")), 0x00210001u);
    EXPECT_EQ(gpHUDMgrPtr->FindString(kA, DWNameCRC("Other")), kStringHandleInvalid);
    EXPECT_EQ(package.GetSubStringCount(1, 1), 2u);
    EXPECT_EQ(std::u16string(package.GetLocalizedString(1, 1, 1)), u"långt");
    float fStart, fEnd;
    EXPECT_TRUE(package.GetSubStringTimes(1, 1, 1, fStart, fEnd));
    EXPECT_EQ(std::pair(fStart, fEnd), std::pair(1.5f, 3.0f));

    // In turn: a string without parts, a part past the last, a string past the last, and two
    // tables past the last. Each must give an empty text, not null.
    for (const auto [uiTable, uiString, uiSub] :
         {std::array{0u, 0u, 0u}, {1u, 1u, 2u}, {1u, 2u, 0u}, {2u, 0u, 0u}, {3u, 0u, 0u}}) {
        EXPECT_EQ(*package.GetLocalizedString(uiTable, uiString, uiSub), 0);
        EXPECT_FALSE(package.GetSubStringTimes(uiTable, uiString, uiSub, fStart, fEnd));
        // fEnd was 3 after the good call above, so the failing call must itself have cleared it.
        EXPECT_EQ(fEnd, 0.0f);
    }

    rig.Unload(kA);
    EXPECT_EQ(gpHUDMgrPtr->FindString(kA, DWNameCRC("Bye")), kStringHandleInvalid);
}

TEST(PackageEnvironment, KeepsItsIndexAndItsSwitchesAcrossActivations)
{
    DWResource foreign = DWEnvironment("Foreign", {DWOccluders({Wall("North")})});
    foreign.uiLanguageMask = 0b10;
    DWDisc disc;
    disc.AddPackage({kA, "A"}).Add(foreign).Add(
        DWEnvironment("Hall", {DWOccluders({Wall("North"), Wall("East"), Wall("South")})}));
    PackageRig rig(disc);
    PKPackage& package = rig.Load(kA);

    EnvironmentHandle hHall = kEnvironmentHandleInvalid;
    EXPECT_TRUE(gpPackageMgrPtr->mEnvCRCHash.find(DWNameCRC("Hall"), hHall));
    // Unlike string tables, an environment in an inactive language keeps its place: "Foreign" is 0
    // and "Hall" is 1. Its occluders are not there, though, so "North" is not found in environment
    // 0.
    EXPECT_EQ(hHall, 0x00020001u);
    EXPECT_EQ(package.FindOccluderIndexFromCRC(0, DWNameCRC("North")), PKPackage::kNotFound);
    for (u32 i = 0; const char* pszName : {"North", "East", "South"})
        EXPECT_EQ(package.FindOccluderIndexFromCRC(1, DWNameCRC(pszName)), i++);

    // This reference is used across all the reactivations below, so deactivating must not rebuild
    // the list of occluders, only drop their clip occluders.
    const GROcclusionPrim& east = package.mEnvironments[1].occlusion.prims[1];
    const auto reactivate = [&] {
        gpPackageMgrPtr->DeactivatePackage(kA, false);
        rig.RunFrames();
        EXPECT_EQ(east.pClipOccluder, nullptr);
        gpPackageMgrPtr->ActivatePackage(kA);
        rig.RunFrames();
    };
    package.SetGlobalRenderCamMask(0x5);
    // The mask was set on the package before its clip occluders were made anew, so the new one
    // must take it over.
    reactivate();
    ASSERT_NE(east.pClipOccluder, nullptr);
    EXPECT_EQ(east.pClipOccluder->muiRenderCamMask, 0x5u);

    package.ActivateEnvironment(1, kEnvType_Render);
    // The switch made on environment 1 must outlast this too: its occluders are no longer
    // registered on activation, but a single one can still be registered by hand.
    reactivate();
    EXPECT_EQ(east.pClipOccluder, nullptr);
    package.RegisterOccluder(1, 1);
    EXPECT_NE(east.pClipOccluder, nullptr);

    rig.Unload(kA);
    EXPECT_FALSE(gpPackageMgrPtr->mEnvCRCHash.find(DWNameCRC("Hall"), hHall));
}

TEST(ParamBlocks, AreSharedByTheirFirstWordAndReadWithinBounds)
{
    // The door has an owner CRC as its first word and the lamp has none. Both packages carry both
    // blocks, and only the door is shared: the pointers are equal at index 1 and differ at index
    // 0.
    const DWParamBlock door{.uiOwnerDataCRC = 7, .uiCRC = 100, .body = DWBytes().F32(2.5f)};
    const DWParamBlock lamp{.uiCRC = 200};
    DWDisc disc;
    for (const u32 uiID : {kA, kB}) {
        DWResource owner = PreloadedData(std::to_string(uiID), 4);
        owner.paramBlocks = {lamp, door};
        disc.AddPackage({uiID, owner.name}).Add(owner);
    }
    PackageRig rig(disc);
    const auto blocksOf = [&](u32 uiID) {
        rig.Load(uiID);
        return RZFromHandle(gpResourceMgrPtr->GetResourceHandleByCRC(
                                kCMResourceType_BinaryData, DWNameCRC(std::to_string(uiID))))
            ->mpParamBlocks;
    };
    const GLParamBlockArray* pFirst = blocksOf(kA);
    const GLParamBlockArray* pSecond = blocksOf(kB);
    EXPECT_NE(pFirst->GetParamBlock(0), pSecond->GetParamBlock(0));
    EXPECT_EQ(pFirst->GetParamBlock(1), pSecond->GetParamBlock(1));

    // A was loaded first and brought in the shared door, so the block must outlive A for as long
    // as B uses it.
    rig.Unload(kA);
    ASSERT_EQ(pSecond->FindParamBlockIndexFromCRC(100), 1u);
    const BaseArgs* pDoor = pSecond->GetParamBlock(1)->GetData();
    // Asking with the lamp's CRC must fail on the door's data. With the right CRC, one float uses
    // up the whole body and nothing remains.
    EXPECT_FALSE(ReadParams(pDoor, 200).Ok());
    BUByteReader in = ReadParams(pDoor, 100);
    EXPECT_EQ(in.F32(), 2.5f);
    EXPECT_EQ(in.Remaining(), 0u);
}
