/*
 * Sends GX commands through the immediate pipe and through display lists, then judges them by the
 * pixels drawn and by the counters. A test usually describes its vertices, places a list built by
 * DWDisplayList or byte by byte, calls it and reads the frame buffer back. Taking a picture also
 * clears the frame, so draws do not add up from one picture to the next. The later tests feed in
 * damaged lists and count the refusals.
 */
#include "DiscWriter/DWDisplayList.h"
#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSCache.h"
#include "Support/PixelMatchers.h"
#include "Support/TestGPU.h"
#include "Support/TestThread.h"

#include <random>

namespace {

constexpr u16 kQuad[] = {0, 1, 2, 3};

class GXCommands : public testing::Test, protected TestGPU {
protected:
    /// The corners of a square of 20 pixels, clockwise, as the position array.
    u8* UseSquare(float fLeft, float fTop)
    {
        DWBytes corners;
        for (const auto& [x, y] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}})
            corners.F32(fLeft + x).F32(fTop + y).F32(0);
        u8* const pCorners = Place(corners);
        Describe({GX_VA_POS}, GX_INDEX16);
        GXSetArray(GX_VA_POS, pCorners, 12, corners.Size());
        return pCorners;
    }

    void Call(const DWBytes& list) { GXFastCallDisplayList(Place(list), list.Size()); }

    GXImage TakePicture()
    {
        // The read has to come first, as the copy clears the frame that the next count starts
        // from.
        GXImage picture = GXReadFrameBuffer();
        CopyToDisplay();
        return picture;
    }

    static size_t CountDrawn(const GXImage& picture)
    {
        return picture.pixels.size() - std::ranges::count(picture.pixels, kBlack);
    }
};

TEST_F(GXCommands, AQuadIsTheSameHoweverItsVerticesAreSent)
{
    const s16 corners[4][2] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    const u32 colors[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    Describe({GX_VA_POS, GX_VA_CLR0});
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    for (int i = 0; i < 4; ++i)
        GXWrite(float(corners[i][0]), float(corners[i][1]), 0.0f, colors[i]);
    const GXImage immediate = TakePicture();
    EXPECT_EQ(CountDrawn(immediate), 100u * 50);
    EXPECT_THAT(immediate.At(10, 20), IsRGB(255, 0, 0, 4));
    EXPECT_THAT(immediate.At(109, 69), IsRGB(0, 0, 255, 4));

    // Fixed-point positions, and colours in the opposite order, so that the indices differ.
    DWBytes positionArray, colorArray;
    for (int i = 0; i < 4; ++i) {
        // Four fraction bits make a pixel 16 units, so 110 is stored as 1760.
        positionArray.S16(corners[i][0] * 16).S16(corners[i][1] * 16);
        colorArray.U32(colors[3 - i]);
    }
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XY, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_POS, Place(positionArray), 4);
    GXSetArray(GX_VA_CLR0, Place(colorArray), 4);

    Describe({GX_VA_POS, GX_VA_CLR0}, GX_INDEX8);
    // 0x00 is a no-op, 0x81 is quads in format 1, and 0, 4 is the count, high byte first. Each
    // vertex then pairs position i with colour 3 - i, which undoes the reversed colour array.
    Call(DWBytes().Array(std::vector<u8>{0x00, 0x81, 0, 4, 0, 3, 1, 2, 2, 1, 3, 0}));
    EXPECT_TRUE(TakePicture() == immediate);

    Describe({GX_VA_POS, GX_VA_CLR0}, GX_INDEX16);
    Call(DWBytes().U8(0x81).Array(std::vector<u16>{4, 0, 3, 1, 2, 2, 1, 3, 0}));
    EXPECT_TRUE(TakePicture() == immediate);
}

TEST_F(GXCommands, ClockwiseFacesAreFrontFacesInEveryPrimitive)
{
    UseSquare(0, 0);
    // Each list covers the same square, clockwise. In the strip 0, 1, 3, 2 the second triangle, 1,
    // 3, 2, is anticlockwise as written, but a strip reverses every second triangle. The third
    // triangle of the last case repeats the second, so the count stays 400.
    const std::pair<GXPrimitive, std::vector<u16>> cases[] = {
        {GX_QUADS, {0, 1, 2, 3}},
        {GX_TRIANGLES, {0, 1, 2, 2, 3, 0}},
        {GX_TRIANGLESTRIP, {0, 1, 3, 2}},
        {GX_TRIANGLESTRIP, DWJoinIntoStrip(std::vector<u16>{0, 1, 3, 1, 2, 3})},
        {GX_TRIANGLESTRIP, DWJoinIntoStrip(std::vector<u16>{0, 1, 2, 2, 3, 0, 3, 0, 2})},
    };
    for (const auto& [primitive, vertices] : cases) {
        for (const GXCullMode mode : {GX_CULL_BACK, GX_CULL_NONE, GX_CULL_FRONT}) {
            GXSetCullMode(mode);
            Call(DWDisplayList().Draw(primitive, vertices).Finish());
            EXPECT_EQ(CountDrawn(TakePicture()), mode == GX_CULL_FRONT ? 0u : 400u)
                << testing::PrintToString(vertices) << mode;
        }
    }
}

TEST_F(GXCommands, LinesAreAsWideAsAskedFor)
{
    UseSquare(100, 100);
    GXSetLineWidth(24, GX_TO_ZERO);
    Call(DWDisplayList().Draw(GX_LINESTRIP, std::span(kQuad).first(3)).Finish());
    const GXImage picture = TakePicture();
    for (u32 i = 0; i < 8; ++i) {
        // The width is in sixths of a pixel, so 24 is 4 pixels, 2 on either side of the edge: rows
        // 98 to 101 for the top edge at 100, columns 118 to 121 for the right edge at 120.
        const GXColor expected = i >= 2 && i < 6 ? kWhite : kBlack;
        EXPECT_EQ(picture.At(110, 96 + i), expected) << i;
        EXPECT_EQ(picture.At(116 + i, 110), expected) << i;
    }
    EXPECT_EQ(picture.At(110, 110), kBlack);
}

TEST_F(GXCommands, EachVertexNamesItsMatrix)
{
    const float moved[3][4] = {{1, 0, 0, 80}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(moved, GX_PNMTX9);
    UseSquare(0, 0);
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    // GX_PNMTX9 is index 27, as each matrix takes three rows. The right corners use it and move
    // from x 20 to 100, while the left ones stay.
    Call(DWDisplayList({.matrices = {0, 27, 27, 0}}).Draw(GX_QUADS, kQuad).Finish());
    EXPECT_EQ(CountDrawn(TakePicture()), 100u * 20);
}

TEST_F(GXCommands, RegisterLoadsTakeEffectBetweenTheDrawsOfAList)
{
    // With lighting on but no light selected, the ambient and material registers alone make the
    // colour, so the list's ambient load shows in the pixels.
    GXSetChanCtrl(GX_COLOR0A0, true, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    Describe({GX_VA_POS});
    DWBytes list;
    const auto addTriangle = [&](float x) {
        list.U8(0x92).U16(3).Array(std::vector<float>{x, 0, 0, x + 10, 0, 0, x, 10, 0});
    };
    list.U8(0x10).U16(0).U16(0x100A).U32(0x204060FF);
    addTriangle(0);
    list.U8(0x61).U32(0xC018FFFA); // The channel's colour, doubled.
    addTriangle(10);
    Call(list);
    EXPECT_THAT(PixelAt(1, 1), IsRGB(0x20, 0x40, 0x60, 0));
    EXPECT_THAT(PixelAt(11, 1), IsRGB(0x40, 0x80, 0xC0, 0));
}

TEST_F(GXCommands, AListIsDecodedAgainOnlyWhenItsMemoryChanges)
{
    u8* const pCorners = UseSquare(0, 0);
    const DWBytes list = DWDisplayList().Draw(GX_QUADS, kQuad).Finish();
    u8* const pList = Place(list);
    u8* const pNeighbour = Reserve(32);
    const auto draw = [&] {
        // Reports a change to memory outside the list, which must not cause another decode.
        DCFlushRange(pNeighbour, 32);
        GXCallDisplayList(pList, list.Size());
        return CountDrawn(TakePicture());
    };

    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(draw(), 400u);
    EXPECT_EQ(GXGetCounters().uiListVerticesDecoded, 4u);

    for (const int iCorner : {1, 2})
        StoreBigEndian(pCorners + 12 * iCorner, 30.0f);
    // The 16 bytes run from corner 1's x, at 12, to the end of corner 2's x, at 28. The square is
    // now 30 by 20.
    DCFlushRange(pCorners + 12, 16);
    EXPECT_EQ(draw(), 600u);
    // Half of this square is off the left edge, leaving 10 by 20. The array is new but the list's
    // bytes are not, so it is still parsed just once.
    UseSquare(-10, 0);
    EXPECT_EQ(draw(), 200u);
    EXPECT_EQ(GXGetCounters().uiListsParsed, 1u);

    // Replaces the command and its 16-bit count, and the old indices now draw three lines. The
    // test does not flush the list, so the change must be noticed through the redirected pipe.
    GXRedirectWriteGatherPipe(pList, 3);
    GXBegin(GX_LINESTRIP, GX_VTXFMT2, 4);
    GXRestoreWriteGatherPipe();
    EXPECT_LT(draw(), 100u);
}

TEST_F(GXCommands, MemoryMayBeReusedOnceItsTokenHasComeBack)
{
    static u16 suiLastToken = 0;
    GXSetDrawSyncCallback([](u16 uiToken) { suiLastToken = uiToken; });
    Describe({GX_VA_POS, GX_VA_CLR0});
    constexpr u32 kListSize = 3 + 3 * 16;
    u8* const pList = Reserve(kListSize);

    for (u16 i = 1; i <= 60; ++i) {
        GXRedirectWriteGatherPipe(pList, kListSize);
        GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
        for (const auto& [x, y] : {std::pair{0, 0.0f}, {10, 0}, {0, 10}})
            GXWrite(float(10 * i + x), y, 0.0f, u32(i) << 24);
        GXRestoreWriteGatherPipe();
        GXFastCallDisplayList(pList, kListSize);
        GXSetDrawSync(i);
        // The token must be back once GXSetDrawSync returns, because the next pass overwrites the
        // same list. A triangle drawn from later bytes would have the wrong red.
        ASSERT_EQ(suiLastToken, i);
        ASSERT_EQ(GXReadDrawSync(), i);
    }
    const GXImage picture = TakePicture();
    for (u32 i = 1; i <= 60; ++i)
        EXPECT_EQ(picture.At(10 * i + 1, 1).r, i);
}

TEST_F(GXCommands, AnotherThreadsWaitLeavesThePipeToTheDrawingThread)
{
    DrawQuad({.fWidth = 10, .fHeight = 10});
    TestThread(kOSPriority_Main, [] {
        GXFlush();
        GXDrawDone();
    }).JoinThread();
    EXPECT_EQ(CountDrawn(TakePicture()), 10u * 10);
}

TEST_F(GXCommands, ThePipeGrowsButStaysInsideMemoryThatItIsRedirectedTo)
{
    std::vector<u8> memory(6);
    GXRedirectWriteGatherPipe(memory.data(), memory.size());
    // The float needs four bytes where two are left. The last byte would fit by itself, yet it is
    // not stored either.
    GXWrite(u32(0x01020304), 1.0f, u8(5));
    GXRestoreWriteGatherPipe();
    EXPECT_THAT(memory, testing::ElementsAre(1, 2, 3, 4, 0, 0));

    Describe({GX_VA_POS});
    for (u32 i = 0; i < 10000; ++i) {
        // The integer division steps y by 2 after each 100 quads, so the one-pixel quads never
        // overlap and can be counted.
        const float x = i % 100 * 2, y = i / 100 * 2;
        GXBegin(GX_QUADS, GX_VTXFMT2, 4);
        GXWrite(x, y, 0.0f, x + 1, y, 0.0f, x + 1, y + 1, 0.0f, x, y + 1, 0.0f);
    }
    EXPECT_EQ(CountDrawn(TakePicture()), 10000u);
}

TEST_F(GXCommands, AMalformedListDrawsNothing)
{
    UseSquare(0, 0);
    const std::vector<u8> faults[] = {
        {0x48},                                     // No such command.
        {0x82, 0},                                  // Half a count.
        {0x92, 0, 3, 0, 0, 0, 1, 0},                // Half a vertex.
        {0x92, 0, 3, 0, 0, 0, 1, 0, 4},             // Past the array.
        {0x95, 0, 3, 0, 0, 0, 1, 0, 2},             // A format that was never set.
        {0x61, 0x41, 0, 0, 0},                      // Not the combiner's register.
        {0x10, 0, 2, 0x10, 0x0A, 0, 0, 0, 0, 0, 0}, // Past the ambient colours.
        {0x40, 0, 0, 0, 0, 0, 0, 0, 32},            // A call from a list.
    };
    for (const std::vector<u8>& fault : faults) {
        const u64 uiRefusals = GXGetCounters().uiRefusals;
        // A sound quad precedes the fault, so the final count of 0 shows that the list is refused
        // before any of it draws.
        Call(DWBytes().U8(0x82).U16(4).Array(kQuad).Array(fault));
        EXPECT_EQ(GXGetCounters().uiRefusals, uiRefusals + 1) << testing::PrintToString(fault);
    }

    // Four more refusals follow: a list running 32 bytes past the arena's top, a call to
    // 0xF0000000 written straight to the pipe, an array whose third corner would end at byte 36 of
    // the last 32, and matrix index 200.
    const u8* const pLastLine = OSGetMEM2ArenaHi() - 32;
    GXFastCallDisplayList(pLastLine, 64);
    GXWrite(GX_CALL_DL, u32(0xF0000000), u32(32));
    GXSetArray(GX_VA_POS, pLastLine, 12);
    Call(DWDisplayList().Draw(GX_QUADS, kQuad).Finish());
    UseSquare(0, 0);
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    Call(DWDisplayList({.matrices = {0, 0, 200, 0}}).Draw(GX_QUADS, kQuad).Finish());

    EXPECT_EQ(GXGetCounters().uiRefusals, std::size(faults) + 4);
    EXPECT_EQ(CountDrawn(TakePicture()), 0u);
}

TEST_F(GXCommands, SurvivesListsWithRandomDamage)
{
    UseSquare(0, 0);
    const DWBytes sound =
        DWDisplayList().Draw(GX_QUADS, kQuad).Nop().Draw(GX_TRIANGLESTRIP, kQuad).Finish();
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        // Exactly as large as the list, so that the sanitizer sees a read past its end.
        std::vector<u8> list(sound.Span().begin(), sound.Span().end() - random() % sound.Size());
        list[random() % list.size()] = random();
        // A new vector may get the address of the last one, so the flush has to announce that the
        // bytes there differ.
        DCFlushRange(list.data(), list.size());
        GXCallDisplayList(list.data(), list.size());
    }
    EXPECT_GT(GXGetCounters().uiRefusals, 1000u);
    EXPECT_LE(CountDrawn(TakePicture()), 400u + 80);
}

} // namespace
