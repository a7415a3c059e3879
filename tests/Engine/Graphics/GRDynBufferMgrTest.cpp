/*
 * Tests the ring of memory in which the CPU writes display lists and vertices for the GPU to read
 * later. Callers reserve an upper bound, write, and then release the number of bytes they used,
 * which moves the writer on. The tests check through the drawn picture that reuse spoils no list,
 * follow the places of blocks and the waits, and check the reflection vectors that the graphics
 * manager writes into the ring.
 */
#include "Engine/Graphics/wii/GRDynBufferMgr.h"

#include "DiscWriter/DWBytes.h"
#include "Engine/Graphics/Cameras/GRCamera.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Engine/wii/GEWriteGatherPipe.h"
#include "Support/MathMatchers.h"
#include "Support/TestPicture.h"

namespace {

constexpr u32 kBlock = GRDynBufferMgr::kBlockSize;

/// Leaves the screen's projection, and a combiner that shows the vertices' colours.
void BeginColoredScreenDrawing()
{
    gpGraphicsMgrPtr->Clear(kGRClear_All, {});
    gpRSMgrPtr->SetTevColorCalc(0, {.d = GX_CC_RASC});
    gpRSMgrPtr->SetVtxDesc(kVtxFormat_Position | kVtxFormat_Color, GX_DIRECT);
}

TEST(Ring, TenMegabytesOfListsDrawIntact)
{
    constexpr u32 kLists = 300, kBytes = 35001, kSide = 20, kColumns = 30;
    // The three channels together tell the lists apart: 0 and 256 share red 0 and green 0, but
    // have blue 255 and 127.
    const auto colorOf = [](u32 i) { return GXColor{u8(i), u8(i * 7), u8(255 - i / 2), 255}; };
    TestEngine engine;
    BeginColoredScreenDrawing();

    for (u32 i = 0; i < kLists; ++i) {
        u8* pList;
        u32 uiSize;
        u8* pCommands = GRGraphicsMgr::CreateDisplayList(&pList, &uiSize, kBytes);

        // The quad comes last, so that every byte before it has to be sound too.
        constexpr u32 kQuadBytes = 3 + 4 * 12;
        // The quad's 51 bytes are a command byte, a two-byte count, and four vertices of two
        // floats and four colour bytes.
        std::memset(pCommands, GX_NOP, kBytes - kQuadBytes);
        gpGEWGP->Redirect(pCommands + kBytes - kQuadBytes, kQuadBytes);
        GXBegin(GX_QUADS, kGRVtxFmt_Screen, 4);
        const GXColor color = colorOf(i);
        for (const auto& [x, y] : {std::pair(0, 0), {1, 0}, {1, 1}, {0, 1}})
            gpGEWGP->Push(float((i % kColumns + x) * kSide), float((i / kColumns + y) * kSide),
                          color.r, color.g, color.b, color.a);
        gpGEWGP->Restore();

        gpRSMgrPtr->CallDisplayList(pList, uiSize);
        gpDynBufMgr->Release(uiSize);
    }

    const GXImage image = GXReadFrameBuffer();
    for (u32 i = 0; i < kLists; ++i)
        ASSERT_EQ(image.At(i % kColumns * kSide + 9, i / kColumns * kSide + 9), colorOf(i)) << i;
    EXPECT_EQ(GXGetCounters().uiRefusals, 0u);
}

TEST(Ring, WaitsForASilentGPUOnlyWhenItIsFull)
{
    TestEngine engine;
    // Without the callback the manager doesn't hear how far the GPU has read, so the reader stays
    // put until a wait moves it.
    GXSetDrawSyncCallback(nullptr);
    EXPECT_EQ(gpDynBufMgr->Allocate(4095 * kBlock + 1), nullptr);

    // Places count in blocks from the ring's start. Releasing 4000 of 4095 puts the next block at
    // 4000, and 98 blocks from 8095 would end at 8193, past the ring's 8192, so they start at 0.
    const struct {
        u32 uiReserved, uiUsed, uiStart;
        bool bWaits;
    } kSteps[] = {
        {4095, 4000, 0, false}, {4095, 4095, 4000, false},
        {97, 97, 8095, true}, // Would take the writer round to the reader, at 0.
        {4095, 4095, 0, false}, {3999, 3999, 4095, false},
        {1, 1, 8094, true}, // Would catch up with the reader.
        {98, 98, 0, false}, // Does not fit before the end.
    };
    const u8* pBase = nullptr;
    for (const auto& step : kSteps) {
        const BUTimer timer(true);
        const u8* pBlock = gpDynBufMgr->Allocate(step.uiReserved * kBlock);
        pBase = pBase ? pBase : pBlock;
        EXPECT_EQ(pBlock, pBase + step.uiStart * kBlock) << step.uiReserved;
        EXPECT_EQ(timer.GetTime() >= 0.066f, step.bWaits) << step.uiReserved;
        gpDynBufMgr->Release(step.uiUsed * kBlock);
    }
}

TEST(ReflectionVectors, MirrorTheEyesRayInEachVertexThatFacesIt)
{
    TestEngine engine;
    GRMainCamera camera;
    camera.mViewMatrix.Trans() = {0, 10, 0};

    // A floor whose last vertex faces down.
    constexpr u32 kCount = 67;
    DWBytes bytes;
    for (u32 i = 0; i < kCount; ++i)
        bytes.F32(float(i)).F32(0).F32(0).U8(0).U8(i + 1 < kCount ? 64 : 192).U8(0).U8(0).U32(0);
    BUHeapArray<u8> vertices;
    vertices.Assign(bytes);

    const auto reflect = [&](const BUMatrix* pWorld, const BUVector3* pPosInZone) {
        u32 uiSize = 0;
        const u8* pOut = GRGraphicsMgr::CreateReflectionVectors(
            kCount, vertices.data(), 20, &camera, pWorld, pPosInZone, uiSize);
        gpDynBufMgr->Release(uiSize);
        // 67 vectors of 4 bytes make 268, rounded up to a multiple of 32.
        EXPECT_EQ(uiSize, 288u);
        EXPECT_EQ(pOut[3], 64);
        return pOut;
    };
    constexpr float kStep = 1.8f / 64;

    const u8* pStatic = reflect(nullptr, nullptr);
    // The eye is at height 10 over vertex 0, so its ray to vertex i is (i, -10, 0), which the
    // floor turns into (i, 10, 0).
    for (u32 i = 0; i + 1 < kCount; ++i)
        ASSERT_THAT(GRLoadNormal(pStatic + 4 * i), IsNear(Normalized({float(i), 10, 0}), kStep))
            << i;
    // Facing away from the eye, this vertex gets its own normal.
    EXPECT_THAT(GRLoadNormal(pStatic + 4 * (kCount - 1)), IsNear({0, -1, 0}, kStep));

    const BUMatrix moved = BUMatrix::Translation({0, 0, 10});
    EXPECT_THAT(GRLoadNormal(reflect(&moved, nullptr)), IsNear({0, 0.707f, 0.707f}, kStep));
    // This vector is added to the mirrored ray before it is normalised again: z cancels, and (0,
    // 0.707, 0) becomes (0, 1, 0).
    const BUVector3 vInZone(0, 0, -0.707f);
    EXPECT_THAT(GRLoadNormal(reflect(&moved, &vInZone)), IsNear({0, 1, 0}, kStep));
}

} // namespace
