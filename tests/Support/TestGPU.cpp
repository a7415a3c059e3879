/*
 * Sets up video and graphics without the engine and offers short ways to place data, choose a
 * colour stage and draw quads. Memory is handed out by moving a pointer up from the low end of the
 * MEM2 arena, and nothing is given back. A textured draw goes from Place through LoadTexture and
 * ShowTexture to DrawQuad, and CopyToDisplay ends the frame.
 */
#include "Support/TestGPU.h"

#include "Platform/OS/OSArena.h"
#include "Platform/OS/OSCache.h"
#include "Platform/OS/OSPoison.h"
#include "Platform/Video/VI.h"

#include <algorithm>

TestGPU::TestGPU(const HostOptions& options)
{
    HostSwitchOn(options);
    // The arena is asked for only once the host is on.
    mpFree = OSGetMEM2ArenaLo();
    // Two bytes for each pixel, 614400 in all.
    mpDisplayBuffer = Reserve(640 * 480 * 2);
    VIInit();
    GXInit(nullptr, 0);

    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);

    float projection[4][4];
    // Top is 0 and bottom 480, so y grows downwards as in the frame buffer.
    C_MTXOrtho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
}

u8* TestGPU::Reserve(size_t uiSize)
{
    u8* const pMemory = mpFree;
    // Rounds up to whole cache lines, so that flushing one block does not touch its neighbour.
    // With lines of 32 bytes, 33 bytes take up 64.
    mpFree += (uiSize + kOSCacheLineSize - 1) / kOSCacheLineSize * kOSCacheLineSize;
    OSUnpoison(pMemory, uiSize);
    return pMemory;
}

u8* TestGPU::Place(std::span<const u8> bytes)
{
    u8* const pMemory = Reserve(bytes.size());
    std::ranges::copy(bytes, pMemory);
    // The GPU reads main memory, not the CPU's cache, so the copy must be written back first.
    DCFlushRange(pMemory, bytes.size());
    return pMemory;
}

void TestGPU::LoadTexture(GXTexMapID map, const void* pTexels, u16 uiWidth, u16 uiHeight,
                          GXTexFmt format)
{
    GXTexObj texture;
    GXInitTexObj(&texture, pTexels, uiWidth, uiHeight, format, GX_CLAMP, GX_CLAMP, false);
    GXInitTexObjLOD(&texture, GX_NEAR, GX_NEAR, 0, 0, 0, false, false, GX_ANISO_1);
    GXLoadTexObj(&texture, map);
}

void TestGPU::SetStage(u32 uiStage, const GXColorCombiner& color, const GXAlphaCombiner& alpha)
{
    GXWrite(GX_LOAD_BP_REG, color.Word(uiStage), GX_LOAD_BP_REG, alpha.Word(uiStage));
}

void TestGPU::ShowTexture()
{
    GXSetNumTevStages(1);
    GXSetNumTexGens(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    SetStage(0, {.d = GX_CC_TEXC}, {.d = GX_CA_TEXA});
}

void TestGPU::ShowVertexColor()
{
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    SetStage(0, {.d = GX_CC_RASC}, {.d = GX_CA_RASA});
}

void TestGPU::Describe(std::initializer_list<GXAttr> attributes, GXAttrType type)
{
    GXClearVtxDesc();
    // GX takes a matrix index only directly, even when the other attributes are indexed.
    for (const GXAttr attribute : attributes)
        GXSetVtxDesc(attribute, attribute == GX_VA_PNMTXIDX ? GX_DIRECT : type);
}

void TestGPU::DrawQuad(const Rect& rect, GXColor color)
{
    Describe({GX_VA_POS, GX_VA_NRM, GX_VA_CLR0, GX_VA_TEX0});
    GXBegin(GX_QUADS, GX_VTXFMT2, 4);
    // Each pair is both the corner and its texture coordinate: with fLeft 10 and fWidth 20, s = 1
    // gives x = 30. The order is clockwise on the screen, which is GX's front face.
    for (const auto& [s, t] : {std::pair{0.0f, 0.0f}, {1, 0}, {1, 1}, {0, 1}}) {
        GXWrite(rect.fLeft + s * rect.fWidth, rect.fTop + t * rect.fHeight, rect.fZ);
        // The format has 6 fraction bits, so 64 stands for 64 / 2^6 = 1.
        GXWrite(s8(0), s8(0), s8(64));
        GXWrite(color.r, color.g, color.b, color.a, s, t);
    }
}

void TestGPU::CopyToDisplay()
{
    GXCopyDisp(mpDisplayBuffer, true);
}
