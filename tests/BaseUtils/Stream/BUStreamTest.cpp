/*
 * Exercises the memory and file streams through their shared calls for reading, writing and
 * seeking, and the path handling that file streams rely on. The file tests run on a temporary disc
 * directory that the fixture fills before it switches the host on. Drive paths are set through
 * static calls, so they belong to no single stream, and the fixture sets its own again for each
 * test.
 */
#include "BaseUtils/Compression/BUCompress.h"
#include "BaseUtils/Stream/BUFileStream.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWDisc.h"
#include "Platform/Disc/DVDControl.h"
#include "Platform/Host/HostOptions.h"
#include "Support/TempDir.h"
#include "Support/TestBytes.h"

#include <gtest/gtest.h>

namespace {

TEST(MemStream, ReadsValuesThatStraddleItsNodes)
{
    const u8 bytes[] = {0x81, 0xFF, 0xFE, 0x12, 0x34, 0x56, 0x78, 0x3F, 0xC0, 0x00, 0x00};
    // The 11 bytes hold values of 1, 2, 4 and 4 bytes. With nodes of 3, for example, the 32-bit
    // integer covers bytes 3 to 6 and so crosses from the second node into the third.
    for (const u32 uiNodeSize : {1u, 2u, 3u, 5u, 64u}) {
        SCOPED_TRACE(uiNodeSize);
        BUMemStream stream(uiNodeSize);
        stream.Write8(static_cast<s8>(bytes[0]));
        stream.Write(bytes + 1, sizeof(bytes) - 1);
        EXPECT_EQ(stream.muiSize, sizeof(bytes));

        stream.SetPos(0, BUStream::kFromStart);
        EXPECT_EQ(stream.ReadInt8(), -127);
        EXPECT_EQ(stream.ReadInt16(), -2);
        EXPECT_EQ(stream.ReadInt32(), 0x12345678);
        EXPECT_EQ(stream.ReadFloat(), 1.5f);
        // A stream with its own nodes lets the position pass its end: 11 + 100 = 111, without
        // failing.
        EXPECT_EQ(stream.SetPos(100, BUStream::kFromCurrent), 111u);
        EXPECT_FALSE(stream.Fail());
    }
}

TEST(MemStream, StopsAtTheEndOfACallersBlock)
{
    u8 block[4] = {};
    BUMemStream writer(block, sizeof(block));
    EXPECT_EQ(writer.Write("abcdef", 6), 4u);
    EXPECT_TRUE(writer.Fail());

    BUMemStream reader(block);
    u8 copy[10];
    EXPECT_EQ(reader.Read(copy, 10), 4u);
    // Over a caller's block the position is clamped to the size instead. Neither this nor the
    // short read above counts as a failure, but a typed read with nothing left does, and yields 0.
    EXPECT_EQ(reader.SetPos(99, BUStream::kFromStart), 4u);
    EXPECT_FALSE(reader.Fail());
    EXPECT_EQ(reader.ReadInt32(), 0);
    EXPECT_TRUE(reader.Fail());
}

TEST(MemStream, TranslatesLineEndsInTextMode)
{
    char szStored[16] = {};
    BUMemStream stream(szStored, sizeof(szStored));
    stream.muiText = 1;
    // Only the bare line feed gains a carriage return, so 5 characters become 6 bytes. The pair
    // already there is not doubled.
    EXPECT_EQ(stream.Write("a\nb\r\n", 5), 6u);
    EXPECT_STREQ(szStored, "a\r\nb\r\n");

    char szRead[16] = {};
    stream.SetPos(0, BUStream::kFromStart);
    EXPECT_EQ(stream.Read(szRead, 6), 4u);
    EXPECT_STREQ(szRead, "a\nb\n");
}

class FileStream : public testing::Test {
protected:
    FileStream()
    {
        DWWriteFile(mDir.Path() / "Data/File.bin", mData);
        HostSwitchOn({.discDir = mDir.Path()});
        BUFileStream::SetPath('l', "/Data");
    }

    TempDir mDir;
    // The size is three windows of 0x10000 bytes and 3,393 more, so a full read takes four.
    const std::vector<u8> mData = RandomBytes(200'001, 8);
    BUFileStream mStream;
};

TEST_F(FileStream, ReadsAndSeeksAcrossItsBuffers)
{
    mStream.Open("L:\\Missing.bin", BUStream::kR);
    EXPECT_TRUE(mStream.Fail());
    mStream.Open("L:\\File.bin", BUStream::kR);

    std::vector<u8> read(mData.size() + 10);
    read.resize(mStream.Read(read.data(), static_cast<u32>(read.size())));
    EXPECT_EQ(read, mData);

    // 0xFFFE and 0x1FFFF straddle window borders, 5 goes backwards, 199,997 reads the last four
    // bytes, and 0x20000 starts exactly on a border.
    for (const u32 uiPos : {0xFFFEu, 5u, 199'997u, 0x1FFFFu, 0x20000u}) {
        mStream.SetPos(uiPos, BUStream::kFromStart);
        EXPECT_EQ(mStream.ReadInt32(), LoadBigEndian<s32>(&mData[uiPos])) << uiPos;
    }
    // The position needs more than 32 bits, so cutting it short would give 0 rather than the
    // file's end.
    EXPECT_EQ(mStream.SetPos(u64{1} << 40), mData.size());
    EXPECT_FALSE(mStream.Fail());

    mStream.Close();
    EXPECT_EQ(DVDGetCounters().uiOpenFiles, 0u);
}

TEST_F(FileStream, FailsAtTheWindowThatCouldNotBeRead)
{
    std::vector<u8> read(mData.size());
    for (u32 uiNth = 1; uiNth <= 4; ++uiNth) {
        DVDFailRead(uiNth);
        mStream.Open("L:/File.bin", BUStream::kR);
        // The bytes of the windows before the failed one still count: with the third read failing,
        // 2 * 0x10000 arrive.
        EXPECT_EQ(mStream.Read(read.data(), static_cast<u32>(read.size())), (uiNth - 1) * 0x10000);
        EXPECT_TRUE(mStream.Fail()) << uiNth;
    }
}

TEST_F(FileStream, TranslatesDrivesAndPicksTheCompressedTwinLast)
{
    char szOut[kBUMaxPath];
    const auto translated = [&](const char* pszPath) {
        BUFileStream::TranslatePath(szOut, pszPath);
        return std::string(szOut);
    };
    BUFileStream::SetPath('D', "/Root/");
    EXPECT_EQ(translated("L:\\a\\b"), "/Data/a\\b");
    // A path without a drive goes under D, and the slashes that meet are merged into one.
    EXPECT_EQ(translated("/x"), "/Root/x");
    EXPECT_EQ(translated("Q:/x"), "Q:/x");
    EXPECT_EQ(translated(std::string(300, 'x').c_str()), "");

    const auto chosen = [&](const char* pszPath) {
        BUCompress::GetLastUpdatedFile(pszPath, szOut);
        return std::string(szOut);
    };
    EXPECT_EQ(chosen("L:/A.PAK"), "L:/A.PAK");
    DWWriteFile(mDir.Path() / "Data/A.pkz", {});
    EXPECT_EQ(chosen("L:/A.PAK"), "L:/A.pkz");
    DWWriteFile(mDir.Path() / "Data/A.pak", {});
    // With both files present the plain one wins. It is found despite its small letters, and the
    // name comes back as it was asked for.
    EXPECT_EQ(chosen("L:/A.PAK"), "L:/A.PAK");
    EXPECT_FALSE(BUCompress::GetCompressedFileName(".pak", szOut));
}

} // namespace
