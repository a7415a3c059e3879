/*
 * Builds small discs with a file of streamed sounds, starts an engine on them and checks which
 * sounds can be looked up for the language in force. ThreeLanguages describes the file,
 * DWStreamsFile turns that into bytes, and DiscWith puts them on a disc under the name
 * Streams2.dat. The lookups go through the engine's global managers, so a TestEngine must be alive
 * and must have run until CatalogueRead holds. The last test skips that disc layout and hands
 * damaged files straight to the parser.
 */
#include "Engine/Audio2/ADAudioBankMgr.h"
#include "BaseUtils/BUFailure.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWChunk.h"
#include "DiscWriter/DWDisc.h"
#include "DiscWriter/DWStreams.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Streaming/STStreamMgr.h"
#include "Support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// Lookup keys for the sounds; all that matters is that they differ.
constexpr u32 kMusic = 0xA0, kFrench = 0xB0, kEnglish = 0xC0, kGerman = 0xD0, kSilent = 0xE0;

DWStreamedSound Sound(u32 uiCRC, size_t uiWaveSize = 100)
{
    return {.uiCRC = uiCRC, .wave = std::vector<u8>(uiWaveSize, 0x55)};
}

/// Music for every language, and one line in each of German, French and English.
DWStreams ThreeLanguages()
{
    // Each catalogue gives a package id, a language mask and its sounds. Bit n of the mask stands
    // for entry n of languages, so 0b010 is French (France) and 0xFFFFFFFF takes in every
    // language.
    return {.languages = {kLanguage_German, kLanguage_FrenchFrance, kLanguage_EnglishUS},
            .catalogues = {{1, 0xFFFFFFFF, {Sound(kMusic)}},
                           {1, 0b001, {Sound(kGerman)}},
                           {1, 0b010, {Sound(kFrench), Sound(kSilent, 0)}},
                           {1, 0b100, {Sound(kEnglish)}}}};
}

// mainLanguages is the main package's own list, separate from the one inside the streams file, so
// a test can make the two disagree.
DWDisc DiscWith(const DWBytes& streams, std::vector<Languages_e> mainLanguages)
{
    DWDisc disc;
    disc.Main().Languages(std::move(mainLanguages));
    disc.AddFile("Streams2.dat", streams);
    return disc;
}

bool CatalogueRead()
{
    // This flag tells that parsing is over, not that it succeeded: the last test waits on it with
    // no Streams2.dat added to its disc.
    return gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_StreamsParsingEnded;
}

bool Lists(u32 uiCRC)
{
    return gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(uiCRC) != nullptr;
}

} // namespace

TEST(AudioBankMgr, TheCatalogueFallsBackToAnAlternateLanguageAndFollowsChanges)
{
    // The console speaks French; the game calls it French (Canada), which the file lacks.
    HostOptions options;
    options.eLanguage = kSCLanguage_French;
    TestEngine engine(DiscWith(DWStreamsFile(ThreeLanguages()), {kLanguage_FrenchCanada}), options);
    ASSERT_TRUE(engine.RunUntil(CatalogueRead));
    // The fallback picks only the catalogue, index 1 for French (France); the game's own language
    // stays French (Canada).
    ASSERT_EQ(gpEngineMgrPtr->muiActiveLanguage, kLanguage_FrenchCanada);
    EXPECT_EQ(gpAudioBankMgrPtr->GetCurrentLanguageIndex(), 1u);
    EXPECT_TRUE(gpStreamMgrPtr->muiStreamMgrLoadedFlags & kStreamMgrFlag_StreamsFileParsed);
    EXPECT_TRUE(Lists(kMusic));
    EXPECT_TRUE(Lists(kFrench));
    EXPECT_FALSE(Lists(kEnglish) || Lists(kGerman));
    EXPECT_FALSE(Lists(kSilent)); // No wave data.
    EXPECT_NE(gpAudioBankMgrPtr->GetIOStream(kFrench), nullptr);

    // The music's wave data follows its file's two chunk headers.
    const ADStreamFileOffset& music = *gpAudioBankMgrPtr->GetStreamingFileOffsetFromID(kMusic);
    EXPECT_EQ(music.uiWaveBinaryAbsOffset, music.uiFileOffset + 2 * DWChunk::kHeaderSize);
    EXPECT_EQ(music.uiWaveBinarySize, 100u);
    EXPECT_EQ(music.uiPakId, 1u);

    // No frame runs between the change and the checks, so the catalogue must be swapped within
    // this call.
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_EnglishUS, false);
    EXPECT_EQ(gpAudioBankMgrPtr->GetCurrentLanguageIndex(), 2u);
    EXPECT_TRUE(Lists(kMusic) && Lists(kEnglish));
    EXPECT_FALSE(Lists(kFrench));
    const ADStreamsPakOffsets* pPak = gpAudioBankMgrPtr->GetPakOffsets(1);
    ASSERT_NE(pPak, nullptr);
    // Music and the English line: the French entry is replaced, not added to.
    EXPECT_EQ(pPak->hashStreamedFiles.GetCount(), 2u);

    // Japanese has no alternate, and falls on English (US).
    gpEngineMgrPtr->SetActiveLanguage(kLanguage_Japanese, false);
    EXPECT_EQ(gpAudioBankMgrPtr->GetCurrentLanguageIndex(), 2u);
}

TEST(AudioBankMgr, WithoutAnyFallbackTheFilesFirstLanguageIsTheGames)
{
    DWStreams streams = ThreeLanguages();
    // The catalogues keep their masks while the list changes, so bit 0 now means Italian and
    // brings in the sound called kGerman.
    streams.languages = {kLanguage_Italian, kLanguage_German, kLanguage_Swedish};
    TestEngine engine(DiscWith(DWStreamsFile(streams), {kLanguage_Dutch}));
    ASSERT_TRUE(engine.RunUntil(CatalogueRead));
    EXPECT_EQ(gpAudioBankMgrPtr->GetCurrentLanguageIndex(), 0u);
    // Unlike the fallback to an alternate, this one changes the game's active language too.
    EXPECT_EQ(gpEngineMgrPtr->muiActiveLanguage, kLanguage_Italian);
    EXPECT_TRUE(Lists(kGerman)); // Mask bit 0.
}

TEST(AudioBankMgr, ADamagedStreamsFileLeavesNoCatalogueAndSaysWhy)
{
    const DWBytes good = DWStreamsFile(ThreeLanguages());
    const std::span<const u8> all = good;
    // The first localized header's first entry: top, map and its 3 languages, header, mask.
    constexpr size_t kHeader = DWChunk::kHeaderSize;
    const size_t uiEntry = 2 * kHeader + 12 + 2 * kHeader + 4;
    const auto patched = [&](size_t uiOffset, u32 uiValue) {
        // Patches a copy, so each case carries just one damaged value.
        DWBytes bytes = good;
        bytes.Patch(uiOffset, uiValue);
        return bytes;
    };
    DWStreams tooMany = ThreeLanguages();
    // A 32-bit mask has no bit for a 33rd language.
    tooMany.languages.resize(33, kLanguage_German);
    DWStreams pastTheEnd = ThreeLanguages();
    const std::vector<std::pair<const char*, DWBytes>> cases = {
        {"cut in the header", DWBytes().Bytes(all.first(60))},
        {"cut in the sounds", DWBytes().Bytes(all.first(all.size() - 400))},
        {"package 4096", patched(uiEntry, 4096)},
        {"catalogue past the end", patched(uiEntry + 4, 0x7FFFFFF0)},
        {"33 languages", DWStreamsFile(tooMany)},
    };

    DWDisc disc;
    for (size_t i = 0; i < cases.size(); ++i)
        disc.AddFile("Bad" + std::to_string(i) + ".dat", cases[i].second);
    TestEngine engine(disc);
    ASSERT_TRUE(engine.RunUntil(CatalogueRead));
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string path = "L:/Bad" + std::to_string(i) + ".dat";
        EXPECT_FALSE(
            gpAudioBankMgrPtr->ParseStreamingSamples(path.c_str(), ADAudioBankMgr::kMainStreams))
            << cases[i].first;
        EXPECT_STRNE(BUTakeFailure(), "") << cases[i].first;
        // A file that fails partway must leave nothing behind, neither a sound nor an entry for
        // package 1.
        EXPECT_FALSE(Lists(kMusic)) << cases[i].first;
        EXPECT_EQ(gpAudioBankMgrPtr->GetPakOffsets(1), nullptr) << cases[i].first;
    }
}
