/*
 * Checks that the code which measures and reads vertices agrees with the GPU about their layout,
 * and that the render state cache agrees with it about its registers. One mesh is written by hand,
 * read back by the vertex and display list readers, and then drawn through the cache to compare
 * the picture.
 */
#include "DiscWriter/DWDisplayList.h"
#include "Engine/Graphics/GRDynMesh.h"
#include "Engine/Graphics/GRGraphicsMgr.h"
#include "Engine/Graphics/GRVertexReader.h"
#include "Engine/Graphics/wii/GRRenderStateMgr.h"
#include "Platform/GX/GXState.h"
#include "Support/TestPicture.h"

namespace {

constexpr s32 kRich = kVtxFormat_Position | kVtxFormat_Normal | kVtxFormat_Color |
                      kVtxFormat_ShortUV | GRVtxFormatTexSets(2);

TEST(VertexFormat, GivesTheSizesOfVerticesAndOfTheirIndices)
{
    // 12 bytes of position, 3 of normal, 4 of colour and two UV sets of 4 make 27.
    EXPECT_EQ(CalculateStride(kRich), 27u);
    EXPECT_EQ(CalculateStride(kRich | kVtxFormat_MatrixIndex), 28u);
    EXPECT_EQ(CalculateStride(kRich | kVtxFormat_MatrixIndex | kVtxFormat_Index8 | 0x200), 36u);
    // Five attributes of two bytes; below, six of one byte and the matrix index.
    EXPECT_EQ(CalculateIdxStride(kRich | kVtxFormat_Index16), 10u);
    EXPECT_EQ(CalculateIdxStride(kRich | kVtxFormat_Color1 | kVtxFormat_MatrixIndex), 7u);

    // 30 vertices of 12 bytes take 360, padded by 24 to the next multiple of 32.
    const GRDynMeshImp mesh(kVtxFormat_Position, 30, 3);
    EXPECT_EQ(std::tuple(mesh.muiDataStride, mesh.muiVertexDataSize, mesh.muiPadSize),
              std::tuple(12u, 384u, 24u));
}

TEST(VertexReader, AndTheGPUReadTheSameMesh)
{
    constexpr s32 kFormat = kRich | kVtxFormat_Color1 | kVtxFormat_Index16;
    DWBytes bytes;
    for (const auto& [x, y] : {std::pair(0, 0), {100, 0}, {0, 50}, {100, 50}}) {
        // Normals count in 64ths and short UVs in 1024ths, both signed: 192 is -64, so -1, and
        // 0xFC00 is -1024, also -1. The fourth normal byte is padding.
        bytes.F32(float(x)).F32(float(y)).F32(0.5f).U8(0).U8(32).U8(192).U8(0);
        bytes.U32(0xFF0000FF).U32(0x0080FFFF).U16(0).U16(0).U16(512).U16(0xFC00);
    }
    const u16 strip[] = {0, 1, 2, 3, 3};
    const DWBytes list = DWDisplayList({.format = kGRVtxFmt_WorldShortUV, .uiAttributeCount = 6})
                             .Nop()
                             .Draw(GX_TRIANGLESTRIP, strip)
                             .Finish();

    const GRVertexReader reader(bytes, kFormat);
    ASSERT_EQ(reader.GetCount(), 4u);
    EXPECT_EQ(reader.Position(3), BUVector3(100, 50, 0.5f));
    EXPECT_EQ(reader.Normal(3), BUVector3(0, 0.5f, -1));
    EXPECT_EQ(reader.Color(3, 1), 0x0080FFFFu);
    EXPECT_EQ(reader.TexCoord(3, 1), BUVector2(0.5f, -1));

    std::vector<u32> corners;
    GRDisplayListReader(list, kFormat).ForEachTriangle([&](u32 uiA, u32 uiB, u32 uiC) {
        corners.insert(corners.end(), {uiA, uiB, uiC});
        return true;
    });
    // The second triangle has two corners swapped to keep the strip's winding. The third, 2 3 3,
    // has no area and is skipped.
    EXPECT_THAT(corners, testing::ElementsAre(0, 1, 2, 2, 1, 3));
    EXPECT_TRUE(GRDisplayListReader(list, kFormat).Validate(4));
    // The strip uses index 3, which 3 vertices don't reach; the first 40 bytes end in the middle
    // of the indices.
    EXPECT_FALSE(GRDisplayListReader(list, kFormat).Validate(3));
    EXPECT_FALSE(GRDisplayListReader(std::span<const u8>(list).first(40), kFormat).Validate(4));

    TestEngine engine;
    BUHeapArray<u8> gpuVertices, gpuList;
    gpuVertices.Assign(bytes, kMemoryHeap_Custom, 32);
    gpuList.Assign(list, kMemoryHeap_Custom, 32);
    gpGraphicsMgrPtr->Clear(kGRClear_All, {});
    gpRSMgrPtr->SetNumChans(2);
    gpRSMgrPtr->SetChanCtrl(GX_COLOR1A1, false, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    gpRSMgrPtr->SetTevOrder(0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR1A1);
    gpRSMgrPtr->SetTevColorCalc(0, {.d = GX_CC_RASC});
    SetupVertexBuffer({.iVertexFormat = kFormat, .pBuffer = gpuVertices.data()});

    // Whatever foreign code has done to the GPU, the cache can put right.
    GXClearVtxDesc();
    GXSetCullMode(GX_CULL_FRONT);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ONE);
    // The three calls above bypass the cache, so its copies no longer match the GPU; the flush has
    // to write even what it believes unchanged.
    gpRSMgrPtr->FlushEntireCache();

    gpRSMgrPtr->CallDisplayList(gpuList.data(), gpuList.GetCount());
    const GXImage image = GXReadFrameBuffer();
    EXPECT_THAT(image.At(5, 5), IsRGB(0, 128, 255));
    EXPECT_THAT(image.At(95, 45), IsRGB(0, 128, 255));
    EXPECT_EQ(image.At(105, 45), kBlack);
}

TEST(RenderState, AListLeavesBothHalvesOfTheAmbientColourAsTheCacheHasThem)
{
    TestEngine engine;
    BUHeapArray<u8> gpuList;
    gpuList.Assign(DWDisplayList({.format = kGRVtxFmt_WorldShortUV}).Nop().Finish(),
                   kMemoryHeap_Custom, 32);

    // A cel-shaded draw sets both halves; a plain lit one then sets the colour half alone.
    gpRSMgrPtr->SetChanAmbColor(GX_COLOR0A0, 0x33221140);
    gpRSMgrPtr->SetChanAmbColor(GX_COLOR0, 0x665544FF);
    // By now the colour half is 0x665544 and the alpha half still 0x40. If the cache took the pair
    // for 0x33221140 still, it would skip the next call and red would stay 0x66.
    gpRSMgrPtr->CallDisplayList(gpuList.data(), gpuList.GetCount());
    gpRSMgrPtr->SetChanAmbColor(GX_COLOR0A0, 0x33221140);

    const GXRow& ambient = GXChangeState().rows[kRow_Ambient];
    EXPECT_FLOAT_EQ(ambient[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(ambient[3], 0x40 / 255.0f);
}

} // namespace
