/*
 * Drives the file reader from the sound kit's side, without playing a sound. A read is only queued
 * at first; streamed ones are carried out by RunStreamedTasks or the reader's own thread, bank
 * ones by ProcessPriority, and UpdatePendingFileTasks then hands the results to the callback.
 * TestKit wraps these steps and keeps each completion with the address of its buffer. The expected
 * bytes are made again from the index and size used to write the disc, so any byte from the wrong
 * place or the wrong stream shows.
 */
#include "Engine/Audio2/ADWwiseFileReader.h"
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundResources.h"
#include "DiscWriter/DWStreams.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Package/PKPackage.h"
#include "Engine/Package/PKPackageMgr.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Platform/OS/OSThread.h"
#include "Support/TestBytes.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr u32 kGranularity = ADWwiseFileReader::kGranularity;
constexpr u32 kFirstSound = 0x5000;
constexpr u32 kFrenchLine = 0x6000;

// The same index and size give the same bytes each time, which lets a test rebuild what the disc
// holds. Both must match those in StreamsDisc: sound i has 70000 + i * 12345 bytes, the French
// line has index 9 and 3000 bytes.
std::vector<u8> WaveOf(u32 uiIndex, size_t uiSize)
{
    return RandomBytes(uiSize, 8, uiIndex + 1);
}

/// Six sounds for every language, and a French line with subtitles.
DWDisc StreamsDisc()
{
    DWStreams streams{.languages = {kLanguage_EnglishUS, kLanguage_FrenchFrance}};
    // With every bit of the mask set, these sounds stay available whichever language is active.
    DWStreamsCatalogue music{.uiPakId = 1, .uiLanguageMask = 0xFFFFFFFF};
    for (u32 i = 0; i < 6; ++i)
        music.sounds.push_back({kFirstSound + i, WaveOf(i, 70000 + i * 12345)});
    DWStreamedSound line{kFrenchLine, WaveOf(9, 3000), true};
    // The subtitles follow the order of streams.languages, English first and French second, so a
    // French engine must show "Bonjour".
    line.extras.subtitles = {{{u"Hello", 0, 1}}, {{u"Bonjour", 0, 1}}};
    // The mask 0b10 leaves out the first language, so the line exists in French and is gone once
    // English is active.
    streams.catalogues = {music, {1, 0b10, {line}}};

    DWDisc disc;
    disc.Main().Languages({kLanguage_FrenchFrance, kLanguage_EnglishUS});
    disc.AddFile("Streams2.dat", DWStreamsFile(streams));
    return disc;
}

// TestKit starts in French because the line with subtitles can be opened only in that language.
HostOptions French()
{
    HostOptions options;
    options.eLanguage = kSCLanguage_French;
    return options;
}

/// The sound kit's side of the reader: its open files, its buffers and its completions.
class TestKit {
public:
    // Waits until the catalogues of the streams file are parsed; an Open before that could not
    // find the sounds by their ids.
    explicit TestKit(const DWDisc& disc = StreamsDisc()) : mEngine(disc, French())
    {
        EXPECT_TRUE(mEngine.RunUntil([] {
            return gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_StreamsParsingEnded;
        }));
    }

    // The codec decides where the id is looked up: AKCODECID_BANK among the banks, AKCODECID_WAVE
    // among the streamed sounds. A failed open is reported here, and the caller still gets the
    // descriptor.
    AkFileDesc Open(u32 uiFileID, AkUInt32 uiCodec = AKCODECID_WAVE)
    {
        AkFileSystemFlags flags;
        flags.uCodecID = uiCodec;
        bool bSync = false;
        AkFileDesc desc;
        EXPECT_EQ(mReader.Open(uiFileID, AK_OpenModeRead, &flags, bSync, desc), AK_Success);
        return desc;
    }

    /// Queues a read into a buffer of its own, which the completion names.
    AKRESULT Read(AkFileDesc& desc, u64 uiPosition, u32 uiSize)
    {
        // Each buffer lives as long as the kit, and its bytes stay where they are when the list
        // grows, so the address is valid until the read completes and tells one read from another.
        // The fill of 0xEE makes a read that reports success without writing differ from the
        // expected data.
        auto& buffer = mBuffers.emplace_back(std::make_unique<std::vector<u8>>(uiSize, 0xEE));
        AkAsyncIOTransferInfo transfer;
        transfer.uFilePosition = uiPosition;
        transfer.uBufferSize = uiSize;
        transfer.uRequestedSize = uiSize;
        transfer.pBuffer = buffer->data();
        transfer.pCallback = Completed;
        transfer.pUserData = this;
        return mReader.Read(desc, {}, transfer);
    }

    /// Runs what is queued, and completes a frame's worth.
    void Frame()
    {
        // Running comes before completing, so a read queued before the call is finished within it;
        // the other way round it would wait for the next frame.
        mReader.RunStreamedTasks();
        mReader.UpdatePendingFileTasks();
    }

    // The size is the one the reader reports back, which can be smaller than the one asked for
    // when the stream ends within the block.
    struct Completion {
        u64 uiPosition;
        u32 uiSize;
        AKRESULT eResult;
        const u8* pData;
    };

    // The engine is declared before the reader, so it is built first and destroyed last; the
    // reader works with managers that exist only while the engine does.
    TestEngine mEngine;
    ADWwiseFileReader mReader;
    std::vector<std::unique_ptr<std::vector<u8>>> mBuffers;
    std::vector<Completion> mCompleted;

private:
    // The kit takes a plain function pointer, so the object has to come back through pUserData,
    // where Read put it.
    static void Completed(AkAsyncIOTransferInfo* pTransfer, AKRESULT eResult)
    {
        auto* pKit = static_cast<TestKit*>(pTransfer->pUserData);
        pKit->mCompleted.push_back({pTransfer->uFilePosition, pTransfer->uRequestedSize, eResult,
                                    static_cast<const u8*>(pTransfer->pBuffer)});
    }
};

// The position counts from the start of wave, and position plus size must lie within it. An empty
// successful read counts as a match, so tests that care about the length check uiSize as well.
bool Holds(const TestKit::Completion& done, const std::vector<u8>& wave)
{
    return done.eResult == AK_Success &&
           std::equal(done.pData, done.pData + done.uiSize, wave.begin() + done.uiPosition);
}

/// The subtitle filed for a streamed sound, or nothing when none is filed.
std::u16string SubtitleOf(u32 uiSoundCRC)
{
    const ADExtraHeaderInfos* pInfos = gpAudioBankMgrPtr->GetExtraHeaderInfos(uiSoundCRC);
    // The text is reached in two steps, from the sound's extra header to a string handle and from
    // there to the entries. An empty result therefore means that either step found nothing.
    const ADLocalizedStringEntries* pSubtitle =
        pInfos ? gpAudioBankMgrPtr->GetSubtitle(pInfos->hLocalizedStringHandle) : nullptr;
    return pSubtitle ? pSubtitle->pStrings : u"";
}

} // namespace

TEST(FileReader, SixStreamsTogetherGiveExactlyTheirSamples)
{
    TestKit kit;
    std::vector<AkFileDesc> files;
    std::vector<std::vector<u8>> waves;
    for (u32 i = 0; i < 6; ++i) {
        files.push_back(kit.Open(kFirstSound + i));
        waves.push_back(WaveOf(i, 70000 + i * 12345));
        EXPECT_EQ(files[i].iFileSize, static_cast<AkInt64>(waves[i].size()));
    }
    // Each round reads the next block of every stream; the last one is cut at the stream's end.
    std::map<const u8*, u32> streamOf;
    // Runs to the end of the longest stream, sound 5 with 131725 bytes; shorter ones drop out of
    // the rounds as they end.
    for (u64 uiPos = 0; uiPos < waves[5].size(); uiPos += kGranularity) {
        kit.mCompleted.clear();
        u32 uiQueued = 0;
        for (u32 i = 0; i < 6; ++i) {
            if (uiPos >= waves[i].size())
                continue;
            ASSERT_EQ(kit.Read(files[i], uiPos, kGranularity), AK_Success);
            // Completions need not come in the order of the streams, so the buffer's address is
            // what tells them apart.
            streamOf[kit.mBuffers.back()->data()] = i;
            ++uiQueued;
        }
        kit.Frame();
        ASSERT_EQ(kit.mCompleted.size(), uiQueued) << uiPos;
        for (const TestKit::Completion& done : kit.mCompleted) {
            const std::vector<u8>& wave = waves[streamOf[done.pData]];
            // A full block, or what is left of the stream: the last read of sound 0 gives 70000 -
            // uiPos bytes.
            EXPECT_EQ(done.uiSize, std::min<u64>(kGranularity, wave.size() - uiPos)) << uiPos;
            EXPECT_TRUE(Holds(done, wave)) << uiPos << " of " << streamOf[done.pData];
        }
    }
    for (AkFileDesc& file : files)
        EXPECT_EQ(kit.mReader.Close(file), AK_Success);
}

TEST(FileReader, ReadsOfOneFileRunInTheOrderOfTheirPlaces)
{
    TestKit kit;
    AkFileDesc file = kit.Open(kFirstSound);
    // Queued as 300, 100, 200 before anything runs. They must complete as 100, 200, 300, so the
    // place in the file sets the order and not the time of the request.
    for (const u64 uiPos : {300, 100, 200})
        kit.Read(file, uiPos, 64);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 3u);
    const std::vector<u8> wave = WaveOf(0, 70000);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(kit.mCompleted[i].uiPosition, 100u * (i + 1));
        EXPECT_TRUE(Holds(kit.mCompleted[i], wave));
    }
    kit.mReader.Close(file);
}

TEST(FileReader, BanksAreReadFromTheirPackagesFileInTheOrderOfTheirPlaces)
{
    DWSoundBank bank{.uiID = "Bank"_crc};
    bank.buses.push_back({.uiID = 900});
    const std::vector<u8> image = DWWriteSoundBank(bank);
    DWDisc disc = StreamsDisc();
    disc.Main().Add(DWSoundBankResource("Bank", {}, image));
    TestKit kit(disc);

    AkFileDesc file = kit.Open("Bank"_crc, AKCODECID_BANK);
    ASSERT_EQ(file.iFileSize, static_cast<AkInt64>(image.size()));
    // The bytes at the bank's data offset in its package's file, as the disc holds them.
    const RZAudioBankBase* pBank = gpAudioBankMgrPtr->mHashBanks.Get("Bank"_crc);
    ASSERT_NE(pBank, nullptr);
    const std::string name = gpPackageMgrPtr->GetPackage(1)->GetName();
    // The package's name starts with a drive of three characters, "L:/"; cutting them off gives
    // the path below the disc's data directory.
    ASSERT_TRUE(name.starts_with("L:/")) << name;
    const std::vector<u8> package =
        ReadBytes(kit.mEngine.DiscPath() / DWDisc::kDataDirectory / name.substr(3));
    ASSERT_GE(package.size(), pBank->muiDiscardableRealDataOffset + 64) << name;
    // The copy starts at the bank's first byte, because the reader counts positions from there and
    // Holds uses them as indexes. The last read covers bytes 48 to 63, hence 64 bytes.
    const std::vector<u8> data(package.begin() + pBank->muiDiscardableRealDataOffset,
                               package.begin() + pBank->muiDiscardableRealDataOffset + 64);
    for (const u64 uiPos : {48, 16, 32})
        kit.Read(file, uiPos, 16);
    // Bank reads belong to the resource loading thread, not to the streaming one.
    kit.Frame();
    EXPECT_TRUE(kit.mCompleted.empty());
    // Returns how many reads it carried out. They still reach the callback only through
    // UpdatePendingFileTasks below.
    EXPECT_EQ(kit.mReader.ProcessPriority(kResDiscardablePriority_Medium, false), 3u);
    kit.mReader.UpdatePendingFileTasks();
    ASSERT_EQ(kit.mCompleted.size(), 3u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(kit.mCompleted[i].uiPosition, 16u * (i + 1));
        EXPECT_TRUE(Holds(kit.mCompleted[i], data)) << i;
    }
    EXPECT_EQ(kit.mReader.Close(file), AK_Success);

    AkFileDesc none;
    AkFileSystemFlags flags;
    flags.uCodecID = AKCODECID_BANK;
    bool bSync = false;
    EXPECT_EQ(kit.mReader.Open("NoBank"_crc, AK_OpenModeRead, &flags, bSync, none), AK_Fail);
}

TEST(FileReader, AFrameCompletesAtMostSixteenReads)
{
    TestKit kit;
    AkFileDesc file = kit.Open(kFirstSound);
    for (u32 i = 0; i < 20; ++i)
        kit.Read(file, i * 512, 512);
    // All 20 reads run before the first update, so the limit seen below is on completions handed
    // out and not on reads done: 16 in the first update, the other 4 in the second.
    kit.mReader.RunStreamedTasks();
    kit.mReader.UpdatePendingFileTasks();
    EXPECT_EQ(kit.mCompleted.size(), 16u);
    kit.mReader.UpdatePendingFileTasks();
    EXPECT_EQ(kit.mCompleted.size(), 20u);
    const std::vector<u8> wave = WaveOf(0, 70000);
    for (const TestKit::Completion& done : kit.mCompleted)
        EXPECT_TRUE(Holds(done, wave)) << done.uiPosition;
    kit.mReader.Close(file);
}

TEST(FileReader, TheLanguageChangesUnderAPlayingStream)
{
    TestKit kit;
    AkFileDesc music = kit.Open(kFirstSound + 1);
    AkFileDesc line = kit.Open(kFrenchLine);
    kit.Read(music, 0, kGranularity);
    kit.Read(line, 0, 1024);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 2u);
    // The French line's first read filed its subtitle.
    EXPECT_EQ(SubtitleOf(kFrenchLine), u"Bonjour");

    // In English the music goes on from where it was; the French line is no longer on the disc.
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_EnglishUS, false);
    kit.mCompleted.clear();
    // Both descriptors were opened in French and are used again without a new Open, so the reader
    // has to find the sound's place in the new language by itself.
    kit.Read(music, kGranularity, kGranularity);
    kit.Read(line, 1024, 1024);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 2u);
    for (const TestKit::Completion& done : kit.mCompleted) {
        // The positions tell the two reads apart: the music was asked for at kGranularity, the
        // line at 1024.
        if (done.uiPosition == kGranularity)
            EXPECT_TRUE(Holds(done, WaveOf(1, 70000 + 12345)));
        else
            EXPECT_EQ(done.eResult, AK_Fail);
    }
    kit.mReader.Close(music);
    kit.mReader.Close(line);
    // The extra header filed by the line's first read goes when its only reader closes it, even
    // though the language has changed since.
    EXPECT_EQ(gpAudioBankMgrPtr->GetExtraHeaderInfos(kFrenchLine), nullptr);
}

TEST(FileReader, ClosedFilesCancelTheirReadsAndOddRequestsAreSafe)
{
    TestKit kit;
    AkFileDesc file = kit.Open(kFirstSound);
    const std::vector<u8> wave = WaveOf(0, 70000);

    // A second, longer read where the last one was is read again, not taken from the first.
    kit.Read(file, 512, 64);
    kit.Frame();
    // Same position as before but 1024 bytes instead of 64; reusing the earlier result would leave
    // the last 960 bytes of the buffer at 0xEE.
    kit.Read(file, 512, 1024);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 2u);
    EXPECT_TRUE(Holds(kit.mCompleted[1], wave));

    // Past the end, a read is empty; larger than the staging buffer, it is refused.
    EXPECT_EQ(kit.Read(file, 90000, 512), AK_Success);
    // The refusal is the return value of Read, and nothing is queued: only the empty read adds a
    // completion, which makes three and not four.
    EXPECT_EQ(kit.Read(file, 0, kGranularity + 512), AK_Fail);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 3u);
    EXPECT_EQ(kit.mCompleted[2].uiSize, 0u);

    // Closing with reads queued: they complete as cancelled in the next frame.
    kit.mCompleted.clear();
    kit.Read(file, 0, 512);
    kit.Read(file, 512, 512);
    EXPECT_EQ(kit.mReader.Close(file), AK_Success);
    EXPECT_EQ(kit.Read(file, 0, 512), AK_Fail); // The descriptor no longer names a file.
    kit.Frame();
    // Two completions for the two reads queued before the close; the one refused after it gets
    // none. A cancelled read still has to complete, or the kit would wait for its buffer forever.
    ASSERT_EQ(kit.mCompleted.size(), 2u);
    for (const TestKit::Completion& done : kit.mCompleted)
        EXPECT_EQ(done.eResult, AK_Cancelled);
    // The count is back at zero, so cancelled, empty and refused reads all gave their tasks back.
    EXPECT_EQ(ADWwiseFileReader::siTasksCount, 0);

    AkFileSystemFlags flags;
    bool bSync = false;
    AkFileDesc desc;
    // A streamed sound can be opened only by its id; a file name fails.
    EXPECT_EQ(kit.mReader.Open("music.wem", AK_OpenModeRead, &flags, bSync, desc), AK_Fail);
    flags.uCodecID = AKCODECID_WAVE;
    EXPECT_EQ(kit.mReader.Open(0x999, AK_OpenModeRead, &flags, bSync, desc), AK_Fail);
}

TEST(FileReader, IndirectStreamsWaitForTheirFeeder)
{
    TestKit kit;
    // Stands in for a source that makes its data as it goes; bReady decides whether the reader may
    // ask for bytes yet.
    struct Feeder {
        bool bReady = false;
        std::vector<u8> data = RandomBytes(4096, 8, 5);
    } feeder;
    auto* pStream = new ADIndirectStreamInfos;
    pStream->indStreamInfos = {
        .uiFileNameCRC = 0x77,
        .uiStreamCRC = 0x7000,
        .uiTotalStreamSize = 4096,
        .pUserData = &feeder,
        .getIndirectStreamAudioDataFunc =
            [](void* pUser, void*, u8* pDest, u32, u64 uiPos, u32 uiSize) {
                // The lambdas capture nothing, as they must become plain function pointers; the
                // feeder comes in through pUser. The position counts from the start of the stream.
                std::memcpy(pDest, static_cast<Feeder*>(pUser)->data.data() + uiPos, uiSize);
            },
        .indirectStreamIsDataReadyFunc = [](void* pUser, void*, u32, u64,
                                            u32) { return static_cast<Feeder*>(pUser)->bReady; }};
    gpAudioBankMgrPtr->RegisterIndirectStream(pStream);
    // Opened by its stream CRC, 0x7000, and not by the CRC of its file name; taking it off the
    // register at the end needs both.
    AkFileDesc file = kit.Open(0x7000);
    EXPECT_EQ(file.iFileSize, 4096);
    kit.Read(file, 1024, 1024);
    // While the feeder is not ready the read neither fails nor completes. It stays queued, and the
    // next Frame carries out the same read without a new request.
    kit.Frame();
    EXPECT_TRUE(kit.mCompleted.empty());
    feeder.bReady = true;
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 1u);
    EXPECT_TRUE(Holds(kit.mCompleted[0], feeder.data));

    // Cancelled from the feeder's side, its next reads end as cancelled.
    kit.Read(file, 0, 512);
    kit.mReader.CancelIndirectStreamCRC(0x7000);
    // RunStreamedTasks is not needed here: cancelling finishes the queued read by itself, and only
    // its delivery is left.
    kit.mReader.UpdatePendingFileTasks();
    ASSERT_EQ(kit.mCompleted.size(), 2u);
    EXPECT_EQ(kit.mCompleted[1].eResult, AK_Cancelled);
    // Once the stream is cancelled, Read itself returns AK_Cancelled although the file is still
    // open.
    EXPECT_EQ(kit.Read(file, 0, 512), AK_Cancelled);
    kit.mReader.Close(file);
    gpAudioBankMgrPtr->UnregisterIndirectStream(0x7000, 0x77);
    EXPECT_EQ(gpAudioBankMgrPtr->GetIndirectStream(0x7000), nullptr);
}

TEST(FileReader, ItsOwnThreadRunsStreamedReadsUntilItIsEnded)
{
    TestKit kit;
    AkDeviceSettings settings;
    settings.uSchedulerTypeFlags = AK_SCHEDULER_DEFERRED_LINED_UP;
    settings.uGranularity = kGranularity;
    kit.mReader.Init(settings, false); // Whether the kit takes the device does not matter here.
    AkFileDesc file = kit.Open(kFirstSound + 2);
    // RunStreamedTasks is never called in this test, so only the reader's own thread can carry
    // these out.
    for (u32 i = 0; i < 3; ++i)
        kit.Read(file, i * kGranularity, kGranularity);
    // The callback runs inside UpdatePendingFileTasks, on this thread, so mCompleted needs no
    // lock. With 500 tries of 2 milliseconds the wait gives up after about a second.
    for (u32 uiTry = 0; uiTry < 500 && kit.mCompleted.size() < 3; ++uiTry) {
        OSSleepMilliseconds(2);
        kit.mReader.UpdatePendingFileTasks();
    }
    ASSERT_EQ(kit.mCompleted.size(), 3u);
    for (const TestKit::Completion& done : kit.mCompleted)
        EXPECT_TRUE(Holds(done, WaveOf(2, 70000 + 2 * 12345))) << done.uiPosition;
    kit.mReader.Close(file);
    EXPECT_EQ(kit.mReader.Term(), AK_Success);
}

TEST(FileReader, TwoPlayersOfOneLineEachKeepItsSubtitleUntilItCloses)
{
    TestKit kit;
    AkFileDesc first = kit.Open(kFrenchLine);
    kit.Read(first, 0, 1024);
    // Each player's first read has to run, since that read and not Open files the subtitle; both
    // have filed it before the first one closes.
    kit.Frame();
    AkFileDesc second = kit.Open(kFrenchLine);
    kit.Read(second, 0, 1024);
    kit.Frame();
    ASSERT_EQ(kit.mCompleted.size(), 2u);

    // The first player ends while the second still speaks the line.
    kit.mReader.Close(first);
    EXPECT_EQ(SubtitleOf(kFrenchLine), u"Bonjour");

    // The second close is the last one, so only now does the extra header go. Were it dropped at
    // the first close, the line still playing would lose its subtitle.
    kit.mReader.Close(second);
    EXPECT_EQ(gpAudioBankMgrPtr->GetExtraHeaderInfos(kFrenchLine), nullptr);
}
