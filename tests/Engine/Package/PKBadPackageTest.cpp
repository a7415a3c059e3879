/*
 * Feeds the package loader damaged files and checks that a load which fails says why, and that
 * nothing stays behind whether it fails or not. Put writes a file of package A onto the rig's
 * disc, Cycle loads, activates and unloads the package while checking the log, and CycleCleanly
 * adds a heap comparison and a look at the warnings. The tests differ in the damage: missing, cut
 * or altered files, failing reads, and contents that are well formed but impossible.
 */
#include "PackageRig.h"

#include "API/APIPackage.h"
#include "DiscWriter/DWCompress.h"
#include "DiscWriter/DWEnvironment.h"
#include "DiscWriter/DWGameObj.h"
#include "DiscWriter/DWStringTable.h"
#include "DiscWriter/DWTexture.h"
#include "Platform/Disc/DVDControl.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::vector<u8> GoodFile(size_t uiDataSize)
{
    DWPackage package;
    FillPackage(package, "A", uiDataSize);
    const DWBytes bytes = package.Bytes();
    return {bytes.Span().begin(), bytes.Span().end()};
}

/// Loads whatever package A's file is at the time, and unloads it again.
class BadPackage : public testing::Test {
protected:
    struct Outcome {
        bool bFailed;
        std::string warnings;
    };

    static DWDisc Disc()
    {
        DWDisc disc;
        // Compressed, so the package starts out as A.pkz. Put writes A.pak beside it by default,
        // and the loader then takes that one, as the file name expected in the warnings shows. A
        // test that wants to damage the compressed file has to name A.pkz.
        FillPackage(disc.AddPackage({.uiID = kA, .name = "A", .bCompress = true}), "A", 200'000);
        return disc;
    }

    /// What the first load sets up for good must not count as a leak.
    void SetUp() override { ASSERT_FALSE(Cycle().bFailed); }

    void Put(std::span<const u8> file, const char* pszName = "A.pak")
    {
        DWWriteFile(mRig.DiscPath() / DWDisc::kDataDirectory / pszName, file);
    }

    Outcome Cycle()
    {
        testing::internal::CaptureStderr();
        const bool bFailed = mRig.Load(kA).HasFlag(kPKFlag_LoadFailed);
        EXPECT_EQ(gpPackageMgrPtr->ActivatePackage(kA), !bFailed);
        mRig.RunFrames();
        // Unload is called after a failed load too; the log then holds the unloading alone.
        mRig.Unload(kA);
        if (bFailed)
            EXPECT_THAT(mRig.log.Take(), ElementsAre(Unloaded(kA)));
        else
            EXPECT_THAT(mRig.log.Take(), ElementsAre(Loaded(kA), Activated(kA), Unloaded(kA)));
        EXPECT_EQ(DVDGetCounters().uiOpenFiles, 0u);
        return {bFailed, testing::internal::GetCapturedStderr()};
    }

    /// Returns whether the load failed. If it did, it must have said why.
    bool CycleCleanly(const char* pszReason = "", const char* pszFile = "L:/A.pak: ")
    {
        const HeapBaseline baseline;
        // The lambda destroys the outcome before the baseline is compared. Its string owns heap
        // memory, and the captured text would otherwise look like a leak.
        const bool bFailed = [&] {
            const Outcome outcome = Cycle();
            if (outcome.bFailed) {
                EXPECT_THAT(outcome.warnings, HasSubstr(pszFile));
                EXPECT_THAT(outcome.warnings, HasSubstr(pszReason));
            }
            return outcome.bFailed;
        }();
        EXPECT_TRUE(baseline.Holds());
        return bFailed;
    }

    PackageRig mRig{Disc()};
};

} // namespace

TEST_F(BadPackage, AMissingOrEmptyFileFails)
{
    std::filesystem::remove(mRig.DiscPath() / DWDisc::kDataDirectory / "A.pkz");
    EXPECT_TRUE(CycleCleanly());
    Put({});
    EXPECT_TRUE(CycleCleanly());
}

TEST_F(BadPackage, ALibraryBeforeTheLanguageMapFails)
{
    // A package whose language map is damaged into an unknown chunk. The top bit of a type is
    // not part of it.
    constexpr u32 kTypeBits = 0x7FFFFFFF;
    const std::pair<const char*, DWResource> libraries[] = {
        {"game objects", DWGameObj{.name = "Stone"}.Resource()},
        {"resources", DWPlainTexture("Moss", {0, 128, 0, 255})},
        {"strings", DWStringTable("Words", {{"hello", {{u"hello"}}}})},
        {"environments", DWEnvironment("Yard", {})}};
    for (const auto& [pszKind, resource] : libraries) {
        DWBytes bytes = DWPackage().Add(resource).Bytes();
        const std::vector<u8> file(bytes.Span().begin(), bytes.Span().end());
        size_t uiPos = DWChunk::kHeaderSize; // Within the root.
        // Steps from chunk to chunk. The type is the first word of a header and the payload's
        // length is the 64-bit number at offset 8, so the next chunk starts at kHeaderSize plus
        // that length.
        while (uiPos + DWChunk::kHeaderSize <= file.size() &&
               (LoadBigEndian<u32>(&file[uiPos]) & kTypeBits) != kCMChunkType_Gen_Languages)
            uiPos += DWChunk::kHeaderSize + LoadBigEndian<u64>(&file[uiPos + 8]);
        ASSERT_LT(uiPos, file.size()) << pszKind;
        std::vector<u8> damaged = file;
        // Keeps the top bit and replaces the other 31, so a type with that bit set becomes
        // 0x8000270F. The length is untouched, and the chunks behind it are still found.
        StoreBigEndian<u32>(&damaged[uiPos],
                            (LoadBigEndian<u32>(&file[uiPos]) & ~kTypeBits) | 9999);
        Put(damaged);
        EXPECT_TRUE(CycleCleanly("before the language map")) << pszKind;
        // The undamaged file must load, which shows that the changed type alone made the load
        // fail.
        Put(file);
        EXPECT_FALSE(CycleCleanly()) << pszKind;
    }
}

TEST_F(BadPackage, APackageTheDiscDoesNotListFailsAsALoadFails)
{
    constexpr u32 kUnlisted = 77;
    testing::internal::CaptureStderr();
    // There is no package object to carry the failure, so it is remembered by ID until Unload is
    // called for that ID.
    EXPECT_EQ(mRig.Request(kUnlisted), nullptr);
    mRig.Settle();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("package 77"));
    EXPECT_TRUE(gpAPIPackage->HasLoadFailed(kUnlisted));
    EXPECT_FALSE(gpAPIPackage->IsLoading(kUnlisted));
    EXPECT_THAT(mRig.log.Take(), testing::IsEmpty());
    gpAPIPackage->Unload(kUnlisted);
    EXPECT_FALSE(gpAPIPackage->HasLoadFailed(kUnlisted));
    EXPECT_FALSE(gpAPIPackage->HasLoadFailed(kUnlisted + 1));
}

TEST_F(BadPackage, AFileCutWithinAnyChunkFails)
{
    const std::vector<u8> file = GoodFile(100);
    size_t uiBoundary = DWChunk::kHeaderSize;
    for (size_t uiSize = 1; uiSize < file.size(); ++uiSize) {
        // A cut exactly between two chunks leaves only whole ones, so that size is skipped and the
        // boundary moves to the end of the next chunk. Since uiSize is below the file's size, a
        // header does start here.
        if (uiSize == uiBoundary) {
            uiBoundary += DWChunk::kHeaderSize + LoadBigEndian<u64>(&file[uiSize + 8]);
            continue;
        }
        Put(std::span(file).first(uiSize));
        ASSERT_TRUE(CycleCleanly()) << uiSize;
    }
}

TEST_F(BadPackage, NoDamagedWordCrashesOrLeaks)
{
    const std::vector<u8> good = GoodFile(100);
    int iFailures = 0;
    // Steps of two bytes make the four-byte words overlap, so 16-bit fields are hit as either half
    // of a word.
    for (size_t uiOffset = 0; uiOffset + 4 <= good.size(); uiOffset += 2) {
        for (const u32 uiValue : {0u, 0x7FFFFFF0u}) {
            SCOPED_TRACE(testing::Message() << "word at " << uiOffset << " is " << uiValue);
            std::vector<u8> file = good;
            StoreBigEndian(&file[uiOffset], uiValue);
            Put(file);
            iFailures += CycleCleanly();
            ASSERT_FALSE(HasFailure());
        }
    }
    // Many altered words do no harm and the package still loads. The lower limit shows that the
    // damage reaches the loader at all.
    EXPECT_GT(iFailures, 50);
}

TEST_F(BadPackage, ABadHeaderOrSectorOfACompressedFileFails)
{
    const DWBytes good = *DWCompress(GoodFile(400'000));
    constexpr size_t kSector = 0x8000;
    // Start of the last sector, which may be a short one: for 100,000 bytes, 99,999 / 32,768 is 3,
    // giving 98,304. The file must be longer than that for the offset 3 * kSector to lie within
    // it.
    const size_t uiLast = (good.Size() - 1) / kSector * kSector;
    for (const size_t uiOffset : {size_t{0}, kSector, 3 * kSector, uiLast}) {
        std::vector<u8> file(good.Span().begin(), good.Span().end());
        std::fill_n(&file[uiOffset], std::min(kSector, file.size() - uiOffset), 0xFF);
        Put(file, "A.pkz");
        EXPECT_TRUE(CycleCleanly("", "L:/A.pkz: ")) << uiOffset;
    }
}

TEST_F(BadPackage, AnyReadOfTheDiscMayFail)
{
    for (const bool bPlain : {false, true}) {
        if (bPlain)
            Put(GoodFile(200'000));
        // Counts the reads of one good cycle, then repeats the cycle once for each of them with
        // that read failing. The first round reads A.pkz, the second the A.pak just put there.
        const u32 uiBefore = DVDGetCounters().uiReads;
        ASSERT_FALSE(Cycle().bFailed);
        const u32 uiReads = DVDGetCounters().uiReads - uiBefore;

        // A read ahead may fail unnoticed, if its bytes are not needed or are read again.
        u32 uiFailures = 0;
        for (u32 uiNth = 1; uiNth <= uiReads; ++uiNth) {
            SCOPED_TRACE(uiNth);
            DVDFailRead(uiNth);
            uiFailures += CycleCleanly("", bPlain ? "L:/A.pak: " : "L:/A.pkz: ");
        }
        // The next round begins with a cycle that must succeed, so no failure may be left pending.
        DVDFailRead(0);
        EXPECT_GT(uiFailures, uiReads / 2);
    }
}

TEST_F(BadPackage, ImpossibleContentsFailWithTheirReason)
{
    const auto infos = [](const std::vector<DWPackageInfo>& list) {
        return DWPackage().Add(DWPackagesInfo(list));
    };
    DWChunk nineDependencies = DWPackagesInfo({{kB, "B"}});
    // Changes the count alone, after the chunk is built, so it claims nine dependencies while the
    // list stays as written. The pentagon below is made the same way from a wall of three points.
    nineDependencies.Payload().Patch<u32>(nineDependencies.Payload().Size() - 32, 9);
    DWChunk pentagon = DWOccluders({{"Wall", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    pentagon.Payload().Patch<u16>(DWChunk::kHeaderSize + 64, 5);

    const std::pair<DWPackage, const char*> cases[] = {
        {infos({{4096, "B"}}), "ID 4096"},
        {infos({{kB, "B", {4096}}}), "needs package 4096"},
        {DWPackage().Add(nineDependencies), "9 dependencies"},
        {infos({{kB, std::string(126, 'x')}}), "too long"},
        {infos({{kB, "Levels/../../B"}}), "outside its directory"},
        {infos({{kB, "B", {kB}}}), "depends on itself"},
        {DWPackage().Languages(std::vector(33, kLanguage_German)), "33 languages"},
        {DWPackage().Add(DWEnvironment("Cave", {pentagon})), "5 vertices"},
        {DWPackage().Add(DWChunk(kCMChunkType_Gen_HUDLibrary).Add(DWChunk::Count(1000))),
         "1000 entries"},
    };
    for (const auto& [package, pszReason] : cases) {
        Put(package.Bytes());
        EXPECT_TRUE(CycleCleanly(pszReason)) << pszReason;
    }

    // The first two descriptions of a longer cycle are sound, and stay.
    Put(infos({{kB, "B", {kC}}, {kC, "C", {kD}}, {kD, "D", {kB}}}).Bytes());
    // Uses Cycle, not CycleCleanly, since the descriptions that stay would upset the heap
    // comparison. B needs C and C needs D, which is still sound; D needing B closes the ring, so D
    // is the one named.
    EXPECT_THAT(Cycle().warnings, HasSubstr("D.pak depends on itself"));
}
