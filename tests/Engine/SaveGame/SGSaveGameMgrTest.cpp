/*
 * Drives save games and plain storage files from the request to the bytes on disk, with a
 * temporary directory as the storage. Start fills the disc, makes the engine and registers a
 * logic, whose message handler keeps the last result; Finish runs frames until that result
 * arrives. The tests then compare the files under home with exact contents, or damage them and see
 * what loading reports. Faults are set by the number of the storage call they strike, so those
 * tests depend on how many calls one file takes.
 */
#include "API/APISaveGame.h"
#include "API/APIString.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWStringTable.h"
#include "DiscWriter/DWTexture.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"
#include "Engine/wii/GENANDFileMgr.h"
#include "Platform/OS/OSReset.h"
#include "Platform/Storage/NANDControl.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"
#include "Support/TestLogic.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Saves : public testing::Test {
protected:
    // Has to run before anything else in a test, since the engine is empty until then. Without a
    // banner, a save is written but reported as failed.
    void Start(bool bWithBanner = true)
    {
        DWResource picture = DWPlainTexture("Picture", {1, 2, 3, 4});
        // Preloaded so that the pixels are in memory when the banner is made from them.
        picture.bPreload = true;
        disc.Main().Add(picture).Add(DWStringTable("Texts", {{"Title", {{u"Hi"}}}}));
        engine.emplace(disc, HostOptions{.storageDir = dir.Path()});
        // These five messages carry a result in their data. It is copied here, and Finish waits
        // for that copy to change.
        logic.onMessage = [this](const std::string&, u32 uiMessage, void* pData) {
            if (uiMessage == 9 || uiMessage == 10 || uiMessage == 23 || uiMessage == 26 ||
                uiMessage == 85)
                result = *static_cast<SaveGameResults_e*>(pData);
            return 0u;
        };
        // Must run inside the logic, because the handle given is that of the current one.
        logic.Run([] { gpAPISaveGame->SetLogicSaveGameMgr(kGameObjHandleCurrent, nullptr); });
        if (bWithBanner)
            GiveBanner();
    }

    void GiveBanner()
    {
        RZTexture* pTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(DWNameCRC("Picture"));
        const ResourceHandle hTexture = pTexture->GetHandle();
        RZSafeRelease(pTexture);
        // The invalid handle ends the icons after two, which is why the banner's size is reckoned
        // with two icons.
        const WIISaveBannerInfo info = {
            .hBannerTexId = hTexture,
            .hIconsTexId = {hTexture, hTexture, kResourceHandleInvalid},
            .uiIconsSpeeds = {0, 2},
            .hTitleTextId = gpAPIString->FindString(kPackageID_Main, DWNameCRC("Title")),
            .bAllowCopy = false};
        gpAPISaveGame->SetSaveBannerInfo(&info);
        // Waits until the manager is idle, as a request made earlier would be refused. A failed
        // assertion leaves this function but not the test that called it.
        ASSERT_TRUE(engine->RunUntil([] { return !gpAPISaveGame->GetCurrentState(); }));
    }

    /// The result that the logic is sent.
    SaveGameResults_e Finish(SaveGameResults_e eAnswer)
    {
        EXPECT_EQ(eAnswer, kSaveGameResult_Pending);
        // The request is already under way here, as it was made to compute the argument. Resetting
        // now loses nothing, because the message comes while frames run.
        result = kSaveGameResult_Pending;
        EXPECT_TRUE(engine->RunUntil([&] { return result != kSaveGameResult_Pending; }));
        EXPECT_EQ(NANDGetOpenFileCount(), 0u);
        return result;
    }

    static SaveGameResults_e StartSave(const std::string& data, const char* pszName = "slot",
                                       const char16_t* pwszTitle = u"Café")
    {
        return gpAPISaveGame->SaveGame(pszName, pwszTitle, data.data(), data.size(), {});
    }

    // Gives the data or, on failure, the result's number as text, such as "result 3", so that one
    // comparison covers both outcomes.
    std::string Load()
    {
        const SaveGameResults_e eResult = Finish(gpAPISaveGame->LoadGame("slot"));
        u32 uiSize = 0;
        const auto* pData = static_cast<const char*>(gpAPISaveGame->GetLoadedGameData(&uiSize));
        EXPECT_EQ(eResult == kSaveGameResult_Success, pData != nullptr);
        return pData ? std::string(pData, uiSize) : "result " + std::to_string(eResult);
    }

    // The engine comes last so that it is destroyed first, while the directory, the logic and the
    // result it still uses are alive. It is optional because Start must fill the disc before an
    // engine can be made from it.
    TempDir dir;
    fs::path home = dir.Path() / "home";
    SaveGameResults_e result = kSaveGameResult_Pending;
    DWDisc disc;
    TestLogic logic{disc};
    std::optional<TestEngine> engine;
};

TEST_F(Saves, TheFilesAreByteExact)
{
    Start();
    ASSERT_EQ(Finish(StartSave("0123456789")), kSaveGameResult_Success);

    // The title takes 128 bytes and the three words after it 12, so the data starts at 140. Ten
    // bytes of data end at 150, and ten zeros fill the file up to 160, a multiple of 32. The
    // checksum covers these zeros too.
    const std::string body = "0123456789" + std::string(10, 0);
    const u32 uiCRC = crc32(0, reinterpret_cast<const u8*>(body.data()), body.size());
    // Shifted out by hand, so that the expected bytes are big-endian on a host of either byte
    // order.
    const std::string crc = {char(uiCRC >> 24), char(uiCRC >> 16), char(uiCRC >> 8), char(uiCRC)};
    // "Café" is five bytes in UTF-8, and 123 zeros fill its field of 128. The s suffix is needed
    // because the literal contains zero bytes, at which a plain C string would end.
    EXPECT_EQ(ReadText(home / "slot"),
              "Caf\xC3\xA9" + std::string(123, 0) + "\0\0\0\1\0\0\0\x0A"s + crc + body);

    const std::string banner = ReadText(home / "banner.bin");
    // A header of 160 bytes and a picture of 24576 make 24736; two icons of 4608 bytes follow.
    ASSERT_EQ(banner.size(), 24736u + 2 * 4608);
    // Ten bytes of fields and 22 zeros fill 32 bytes. The title follows in big-endian UTF-16,
    // padded to 128 bytes.
    EXPECT_EQ(banner.substr(0, 160),
              "WIBN\0\0\0\x11\0\x0D"s + std::string(22, 0) + "\0H\0i"s + std::string(124, 0));
    EXPECT_EQ(banner.substr(160, 2), "\4\1"); // Alpha and red.
    // The small picture fills the first 256 bytes of its area, and the remaining 24320 must be
    // zero.
    EXPECT_EQ(banner.substr(160 + 256, 24320), std::string(24320, 0));
    // Both icons use the same picture, so the second one, 4608 bytes further on, starts with the
    // same bytes.
    EXPECT_EQ(banner.substr(24736 + 4608, 256), banner.substr(160, 256));
}

TEST_F(Saves, AFaultAtAnyStepLeavesTheOldSaveOrTheNew)
{
    constexpr u32 kCallsOfOneFile = 5;
    Start();
    for (const bool bPowerLoss : {false, true}) {
        // Calls 1 to 5 write the save and 6 to 10 the banner. Call 11 does not happen, so the last
        // round shows that a save without a fault succeeds.
        for (u32 uiNth = 1; uiNth <= 2 * kCallsOfOneFile + 1; ++uiNth) {
            SCOPED_TRACE(uiNth);
            const std::string old = "old" + std::to_string(uiNth);
            ASSERT_EQ(Finish(StartSave(old)), kSaveGameResult_Success);
            // Leaves a longer file where the save is first written, as if an earlier write had
            // been cut off. None of it may end up in the new save.
            DWWriteFile(dir.Path() / "tmp/slot", RandomBytes(5000));
            // Without this the banner would still be good and the save would make five calls
            // instead of ten.
            fs::remove(home / "banner.bin");
            NANDFailCall(1); // The manager now takes the banner for lost.
            GiveBanner();

            // The last call of each file renames it before the fault strikes: the file is in
            // its place, and is reported so unless the power is gone.
            bPowerLoss ? NANDLosePower(uiNth) : NANDFailCall(uiNth);
            const bool bSaved = Finish(StartSave("new")) == kSaveGameResult_Success;
            const bool bRenamed = uiNth % kCallsOfOneFile == 0;
            // Tells whether the fault has struck, and makes the storage work again, which Load
            // needs.
            EXPECT_EQ(NANDEndFault(), uiNth <= 2 * kCallsOfOneFile);
            // At 5 and 10 the file is already in place, so a mere failed call still counts as
            // saved, but a power loss does not. At 11 nothing fails.
            EXPECT_EQ(bSaved, uiNth > 2 * kCallsOfOneFile || (bRenamed && !bPowerLoss));
            // From call 5 on the new save is in place. At 6 to 9 it is the banner that fails, so
            // the request is reported as failed although "new" loads.
            EXPECT_EQ(Load(), uiNth < kCallsOfOneFile ? old : "new");
            if (!bPowerLoss && !bRenamed) {
                EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp")) << "what a failed write leaves";
            }
        }
    }
}

TEST_F(Saves, ASaveThatIsInPlaceIsReportedSaved)
{
    Start();
    ASSERT_EQ(Finish(StartSave("old")), kSaveGameResult_Success);
    NANDFailCall(5); // The rename is made; flushing the folder then fails.
    // A reported failure would be untrue here, as the load below gets the new data.
    EXPECT_EQ(Finish(StartSave("new")), kSaveGameResult_Success);
    NANDEndFault();
    EXPECT_EQ(Load(), "new");
}

TEST_F(Saves, FailingFlushesHarmOnlyWhatIsWritten)
{
    Start();
    ASSERT_EQ(Finish(StartSave("old")), kSaveGameResult_Success);
    // Lasts until it is switched off, unlike a fault that strikes one numbered call. Listing and
    // loading must get by without a successful flush.
    NANDFailFlushes(true);
    EXPECT_EQ(Finish(gpAPISaveGame->RefreshGameList(false)), kSaveGameResult_Success);
    EXPECT_EQ(Load(), "old");
    EXPECT_NE(Finish(StartSave("new")), kSaveGameResult_Success);
    NANDFailFlushes(false);
    EXPECT_EQ(Load(), "old");
    EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp"));
}

TEST_F(Saves, ABannerThatIsNotSoundIsWrittenAnew)
{
    Start();
    ASSERT_EQ(Finish(StartSave("old")), kSaveGameResult_Success);
    const std::string banner = ReadText(home / "banner.bin");
    // An empty file, one of the right size with wrong contents, and a good one cut short.
    for (const std::string& bad : {""s, std::string(banner.size(), 'x'), banner.substr(0, 1000)}) {
        std::ofstream(home / "banner.bin") << bad;
        // Lets the manager look at the banner again. It is the next save that writes it anew.
        EXPECT_EQ(Finish(gpAPISaveGame->RefreshGameList(false)), kSaveGameResult_Success);
        ASSERT_EQ(Finish(StartSave("new")), kSaveGameResult_Success);
        EXPECT_EQ(ReadText(home / "banner.bin"), banner) << bad.size();
    }
}

TEST_F(Saves, FullStorageKeepsTheOldSave)
{
    Start();
    // The banner's 33952 bytes need three blocks of 16384, which leaves one block and one file for
    // the save.
    NANDSetQuota({.uiBlocks = 4, .uiFiles = 2}); // The banner takes three blocks.
    // With the 140 bytes before the data, 16244 fills one block exactly. One byte more would need
    // a second block, which the quota does not have.
    EXPECT_EQ(gpAPISaveGame->HasEnoughRoomFor(16244), kSaveGameResult_Success);
    EXPECT_EQ(gpAPISaveGame->HasEnoughRoomFor(16245), kSaveGameResult_Failure);
    EXPECT_EQ(gpAPISaveGame->GetNeededUserBlockCount(), 1u);

    ASSERT_EQ(Finish(StartSave("old")), kSaveGameResult_Success);
    // 20140 bytes with the header need two blocks, one more than the banner leaves.
    EXPECT_EQ(Finish(StartSave(std::string(20000, 'x'))), kSaveGameResult_Failure);
    EXPECT_EQ(gpAPISaveGame->GetActiveDeviceState(), kDeviceState_MaxBlocks);
    EXPECT_EQ(Load(), "old");
}

TEST_F(Saves, DamageGivesCorruptedGame)
{
    Start();
    Finish(StartSave("0123456789"));
    const std::string good = ReadText(home / "slot");
    const auto With = [&](u32 uiOffset) { return std::string(good).replace(uiOffset, 1, "!"); };
    // Changes the low byte of the size, which is 10: 0x08 turns it into 2 and 0x02 into 8. Both
    // still give a file of 160 bytes and the same checksum, so just the non-zero padding betrays
    // them.
    const auto FlipSize = [&](char bits) {
        std::string bad = good;
        bad[135] ^= bits;
        return bad;
    };
    // Byte 141 is data, 159 the last of the padding, and 132 and 135 the ends of the size. Then
    // come a file one byte too long, one that stops after the title, and an empty one.
    for (const std::string& bad :
         {With(141), With(159), With(132), With(135), good + "x", good.substr(0, 128), ""s,
          // Sizes that shrink, so that data lies where the padding's zeros should be.
          FlipSize(0x08), FlipSize(0x02)}) {
        std::ofstream(home / "slot") << bad;
        EXPECT_EQ(Load(), "result 3");
        EXPECT_EQ(Finish(gpAPISaveGame->RefreshGameList(false)), kSaveGameResult_CorruptedGame);
    }
}

TEST_F(Saves, BadNamesAndASecondRequestAreRefused)
{
    Start();
    // Refused in the answer itself, so there is no message to wait for. The banner's name is
    // refused because it lies in the same folder as the saves.
    for (const char* pszName : {"", ".", "..", "../x", "a\\b", "banner.bin"}) {
        EXPECT_EQ(StartSave("x", pszName), kSaveGameResult_Failure) << pszName;
        EXPECT_EQ(gpAPISaveGame->LoadGame(pszName), kSaveGameResult_Failure) << pszName;
        EXPECT_EQ(gpAPISaveGame->DeleteGame(pszName), kSaveGameResult_Failure) << pszName;
        EXPECT_FALSE(gpNANDFileMgrPtr->StartSaving(pszName, {})) << pszName;
    }
    // Thirteen characters are one too many for a file name in this storage. Saving refuses at
    // once, while loading starts and reports the failure by message.
    EXPECT_EQ(StartSave("x", "thirteenchars"), kSaveGameResult_Failure);
    EXPECT_EQ(Finish(gpAPISaveGame->LoadGame("thirteenchars")), kSaveGameResult_Failure);
    EXPECT_EQ(StartSave("x"), kSaveGameResult_Pending);
    // The first save is still running, as no frame has passed. It is left for the engine's
    // shutdown to finish.
    EXPECT_EQ(StartSave("y"), kSaveGameResult_Failure);
}

TEST_F(Saves, AFullDirectoryIsListedAndTheBannerFollowsTheSaves)
{
    Start(false);
    const std::u16string title(200, u'é');
    // The banner cannot be written yet, hence the failure, but the save itself is in place and
    // serves as the source of the copies below.
    EXPECT_EQ(Finish(StartSave("x", "10", title.c_str())), kSaveGameResult_Failure);
    GiveBanner();
    EXPECT_TRUE(fs::exists(home / "banner.bin"));

    // 30 copies and the original make 31 saves; the banner is the 32nd file and must not be
    // listed. Names of two digits sort alike as text and as numbers, so "40" comes last.
    for (int i = 11; i <= 40; ++i)
        fs::copy(home / "10", home / std::to_string(i));
    EXPECT_EQ(Finish(gpAPISaveGame->RefreshGameList(false)), kSaveGameResult_Success);
    ASSERT_EQ(gpAPISaveGame->GetGameInfoCount(), 31u);
    EXPECT_STREQ(gpAPISaveGame->GetGameInfo(30)->mszFilename, "40");
    // The title is cut to fit 128 bytes with its terminator. Each é takes two bytes, so 63 of them
    // make 126; filling byte 127 would split a character.
    EXPECT_EQ(std::strlen(gpAPISaveGame->GetGameInfo(30)->mszDisplayName), 126u);

    for (int i = 10; i <= 40; ++i) {
        // Checked before each deletion: the banner has to stay while a save is left and go with
        // the last one.
        EXPECT_TRUE(fs::exists(home / "banner.bin"));
        Finish(gpAPISaveGame->DeleteGame(std::to_string(i).c_str()));
    }
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(Saves, OtherTitlesAreLookedForInTheRoot)
{
    Start();
    fs::create_directory(dir.Path() / "prequel");
    EXPECT_EQ(Finish(gpAPISaveGame->SaveGameExists("prequel")), kSaveGameResult_Success);
    EXPECT_EQ(Finish(gpAPISaveGame->SaveGameExists("sequel")), kSaveGameResult_NotFound);
    // Refused at once, since it would lead out of the storage's root.
    EXPECT_EQ(gpAPISaveGame->SaveGameExists(".."), kSaveGameResult_Failure);
}

TEST_F(Saves, QuittingLetsASaveFinish)
{
    Start();
    StartSave("0123456789");
    // Destroys the engine in the middle of the save. The result must still reach the handler,
    // whose fixture members outlive the engine.
    engine.reset();
    EXPECT_EQ(result, kSaveGameResult_Success);
    EXPECT_EQ(ReadText(home / "slot").size(), 160u);
}

TEST_F(Saves, PowerWaitsForASave)
{
    // Runs in the child process of the death test. Pressing the button should end that process
    // with code 0 once the save is done; code 1 means that 100 frames went by without it. _exit
    // skips destructors, so the directory stays for the parent to read.
    const auto SaveAndPressPower = [&] {
        Start();
        StartSave("0123456789");
        OSPressPowerButton();
        engine->RunFrames(100);
        _exit(1);
    };
    GTEST_FLAG_SET(death_test_style, "fast"); // The child must use this directory.
    EXPECT_EXIT(SaveAndPressPower(), testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadText(home / "slot").size(), 160u);
    EXPECT_TRUE(fs::exists(home / "banner.bin"));
}

TEST_F(Saves, PlainFilesArePaddedAndShareTheStorageLock)
{
    Start();
    GENANDFileMgr& files = *gpNANDFileMgrPtr;
    // The request is made while the argument is computed, so the task is running when the body
    // starts. That a save is refused meanwhile shows that both managers share one lock.
    const auto Wait = [&](bool bStarted) {
        EXPECT_TRUE(bStarted);
        EXPECT_EQ(StartSave("x"), kSaveGameResult_Failure);
        EXPECT_TRUE(engine->RunUntil([&] { return files.miTask == kNANDFileTask_Idle; }));
        EXPECT_EQ(NANDGetOpenFileCount(), 0u);
        return files.miResult;
    };
    // 33 bytes are padded to 64, so the second buffer fits exactly and the first is too small to
    // load the file back.
    std::vector<u8> data = RandomBytes(33), loaded(64);
    DWWriteFile(dir.Path() / "tmp/plain", RandomBytes(5000));
    EXPECT_EQ(Wait(files.StartSaving("plain", data)), kNANDFileResult_Success);
    // The third call is the write. Its error must come through as the matching result, and the
    // first file must survive, as the last load shows.
    NANDFailCall(3, kNANDResult_MaxBlocks);
    EXPECT_EQ(Wait(files.StartSaving("plain", loaded)), kNANDFileResult_MaxBlocks);

    EXPECT_EQ(Wait(files.StartLoading("plain", data)), kNANDFileResult_DataBufferTooSmall);
    EXPECT_EQ(Wait(files.StartLoading("other", data)), kNANDFileResult_FileNotFound);
    EXPECT_EQ(Wait(files.StartLoading("plain", loaded)), kNANDFileResult_Success);
    // Resizing appends zeros, which is what the file's padding must hold.
    data.resize(64);
    EXPECT_EQ(loaded, data);
}

TEST_F(Saves, APlainFileIsSavedWhenItIsInPlaceAndAFailedOneLeavesNothing)
{
    Start();
    GENANDFileMgr& files = *gpNANDFileMgrPtr;
    const auto Save = [&](const std::vector<u8>& data) {
        EXPECT_TRUE(files.StartSaving("plain", data));
        EXPECT_TRUE(engine->RunUntil([&] { return files.miTask == kNANDFileTask_Idle; }));
        return files.miResult;
    };
    // 64 bytes need no padding, so the file can be compared with the data directly.
    const std::vector<u8> old = RandomBytes(64);
    ASSERT_EQ(Save(old), kNANDFileResult_Success);

    // Five calls: create, open, write, close and move, which renames before the fault strikes.
    for (u32 uiNth = 1; uiNth <= 5; ++uiNth) {
        const std::vector<u8> data = RandomBytes(64);
        NANDFailCall(uiNth);
        const NANDFileResults_e eResult = Save(data);
        NANDEndFault();
        EXPECT_EQ(eResult, uiNth == 5 ? kNANDFileResult_Success : kNANDFileResult_Failure) << uiNth;
        EXPECT_EQ(ReadBytes(home / "plain"), uiNth == 5 ? data : old) << uiNth;
        EXPECT_TRUE(fs::is_empty(dir.Path() / "tmp")) << uiNth;
        EXPECT_EQ(NANDGetOpenFileCount(), 0u);
        // Puts the old contents back for the next round, and shows that a failure does not hinder
        // a later save.
        ASSERT_EQ(Save(old), kNANDFileResult_Success);
    }
}

} // namespace
