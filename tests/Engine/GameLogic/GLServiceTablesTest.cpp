/*
 * Checks the tables of function pointers through which game logic calls the engine. The first
 * tests pin the order of their entries and make sure that they are exported under the expected
 * names and have no empty entry. The others call through single tables to cover binary resources,
 * localized texts, loose files and package reloads, including the answers for missing, closed or
 * unsuitable handles. Work that takes several frames is awaited with RunUntil or RunFrames before
 * its result is checked.
 */
#include "API/APICity.h"
#include "API/APIDebug.h"
#include "API/APIEngine.h"
#include "API/APIResource.h"
#include "API/APIString.h"
#include "API/APIUtil.h"
#include "API/APIWII.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWStringTable.h"
#include "Engine/GameLogic/GLBaseAPI.h"
#include "Support/APIEntryNames.h"
#include "Support/LogicRig.h"

#include <dlfcn.h>

using ServiceTables = LogicRig;

// Callers reach an entry by its position in the table, so swapping or inserting names would send
// code built against the old layout to the wrong function.
TEST(ServiceTableOrder, NeverChanges)
{
    EXPECT_STREQ(API_ENTRY_NAMES(APILogic),
                 "GetStatePointers NotifyObjStateChange ForceModuleTransition SendMessage "
                 "PostMessage PostDelayedMessage SetUpdateFrequency GetUpdateFrequency");
    EXPECT_STREQ(API_ENTRY_NAMES(APIUtil), "MemSet Rand");
    EXPECT_STREQ(API_ENTRY_NAMES(APIEngine),
                 "Quit SetTimeScale GetTimeScale GetFrameCount SetActiveLanguage GetActiveLanguage "
                 "SetFileIOErrorHandler GetFileIOErrorHandler GetSysClock GetUnixUTCTime "
                 "SetGameName QuitAndLaunch DemoGetLaunchData DemoGetTimeOutValue");
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIDebug),
        "GetCmdLineBoolOption GetCmdLineStrOption GetCmdLineIntOption GetCmdLineFloatOption "
        "GetCmdLineArgumentCount GetCmdLineArgument SetAssertFilterPrefix Print Log GetFPS "
        "GetHeapSize GetHeapUsedSize GetHeapUsedSizePeak ResetHeapUsedSizePeak OpenBinaryFile "
        "GetBinaryFileSize ReadBinaryFile CloseBinaryFile MovieExists");
    EXPECT_STREQ(API_ENTRY_NAMES(APIWII),
                 "AllowPowerAndReset SetBinaryDataLocation QuitAndLaunchEx QuitAndShowDataManager "
                 "InitHomeMenu AllowHomeMenu");
    EXPECT_STREQ(API_ENTRY_NAMES(APICity), "SetCityPropEmissiveFactor GetCityPropEmissiveFactor");
    EXPECT_STREQ(API_ENTRY_NAMES(APIPackage),
                 "Load Reload Unload Activate Cache SetLoadFlags SetCachePriority GlobalPause "
                 "Pause SetRenderCamMask IsLoaded IsLoading HasLoadFailed IsActivated IsUnloading "
                 "EnableHiResTextureLoading SetTimeScale GetTimeScale");
    EXPECT_STREQ(
        API_ENTRY_NAMES(APIResource),
        "GetResourceHandleByCRC LoadDiscardableData UnloadDiscardableData IsLoaded "
        "SetLoadErrorHandler GetBinaryData SequenceGetData SequenceGetTrackName GetParamTree "
        "ParamTreeFindNodeIndexFromCRC ParamGraphFindNodeIndexFromCRC ParamGraphGetNode "
        "ParamGraphGetNodes ParamGraphGetNodeCount ParamGraphGetLinks ParamGraphGetLinkCount");
    EXPECT_STREQ(API_ENTRY_NAMES(APIString),
                 "FindString GetLocalizedString GetSubStringCount GetSubStringTimes");
}

TEST_F(ServiceTables, EveryTableIsExportedAndFilled)
{
    Start();
    u32 uiCount = 0;
    for (const GLBaseAPI* pAPI = GLBaseAPI::GetFirstAPI(); pAPI; pAPI = pAPI->GetNextAPI()) {
        // Looks the table's pointer up by name among the symbols the process exports, as "gp" plus
        // the API's name, and counts those found.
        uiCount += dlsym(RTLD_DEFAULT, (std::string("gp") + pAPI->GetAPIName()).c_str()) != nullptr;
        // GetAPISize() counts entries, not bytes. The table is read as a plain array of pointers,
        // so one null among them shows up whatever the functions' signatures are.
        const std::span entries(static_cast<void* const*>(pAPI->GetAPIStruct()),
                                pAPI->GetAPISize());
        EXPECT_EQ(std::ranges::count(entries, nullptr), 0) << pAPI->GetAPIName();
    }
    // The HUD's and the sound's tables go by names of their own.
    EXPECT_EQ(uiCount, 46u);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "gpAPIHUD"), nullptr);
    // The pointer exists, as tests that link against it show, but it must not be visible by name
    // from outside.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "gpLogicMgrPtr"), nullptr);

    using Table = u64 (**)();
    // dlsym gives the address of the variable that points to the table, hence the dereference
    // before indexing. Entry 17 is the eighteenth and must be callable and answer 0.
    EXPECT_EQ((*static_cast<Table*>(dlsym(RTLD_DEFAULT, "gpAPIPS3")))[17](), 0u);
    EXPECT_EQ(gpAPIResource->SequenceGetTrackName(1, 0), nullptr);
}

TEST_F(ServiceTables, BinaryDataIsThereWhileItIsAcquired)
{
    // The value is stored with its high byte first, so the four bytes read as "ABC" with its
    // terminating zero.
    disc.Main().Add(DWBinaryData("Blob", DWBytes().U32(0x41424300)));
    Start();

    const ResourceHandle hBlob =
        gpAPIResource->GetResourceHandleByCRC(kCMResourceType_BinaryData, "Blob"_crc);
    // Starts at 1 so that the 0 checked below proves that the size is written even when no data is
    // returned.
    u32 uiSize = 1;
    EXPECT_EQ(gpAPIResource->GetBinaryData(hBlob, &uiSize), nullptr);
    EXPECT_EQ(uiSize, 0u);

    gpAPIWII->SetBinaryDataLocation(hBlob, true);
    gpAPIResource->LoadDiscardableData(hBlob, kResDiscardablePriority_Medium);
    // Loading spreads over frames, so the test polls, and stops here if the data never comes.
    ASSERT_TRUE(engine->RunUntil([=] { return gpAPIResource->IsLoaded(hBlob, true); }));
    EXPECT_STREQ(static_cast<const char*>(gpAPIResource->GetBinaryData(hBlob, &uiSize)), "ABC");
    EXPECT_EQ(uiSize, 4u);

    // It is none of these.
    EXPECT_EQ(gpAPIResource->SequenceGetData(hBlob), nullptr);
    // Each getter reports a resource of another type with its own kind of "none": a null pointer
    // here, an invalid index below.
    EXPECT_EQ(gpAPIResource->ParamGraphGetNode(hBlob, 0), nullptr);
    EXPECT_EQ(gpAPIResource->ParamTreeFindNodeIndexFromCRC(hBlob, 0), kParamNodeIndexInvalid);

    gpAPIResource->UnloadDiscardableData(hBlob);
    // The data may outlast the unload request by some frames. The null second argument shows that
    // the size is optional.
    EXPECT_TRUE(engine->RunUntil([=] { return !gpAPIResource->GetBinaryData(hBlob, nullptr); }));
}

TEST_F(ServiceTables, TextsFollowTheLanguageThatTheLogicSets)
{
    // Both tables share one name and one key. Their last arguments, 1 and 2, assign them to the
    // first and second language listed here.
    disc.Main().Languages({kLanguage_EnglishUS, kLanguage_German});
    disc.Main().Add(DWStringTable("Texts", {{"Yes", {{u"yes"}}}}, 1));
    disc.Main().Add(DWStringTable("Texts", {{"Yes", {{u"ja"}}}}, 2));
    Start();

    const StringHandle hYes = gpAPIString->FindString(kPackageID_Main, "Yes"_crc);
    EXPECT_EQ(std::u16string(gpAPIString->GetLocalizedString(hYes, 0)), u"yes");
    // Run through the logic because the call names the current object as the one to be told when
    // the switch is done. Message 88 in Tester's trace is that notice.
    logic.Run(
        [] { gpAPIEngine->SetActiveLanguage(kLanguage_German, kGameObjHandleCurrent, nullptr); });
    engine->RunFrames(30);
    EXPECT_EQ(logic.TakeTrace("Tester"), "88");
    // The handle found under English stays valid and now yields the German text, so logic may keep
    // it across a language change.
    EXPECT_EQ(std::u16string(gpAPIString->GetLocalizedString(hYes, 0)), u"ja");
    // An invalid handle gives an empty text, not null, from which no string could be built.
    EXPECT_EQ(std::u16string(gpAPIString->GetLocalizedString(kStringHandleInvalid, 0)), u"");
}

TEST_F(ServiceTables, LooseFilesCanBeRead)
{
    disc.AddFile("Notes.bin", DWBytes().U32(0x41424300));
    Start();

    EXPECT_EQ(gpAPIDebug->OpenBinaryFile("L:/Missing.bin"), kDebugFileHandleNone);
    const DebugFileHandle hFile = gpAPIDebug->OpenBinaryFile("L:/Notes.bin");
    char szText[16] = {};
    EXPECT_EQ(gpAPIDebug->GetBinaryFileSize(hFile), 4u);
    // Asks for 16 bytes from a file of 4: the answer is the number actually read, not the number
    // requested.
    EXPECT_EQ(gpAPIDebug->ReadBinaryFile(hFile, szText, sizeof(szText)), 4u);
    EXPECT_STREQ(szText, "ABC");
    gpAPIDebug->CloseBinaryFile(hFile);
    // A closed handle reports size 0 instead of failing.
    EXPECT_EQ(gpAPIDebug->GetBinaryFileSize(hFile), 0u);
}

TEST_F(ServiceTables, AReloadBuildsTheLogicAnewAndTheEmbeddedPackageIsGone)
{
    logic.AddObject(level, "a");
    Start();
    // Already gone once Start() returns, before the level is loaded.
    EXPECT_FALSE(gpAPIPackage->IsLoaded(kPackageID_Embedded));
    LoadLevel();

    (void)logic.TakeTrace("a");
    gpAPIPackage->Reload(kLevel, kPKLoadFlag_None, kLoadingPriority_High);
    // The reload takes effect on the package's status at once, with no frame run in between: it
    // counts as unloading and no longer as loaded.
    EXPECT_TRUE(gpAPIPackage->IsUnloading(kLevel));
    EXPECT_FALSE(gpAPIPackage->IsLoaded(kLevel));
    ASSERT_TRUE(engine->RunUntil([] { return gpAPIPackage->IsLoaded(kLevel); }));
    // The old instance is taken down completely before the new one is constructed. No Activate has
    // followed by the time the package counts as loaded.
    EXPECT_EQ(logic.TakeTrace("a"), "Exit Deactivate Destroy Construct Init PostInit");
}
