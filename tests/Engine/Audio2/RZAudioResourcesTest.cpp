/*
 * Tests how a sound's media header, a sound event and a sound bank turn their bytes into engine
 * state. Ordered and Wave build RIFF images in memory for the header parser, the event test goes
 * through a written disc and a running engine, and the bank test loads one chunk put together by
 * hand. In the event test, resources are looked up by the CRC of their names, and each look-up
 * takes a usage that the test must release.
 */
#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWSoundBank.h"
#include "DiscWriter/DWSoundResources.h"
#include "Engine/Resources/RZAudioBank.h"
#include "Engine/Resources/RZAudioEvent.h"
#include "Engine/Resources/RZAudioSample.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Bytes in one byte order.
struct Ordered {
    bool bBig;
    std::vector<u8> bytes;

    // Copies exactly four bytes, in the same order whatever bBig says, since a chunk's name is
    // text and not a number.
    void Id(const char* pszId) { bytes.insert(bytes.end(), pszId, pszId + 4); }
    void U16(u16 v)
    {
        const u8 hi = static_cast<u8>(v >> 8), lo = static_cast<u8>(v);
        bytes.insert(bytes.end(),
                     bBig ? std::initializer_list<u8>{hi, lo} : std::initializer_list<u8>{lo, hi});
    }
    // Goes out as two 16-bit halves, the high half first only in big-endian order, and U16 settles
    // the order within each half. 0x11223344 becomes 11 22 33 44 or 44 33 22 11.
    void U32(u32 v)
    {
        U16(static_cast<u16>(bBig ? v >> 16 : v));
        U16(static_cast<u16>(bBig ? v : v >> 16));
    }
};

/// A RIFF WAVE image written by hand, in either byte order, its chunks padded to even offsets.
class Wave {
public:
    explicit Wave(bool bBigEndian = true) : mOut{bBigEndian, {}}
    {
        mOut.Id(bBigEndian ? "RIFX" : "RIFF");
        // The size of the whole image stays 0 and is not filled in later, so the accepted cases
        // also show that the parser does not depend on it.
        mOut.U32(0);
        mOut.Id("WAVE");
    }
    // uiSize is what the chunk claims and payload is what is written, so a case can claim 100
    // bytes and supply 4. The padding follows the payload's real length and is not counted in the
    // claimed size.
    Wave& Chunk(const char* pszId, u32 uiSize, const std::vector<u8>& payload)
    {
        mOut.Id(pszId);
        mOut.U32(uiSize);
        mOut.bytes.insert(mOut.bytes.end(), payload.begin(), payload.end());
        if (payload.size() % 2)
            mOut.bytes.push_back(0);
        return *this;
    }
    Wave& Chunk(const char* pszId, const std::vector<u8>& payload)
    {
        return Chunk(pszId, static_cast<u32>(payload.size()), payload);
    }
    /// A format chunk: tag, channels, rate, then zeros up to its size.
    Wave& Format(u16 uiTag, u16 uiChannels, u32 uiRate, u32 uiSize = 20)
    {
        Ordered fields{mOut.bBig, {}};
        fields.U16(uiTag);
        fields.U16(uiChannels);
        fields.U32(uiRate);
        // The fields above take 8 bytes, so the default size of 20 adds 12 zeros. A uiSize below 8
        // would cut the fields off.
        fields.bytes.resize(uiSize, 0);
        return Chunk("fmt ", fields.bytes);
    }
    [[nodiscard]] const std::vector<u8>& Bytes() const { return mOut.bytes; }

private:
    Ordered mOut;
};

} // namespace

// Tags 0x0001 and 0xFFFE both give codec 1. An unrelated chunk ahead of the format is stepped
// over, pad byte included, but a "seek" chunk there, a format chunk of 18 bytes or a chunk that
// claims more than the image holds makes the parser refuse.
TEST(SoundSample, ItsMediaHeaderGivesTheCodecOrRefusesIt)
{
    const std::vector<u8> kFour(4, 0);
    const struct {
        const char* pszWhat;
        std::vector<u8> bytes;
        bool bOk;
        u32 uiCodec, uiChannels, uiRate;
    } cases[] = {
        {"pcm", Wave().Format(0x0001, 2, 48000).Bytes(), true, 1, 2, 48000},
        {"extensible", Wave().Format(0xFFFE, 1, 32000, 40).Bytes(), true, 1, 1, 32000},
        {"tag 2", Wave().Format(0x0002, 6, 48000).Bytes(), true, 5, 6, 48000},
        {"tag FFFF", Wave().Format(0xFFFF, 1, 48000).Bytes(), true, 4, 1, 48000},
        {"tag 166", Wave().Format(0x0166, 2, 48000).Bytes(), true, 3, 2, 48000},
        {"little-endian", Wave(false).Format(0x0001, 2, 44100).Bytes(), true, 1, 2, 44100},
        {"odd chunk first", Wave().Chunk("junk", {1, 2, 3}).Format(1, 1, 8000).Bytes(), true, 1, 1,
         8000},
        {"unknown tag", Wave().Format(0x0055, 2, 48000).Bytes(), false},
        {"short format, then data", Wave().Format(1, 2, 48000, 18).Chunk("data", kFour).Bytes(),
         false},
        {"seek first", Wave().Chunk("seek", kFour).Format(1, 2, 48000).Bytes(), false},
        {"no format", Wave().Chunk("junk", kFour).Bytes(), false},
        {"chunk past the end", Wave().Chunk("junk", 100, kFour).Format(1, 2, 48000).Bytes(), false},
        {"header alone", Wave().Bytes(), false},
        {"not a wave", std::vector<u8>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0},
         false},
    };
    for (const auto& c : cases) {
        // None of these starting values is expected by a row, so an output that a successful parse
        // leaves unwritten shows up.
        u32 uiCodec = 0xFFFFFFFF, uiChannels = 0, uiRate = 0;
        const bool bOk = RZAudioSample::ParseHeader(
            c.bytes.data(), static_cast<u32>(c.bytes.size()), uiCodec, uiChannels, uiRate, 0, "");
        EXPECT_EQ(bOk, c.bOk) << c.pszWhat;
        // Refused rows give no expected values, so the outputs are compared only where success was
        // both expected and reported.
        if (c.bOk && bOk) {
            EXPECT_EQ(uiCodec, c.uiCodec) << c.pszWhat;
            EXPECT_EQ(uiChannels, c.uiChannels) << c.pszWhat;
            EXPECT_EQ(uiRate, c.uiRate) << c.pszWhat;
        }
    }
}

// Sample C is not on the disc, yet Scene counts as loaded, because a cutscene event keeps the
// number of its samples but no array of references. Shot does resolve its samples and keeps a null
// entry for the one that is absent, so the other keeps its index.
TEST(SoundEvent, ACutsceneEventHoldsNoSamplesAndAnotherHoldsThoseThatExist)
{
    DWDisc disc;
    disc.Main()
        .Add(DWSoundBankResource(
            "Scenes",
            {{.name = "Scene", .uiFlags = kRZAudioEvent_Cutscene, .samples = {"A", "B", "C"}},
             {.name = "Shot", .uiFlags = kRZAudioEvent_3D, .samples = {"A", "Nowhere"}}},
            {}))
        .Add(DWSoundMediaResource("A", {}, {.bank = "Scenes"}))
        .Add(DWSoundMediaResource("B", {}, {.bank = "Scenes"}));
    TestEngine engine(disc);
    engine.RunFrames(2);

    RZAudioEvent* pScene = gpResourceMgrPtr->GetResourceByCRC<RZAudioEvent>("Scene"_crc);
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(pScene->muiNbSamples, 3u);
    EXPECT_EQ(pScene->mppSamplesRefArray, nullptr);
    EXPECT_TRUE(pScene->IsSpecificSubResourcesLoaded(true));
    EXPECT_FALSE(pScene->NeedSampleData());
    // Unload empties the event while the test still holds its usage, so the count can be read
    // until Release.
    pScene->Unload();
    EXPECT_EQ(pScene->muiNbSamples, 0u);
    pScene->Release();

    RZAudioEvent* pShot = gpResourceMgrPtr->GetResourceByCRC<RZAudioEvent>("Shot"_crc);
    ASSERT_NE(pShot, nullptr);
    ASSERT_EQ(pShot->GetSamples().size(), 2u);
    EXPECT_EQ(pShot->GetSamples()[0], gpResourceMgrPtr->GetResourceByCRC<RZAudioSample>("A"_crc));
    pShot->GetSamples()[0]->Release(); // The usage that the look-up took.
    EXPECT_EQ(pShot->GetSamples()[1], nullptr);
    EXPECT_TRUE(pShot->Is3D());
    pShot->Release();
}

TEST(SoundBank, ABankCountsOnceAsLoadedHoweverManyImagesItsChunkCarries)
{
    TestEngine engine;
    DWSoundBank kitBank;
    kitBank.uiID = kRZNoCRC;
    const std::vector<u8> image = DWWriteSoundBank(kitBank);
    // A version-7 header by hand: Doppler CRC, reverb, threshold, period, distance factor, data
    // size and no events.
    const DWBytes header = DWBytes()
                               .U32(0xFFFFFFFF)
                               .F32(1.0f)
                               .F32(1.0f)
                               .F32(0.25f)
                               .F32(1.0f)
                               .U32(static_cast<u32>(image.size()))
                               .U32(0);
    // The header's data size counts one image, though two data chunks follow it.
    const DWChunk bank(kCMChunkType_WwiseSoundBank,
                       {DWChunk(kCMChunkType_WwiseSoundBankHeader, header).Version(7),
                        DWChunk(kCMChunkType_WwiseSoundBankData, image),
                        DWChunk(kCMChunkType_WwiseSoundBankData, image)});
    // The count is global and the running engine may hold banks of its own, so the test compares
    // with this reading and not with a fixed number.
    const int iBefore = RZAudioBankBase::GetGlobalLoadedCount();
    {
        // The block ends this object's life, so the last check sees the count after the bank has
        // gone.
        const TestResource<RZAudioBank> loaded(bank);
        ASSERT_TRUE(loaded.Ok());
        EXPECT_EQ(RZAudioBankBase::GetGlobalLoadedCount(), iBefore + 1);
    }
    EXPECT_EQ(RZAudioBankBase::GetGlobalLoadedCount(), iBefore);
}
