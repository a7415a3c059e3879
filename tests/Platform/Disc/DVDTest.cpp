/*
 * Checks the disc layer's path look-up, read sizes, injected failures, ejection and cancelling
 * against a real directory in a temporary place. The fixture writes one 100-byte file, makes its
 * directory the disc and opens the file, so a test body starts with mFile ready to read. Read
 * blocks and returns the result, while StartRead returns at once and leaves a callback to append
 * the result to mResults.
 */
#include "DiscWriter/DWDisc.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/OS/OSThread.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"

#include <gmock/gmock.h>

namespace {

/// Runs under the virtual clock and under the real one.
class Disc : public testing::TestWithParam<bool> {
protected:
    Disc()
    {
        DWWriteFile(mRoot / "Data/Main.pak", mData);
        HostSwitchOn({.discDir = mRoot, .bVirtualClock = GetParam()});
        EXPECT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("/Data/Main.pak"), &mFile));
    }
    ~Disc() override { DVDClose(&mFile); }

    s32 Read(u32 uiLength, u64 uiOffset)
    {
        return DVDReadPrio(&mFile, mBuffer, uiLength, uiOffset, kDVDPriority_Normal);
    }

    void StartRead()
    {
        mFile.pUserData = &mResults;
        const auto note = [](s32 iResult, DVDFileInfo* pFile) {
            static_cast<std::vector<s32>*>(pFile->pUserData)->push_back(iResult);
        };
        EXPECT_TRUE(DVDReadAsyncPrio(&mFile, mBuffer, 32, 0, note, kDVDPriority_Normal));
    }

    TempDir mDir;
    // Built from mDir, so it has to stay declared after it.
    const std::filesystem::path mRoot = mDir.Path() / "disc";
    const std::vector<u8> mData = RandomBytes(100, 8);
    DVDFileInfo mFile;
    alignas(kDVDAlignment) u8 mBuffer[160] = {};
    std::vector<s32> mResults;
};

INSTANTIATE_TEST_SUITE_P(Clock, Disc, testing::Bool());

TEST_P(Disc, FindsFilesInAnyCaseAndNothingOutsideTheRoot)
{
    // The sibling's name begins with the root's own, so a look-up that compared bare path prefixes
    // would take disc2 for a place inside disc.
    DWWriteFile(mDir.Path() / "disc2/secret", mData);
    std::filesystem::create_symlink("../disc2/secret", mRoot / "FileOut");
    std::filesystem::create_symlink("../disc2", mRoot / "DirOut");
    std::filesystem::create_symlink("Data/Main.pak", mRoot / "Inside");

    const s32 iMain = DVDConvertPathToEntrynum("/Data/Main.pak");
    for (const char* pszPath : {"/DATA/main.PAK", "data//Main.pak", "/inside"})
        EXPECT_EQ(DVDConvertPathToEntrynum(pszPath), iMain) << pszPath;
    for (const char* pszPath : {"", "/Data", "/Data/Main", "/../disc2/secret", "/FileOut",
                                "/DirOut/secret", "/Data/../Data/Main.pak", "/Data/Main.pak/x"})
        EXPECT_EQ(DVDConvertPathToEntrynum(pszPath), kDVDNoEntry) << pszPath;
}

TEST_P(Disc, ReadsWholeUnitsThatMayPassTheEnd)
{
    std::ranges::fill(mBuffer, 0xEE);
    // Lengths go in units of 32, so the 100 bytes can be read as 128: the last 28 arrive as zeros,
    // and the buffer from 128 on keeps its 0xEE.
    ASSERT_EQ(Read(128, 0), 128);
    std::vector<u8> expected = mData;
    expected.resize(128, 0);
    expected.resize(160, 0xEE);
    EXPECT_THAT(mBuffer, testing::ElementsAreArray(expected));

    // Refused in turn: a length that is no multiple of 32, a length past the rounded end at 128,
    // and a start at that end.
    EXPECT_EQ(Read(100, 0), kDVDResult_Failed);
    EXPECT_EQ(Read(160, 0), kDVDResult_Failed);
    EXPECT_EQ(Read(32, 128), kDVDResult_Failed);

    DVDFailRead(2);
    EXPECT_EQ(Read(32, 0), 32);
    EXPECT_EQ(Read(32, 0), kDVDResult_Failed);
    EXPECT_EQ(Read(32, 0), 32);
}

TEST_P(Disc, HoldsAReadBackUntilTheDiscIsInserted)
{
    DVDEjectDisc();
    StartRead();
    OSSleepMilliseconds(20);
    EXPECT_EQ(DVDGetDriveStatus(), kDVDStatus_NoDisc);
    EXPECT_TRUE(mResults.empty());

    // Set before the disc goes in, so that the held read takes 50 ms from the insertion.
    DVDSetLatency(OSMillisecondsToTicks(50));
    const OSTime iInserted = OSGetTime();
    DVDInsertDisc();
    EXPECT_EQ(DVDGetDriveStatus(), kDVDStatus_Busy);
    while (DVDGetDriveStatus() != kDVDStatus_Ready)
        OSSleepMilliseconds(1);
    EXPECT_GE(OSTicksToMilliseconds(OSGetTime() - iInserted), 50);
    EXPECT_THAT(mResults, testing::ElementsAre(32));
}

TEST_P(Disc, CancelsAReadWhereverItHasGot)
{
    const auto startAndCancel = [&] {
        // With interrupts held off, the read cannot complete between its start and the cancel.
        const OSInterruptLock lock;
        StartRead();
        DVDCancel(&mFile);
    };
    startAndCancel(); // Transferring.
    DVDSetLatency(OSSecondsToTicks(1000));
    startAndCancel(); // Seeking.
    DVDEjectDisc();
    startAndCancel(); // Queued.
    EXPECT_EQ(mResults, std::vector<s32>(3, kDVDResult_Cancelled));
    EXPECT_EQ(DVDGetCounters().uiReads, 1u);
}

} // namespace
