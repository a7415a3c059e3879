/*
 * Tests how a bank manager files the extra data of a voice, its subtitles and phonemes, and hands
 * it back by handle. Voices are built in memory, turned into bytes by the DiscWriter code and read
 * back through a memory stream, so writer and reader are checked against one another and no disc
 * file is needed. Further tests cover sample memory shared by reference count, the lists of
 * samples by state, and the extra header in versions 2 and 3. Loads that are meant to fail have
 * their failure reason taken before the next step.
 */
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWStreams.h"
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "Engine/Loading/LDChunk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr u32 kNoPackage = 0xFFFF; // As sound banks and streamed files pass it.

/// A bank manager whose streams file has two languages, the second active.
std::unique_ptr<ADAudioBankMgr> TwoLanguages()
{
    auto pBank = std::make_unique<ADAudioBankMgr>();
    pBank->muiStreamsNbLangs = 2;
    pBank->muiCurrentLanguageIndex = 1;
    return pBank;
}

DWVoiceExtras Voice()
{
    // The outer list of subtitles goes by language and the inner one by line. The first language
    // has one line and the second two, so a line count alone tells which language was read.
    return {.uiAnimCRC = 0x1234,
            .subtitles = {{{u"Hello", 0.0f, 1.0f}},
                          {{u"Bonjour", 0.0f, 0.5f}, {u"Salut", 0.5f, 1.25f}}},
            .morphCRCs = {0x11, 0x22, 0x33},
            .morphKeys = {1, 2, 3, 4, 5}};
}

/// Files a voice's extra header as a stream hands it over. False, with the reason taken.
bool Load(ADAudioBankMgr& bank, u32 uiFileCRC, const DWVoiceExtras& voice,
          std::string* pReason = nullptr, size_t uiCut = 0)
{
    // The table is written for as many languages as the bank expects to read; the two counts must
    // agree for the load to pass.
    const DWVoiceExtraData extra = DWVoiceExtraBytes(voice, bank.muiStreamsNbLangs);
    const std::span<const u8> bytes = extra.bytes;
    // A cut shortens the stream alone. The sizes passed below stay those of the whole data, so the
    // bank is promised more bytes than it can read.
    BUMemStream stream(bytes.first(bytes.size() - uiCut));
    const bool bOk =
        bank.LoadExtraHeaderInfos({uiFileCRC, voice.uiAnimCRC, static_cast<u32>(bytes.size()),
                                   extra.uiSubtitleSize, extra.uiPhonemeSize},
                                  stream, kNoPackage);
    const std::string reason = BUTakeFailure();
    if (pReason)
        *pReason = reason;
    return bOk;
}

std::u16string SubString(const ADLocalizedStringEntries& subtitle, u32 uiIndex)
{
    // The offset counts char16_t units from the start of the strings, not bytes, and the copy runs
    // to the terminating zero. The index is not checked here.
    return subtitle.pStrings + subtitle.pEntries[uiIndex].uiOffset;
}

} // namespace

TEST(AudioBankMgrExtras, AVoiceLinesSubtitleAndPhonemesTakeSlotsThatCountFromOne)
{
    const auto pBank = TwoLanguages();
    ASSERT_TRUE(Load(*pBank, 0x100, Voice()));
    const ADExtraHeaderInfos* pInfos = pBank->GetExtraHeaderInfos(0x100);
    ASSERT_NE(pInfos, nullptr);
    EXPECT_EQ(pInfos->headerSpecs.uiAnimCRC, 0x1234u);
    ASSERT_EQ(pInfos->hLocalizedStringHandle, 1u);
    ASSERT_EQ(pInfos->hPhonemeHandle, 1u);

    // The active language is the second.
    EXPECT_EQ(pBank->GetStreamingSubStringCount(1), 2u);
    const ADLocalizedStringEntries& subtitle = *pBank->GetSubtitle(1);
    EXPECT_EQ(SubString(subtitle, 0), u"Bonjour");
    EXPECT_EQ(SubString(subtitle, 1), u"Salut");
    float fStart = -1.0f, fEnd = -1.0f;
    EXPECT_TRUE(pBank->GetStreamingSubStringTimes(1, 1, fStart, fEnd));
    EXPECT_EQ(fStart, 0.5f);
    EXPECT_EQ(fEnd, 1.25f);
    // Lines count from 0, so index 2 is one past the last of two. The failed call also resets the
    // start time, which still held 0.5 from the call before.
    EXPECT_FALSE(pBank->GetStreamingSubStringTimes(1, 2, fStart, fEnd));
    EXPECT_EQ(fStart, 0.0f);
    // Handle 0 is below the first slot, and 2 names a slot that nothing has filled yet.
    for (const StringHandle hBad : {0u, 0xFFFFFFFFu, 2u}) {
        EXPECT_EQ(pBank->GetStreamingSubStringCount(hBad), 0u) << hBad;
        EXPECT_FALSE(pBank->GetStreamingSubStringTimes(hBad, 0, fStart, fEnd)) << hBad;
    }

    const CMPhonemeMorphData& phonemes = *pBank->GetPhonemes(1);
    ASSERT_EQ(phonemes.uiNbMorphsCRC, 3u);
    EXPECT_EQ(phonemes.pListOfMorphsCRC[2], 0x33u);
    ASSERT_EQ(phonemes.uiMorphDataSize, 5u);
    EXPECT_EQ(phonemes.pMorphData[4], 5);

    pBank->UnloadExtraHeaderInfos(0x100);
    EXPECT_EQ(pBank->GetSubtitle(1), nullptr);
    EXPECT_EQ(pBank->GetPhonemes(1), nullptr);
    EXPECT_EQ(pBank->GetExtraHeaderInfos(0x100), nullptr);
}

TEST(AudioBankMgrExtras, ALanguageWithoutLinesUsesTheFirstLanguages)
{
    const auto pBank = TwoLanguages();
    DWVoiceExtras voice = Voice();
    // Drops the second language's lines while the bank still has two languages and the second
    // active, so the lookup has to fall back to "Hello".
    voice.subtitles.resize(1);
    ASSERT_TRUE(Load(*pBank, 0x100, voice));
    EXPECT_EQ(SubString(*pBank->GetSubtitle(1), 0), u"Hello");
}

TEST(AudioBankMgrExtras, FullSlotsGiveNoHandleRatherThanTakeAnothersSlot)
{
    const auto pBank = TwoLanguages();
    for (u32 i = 0; i < ADAudioBankMgr::kNbSubtitleSlots; ++i)
        ASSERT_TRUE(Load(*pBank, 0x100 + i, Voice()));
    // Running out of slots does not fail the load: the file is still recorded, with both handles
    // invalid. Callers must check the handles, not just the result.
    ASSERT_TRUE(Load(*pBank, 0x999, Voice()));
    EXPECT_EQ(pBank->GetExtraHeaderInfos(0x999)->hLocalizedStringHandle, kStringHandleInvalid);
    EXPECT_EQ(pBank->GetExtraHeaderInfos(0x999)->hPhonemeHandle, kPhonemeHandleInvalid);
    EXPECT_EQ(SubString(*pBank->GetSubtitle(1), 0), u"Bonjour"); // The first is untouched.

    // A slot given back is the next one taken.
    pBank->UnloadExtraHeaderInfos(0x100 + 7);
    ASSERT_TRUE(Load(*pBank, 0xAAA, Voice()));
    // File 0x100 + 7 was the eighth loaded, and handles count from 1, so it held slot 8 for both
    // its subtitle and its phonemes.
    EXPECT_EQ(pBank->GetExtraHeaderInfos(0xAAA)->hLocalizedStringHandle, 8u);
    EXPECT_EQ(pBank->GetExtraHeaderInfos(0xAAA)->hPhonemeHandle, 8u);
}

TEST(AudioBankMgrExtras, ExtrasThatDoNotHoldTogetherAreRefused)
{
    const auto pBank = TwoLanguages();
    std::string reason;
    EXPECT_FALSE(Load(*pBank, 0x100, Voice(), &reason, 3)) << "cut short";
    EXPECT_NE(reason, "");

    // Three languages' table over a block written for two.
    const DWVoiceExtraData extra = DWVoiceExtraBytes(Voice(), 2);
    BUMemStream stream(extra.bytes);
    // The block's table was written for 2 languages, so a count of 40 no longer matches it. The
    // count is put back afterwards, as the later cases must fail for their own reasons.
    pBank->muiStreamsNbLangs = 40;
    EXPECT_FALSE(pBank->LoadExtraHeaderInfos(
        {0x200, 0, static_cast<u32>(extra.bytes.Size()), extra.uiSubtitleSize, extra.uiPhonemeSize},
        stream, kNoPackage));
    EXPECT_STRNE(BUTakeFailure(), "");
    pBank->muiStreamsNbLangs = 2;

    // Phonemes whose keys lie past their block, and sizes that overrun the data.
    DWBytes bytes = extra.bytes;
    // The phoneme block follows the subtitles, so this overwrites the word 8 bytes into it. The
    // sizes stay correct, which leaves the bad value as the sole ground for refusal.
    bytes.Patch(extra.uiSubtitleSize + 8, u32{1000});
    BUMemStream badKeys(bytes);
    EXPECT_FALSE(pBank->LoadExtraHeaderInfos(
        {0x300, 0, static_cast<u32>(bytes.Size()), extra.uiSubtitleSize, extra.uiPhonemeSize},
        badKeys, kNoPackage));
    EXPECT_STRNE(BUTakeFailure(), "");
    BUMemStream overrun(extra.bytes);
    // Subtitles and phonemes of 8 bytes each need 16, but the data is declared as 10.
    EXPECT_FALSE(pBank->LoadExtraHeaderInfos({0x400, 0, 10, 8, 8}, overrun, kNoPackage));
    EXPECT_STRNE(BUTakeFailure(), "");
    for (const u32 uiCRC : {0x100u, 0x200u, 0x300u, 0x400u})
        EXPECT_EQ(pBank->GetExtraHeaderInfos(uiCRC), nullptr) << uiCRC;
    EXPECT_EQ(pBank->GetSubtitle(1), nullptr); // No slot was kept.
}

TEST(AudioBankMgrExtras, SharedSampleMemoryAndStateLists)
{
    const auto pBank = TwoLanguages();
    u8 first = 0, second = 0;
    EXPECT_EQ(pBank->GetAudioSampleMemoryRef(7, &first), &first);
    // The second caller gets the first pointer back and its own is ignored. Two references are now
    // held, so the first release returns false and the second, which drops the last one, true.
    EXPECT_EQ(pBank->GetAudioSampleMemoryRef(7, &second), &first);
    EXPECT_FALSE(pBank->ReleaseAudioSampleMemoryRef(7));
    EXPECT_TRUE(pBank->ReleaseAudioSampleMemoryRef(7));
    EXPECT_TRUE(pBank->ReleaseAudioSampleMemoryRef(8)); // Never known.

    const auto load = [&](const DWBytes& payload) {
        const DWBytes bytes = DWChunk(kCMChunkType_WwiseSoundBankHeader, payload).Bytes();
        BUMemStream stream(bytes);
        LDChunk chunk;
        const bool bOk = chunk.Read(stream) && pBank->LoadStateInfos(chunk, stream);
        BUTakeFailure();
        return bOk;
    };
    // The payload is a state, its sample count, then the samples. This refused list does not count
    // as loaded, or the next load would be skipped.
    EXPECT_FALSE(load(DWBytes().U32(0x51).U32(3).U32(1).U32(2))); // Counts one sample too many.
    ASSERT_TRUE(load(DWBytes().U32(0x51).U32(2).U32(1).U32(2).U32(0x52).U32(0)));
    u32 uiCount = 99;
    const u32* puiSamples = pBank->GetAudioSamplesListFromState(0x51, uiCount);
    ASSERT_EQ(uiCount, 2u);
    EXPECT_EQ(puiSamples[1], 2u);
    // A known state without samples gives a pointer and a count of 0, while an unknown state gives
    // null. The count alone cannot tell them apart.
    EXPECT_NE(pBank->GetAudioSamplesListFromState(0x52, uiCount), nullptr);
    EXPECT_EQ(uiCount, 0u);
    EXPECT_EQ(pBank->GetAudioSamplesListFromState(0x53, uiCount), nullptr);
    // A second list is skipped.
    EXPECT_TRUE(load(DWBytes().U32(0x53).U32(0)));
    EXPECT_EQ(pBank->GetAudioSamplesListFromState(0x53, uiCount), nullptr);
}

TEST(AudioBankMgrExtras, TheExtraHeaderIsReadInBothFormsAndMustFitItsChunk)
{
    // Chunks laid out by hand: the extra header (file, speaker animation, data size, subtitle
    // size, phoneme size), whose older version 2 has no animation, then the 8 bytes of data.
    struct Case {
        u16 uiVersion;
        std::vector<u32> payload;
        bool bOk;
    };
    const std::vector<Case> cases = {
        {3, {0xC0FFEE, 0xA1, 8, 3, 5, 0xDA7A, 0xDA7B}, true},
        {2, {0xC0FFEE, 8, 3, 5, 0xDA7A, 0xDA7B}, true},
        {3, {0xC0FFEE, 0xA1, 9, 3, 5, 0xDA7A, 0xDA7B}, false}, // More data than the chunk has.
        {3, {0xC0FFEE, 0xA1, 8}, false},                       // The header itself is cut short.
    };
    for (const Case& c : cases) {
        DWBytes bytes;
        // The chunk header gives the payload size in bytes: seven words make 28. Version 3 spends
        // 20 of them on the extra header, leaving 8 for data, so a declared size of 9 does not
        // fit.
        bytes.U32(0x80000000 | 0x70).U16(c.uiVersion).U16(0).U64(c.payload.size() * 4);
        for (const u32 uiWord : c.payload)
            bytes.U32(uiWord);
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        ASSERT_TRUE(chunk.Read(stream));
        CMExtraHeader header{};
        EXPECT_EQ(ReadExtraHeader(chunk, stream, header), c.bOk) << c.payload.size();
        BUTakeFailure();
        if (!c.bOk)
            continue;
        EXPECT_EQ(header.uiFileCRC, 0xC0FFEEu);
        // Version 2 carries no animation, so the reader fills in 0xFFFFFFFF.
        EXPECT_EQ(header.uiAnimCRC, c.uiVersion == 2 ? 0xFFFFFFFFu : 0xA1u);
        EXPECT_EQ(header.uiDataExtraHeaderSize, 8u);
        EXPECT_EQ(header.uiSubtitleDataSize, 3u);
        EXPECT_EQ(header.uiPhonemeDataSize, 5u);
        // The stream must be left just past the header, at the first word of data.
        EXPECT_EQ(stream.ReadInt32(), 0xDA7A);
    }
}
