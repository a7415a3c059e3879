/*
 * Builds a small tree of chunks in memory and checks that LDChunk walks it by the sizes in its
 * headers, wherever the reader left the stream. Wrong sizes and missing children must fail the
 * stream, with a reason that BUTakeFailure() returns. A last test covers the lookup of loaders by
 * chunk type.
 */
#include "Engine/Loading/LDChunk.h"
#include "BaseUtils/Stream/BUMemStream.h"
#include "DiscWriter/DWBytes.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Loading/LDLoader.h"

#include <gmock/gmock.h>

namespace {

// Writes the 16 bytes of a header; `uiSize` counts what follows them.
DWBytes& Header(DWBytes& out, u32 uiType, u64 uiSize)
{
    return out.U32(0x80000000 | uiType).U16(3).U16(0).U64(uiSize);
}

/// Chunk 17 holds 100 (8 bytes), 101 (empty) and 102 (1000 bytes); a word follows it.
DWBytes Tree()
{
    // The children's headers lie at 16, 40 and 56. Chunk 17 ends at 16 + 1056 = 1072, and the word
    // after it makes 1076 bytes.
    DWBytes out;
    Header(out, 17, 3 * 16 + 1008);
    Header(out, 100, 8).U32(11).U32(22);
    Header(out, 101, 0);
    Header(out, 102, 1000).Zeros(996).U32(33);
    return out.U32(44);
}

TEST(Chunk, FindsEachChildHoweverMuchWasReadOfTheLast)
{
    const DWBytes bytes = Tree();
    for (const u32 uiConsumed : {0u, 4u, 8u, 20u}) {
        BUMemStream stream(bytes.Span());
        LDChunk chunk;
        ASSERT_TRUE(chunk.Read(stream));
        std::vector<u32> types = {chunk.mChunk.uiType};
        for (LDChunk sub; chunk.ReadSub(sub, stream);) {
            types.push_back(sub.mChunk.uiType);
            // A step of 20 overshoots the 8 bytes of chunk 100 and lands inside the header of 101,
            // so the next child cannot be sought from the stream's position.
            stream.SetPos(uiConsumed, BUStream::kFromCurrent);
        }
        EXPECT_THAT(types, testing::ElementsAre(17, 100, 101, 102));
        EXPECT_EQ(chunk.Close(stream), LDChunk::kResult_AtEnd);
        EXPECT_EQ(stream.ReadInt32(), 44);
        EXPECT_FALSE(stream.Fail());
    }
}

TEST(Chunk, GivesPayloadsThatEndWhereTheChunkDoes)
{
    const DWBytes bytes = Tree();
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    LDChunk sub;
    ASSERT_TRUE(chunk.Read(stream) && chunk.RequireSub(sub, stream));

    EXPECT_EQ(sub.ReadPayload(stream, 4).U32(), 11u);
    LDPayload rest = sub.ReadPayload(stream);
    EXPECT_EQ(rest.Version(), 3);
    EXPECT_EQ(rest.U32(), 22u);
    EXPECT_EQ(rest.Remaining(), 0u);
    EXPECT_TRUE(chunk.ReadSubPayload(stream).Ok());
    EXPECT_EQ(chunk.ReadSubPayload(stream).At(996).U32(), 33u);
    EXPECT_FALSE(stream.Fail());

    // With no child left this fails the stream, whereas ReadSub() merely returns false.
    EXPECT_FALSE(chunk.ReadSubPayload(stream).Ok());
    EXPECT_TRUE(stream.Fail());
    EXPECT_STREQ(BUTakeFailure(), "chunk 17 has too few sub-chunks");
}

TEST(Chunk, FailsTheStreamOnASizeThatCannotBeRight)
{
    constexpr size_t kFirstChildSize = 24;
    // The first child's payload starts at 32, which leaves 1040 bytes up to the end of chunk 17:
    // 1041 is one too many. A file of 45 bytes stops 5 bytes into the header at 40, and one of 500
    // stops inside the payload that starts at 72.
    const struct {
        u64 uiSize;
        size_t uiFileSize;
        const char* pszReason;
    } cases[] = {
        {~u64{0} - 15, 1076, "impossible size"}, // Would lead back to its own header.
        {1041, 1076, "passes the end of chunk 17"},
        {8, 45, "cut short"},
        {8, 500, "needed"},
    };
    for (const auto& [uiSize, uiFileSize, pszReason] : cases) {
        const DWBytes bytes = Tree().Patch(kFirstChildSize, uiSize);
        BUMemStream stream(bytes.Span().first(uiFileSize));
        LDChunk chunk;
        ASSERT_TRUE(chunk.Read(stream));
        for (LDChunk sub; chunk.ReadSub(sub, stream) && sub.ReadPayload(stream).Ok();) {
        }
        EXPECT_TRUE(stream.Fail());
        EXPECT_THAT(BUTakeFailure(), testing::HasSubstr(pszReason));
    }
}

TEST(Chunk, CloseGoesBackButSkipDoesNot)
{
    const DWBytes bytes = Tree();
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    ASSERT_TRUE(chunk.Read(stream));
    LDChunk same = chunk;
    LDChunk tooLate = chunk;
    // Five bytes further on, the end at 1072 becomes 1077, past the 1076 bytes of the stream.
    tooLate.ChangeOffset(100, 105);

    stream.SetPos(1074, BUStream::kFromStart);
    EXPECT_EQ(chunk.Skip(stream), LDChunk::kResult_Skipped);
    EXPECT_EQ(stream.GetPos(), 1074u);
    EXPECT_EQ(same.Close(stream), LDChunk::kResult_Moved);
    EXPECT_EQ(stream.GetPos(), 1072u);
    EXPECT_EQ(tooLate.Close(stream), LDChunk::kResult_Failed);
}

TEST(Loader, IsFoundByTypeUntilItIsDestroyed)
{
    {
        LDLoader loader;
        loader.Register(kCMChunkType_Gen_TextureHiMips);
        EXPECT_EQ(LDLoader::GetLoader(kCMChunkType_Gen_TextureHiMips), &loader);
        EXPECT_EQ(LDLoader::GetLoader(kCMChunkType_Gen_Count), nullptr);
    }
    EXPECT_EQ(LDLoader::GetLoader(kCMChunkType_Gen_TextureHiMips), nullptr);
}

} // namespace
