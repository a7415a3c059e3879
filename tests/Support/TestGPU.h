#pragma once

#include "Platform/GX/GX.h"
#include "Platform/GX/GXInspect.h"
#include "Platform/Host/HostOptions.h"

#include <span>

/// The console with its graphics and no engine. It starts by drawing the vertices' colours in
/// pixels from the top left, into a frame buffer of 640 by 480; z runs from 0 (near) to -1 (far).
///
/// GX_VTXFMT2 is float positions and coordinates, s8 normals and RGBA8 colours.
class TestGPU {
public:
    struct Rect {
        float fLeft = 0, fTop = 0, fWidth = 640, fHeight = 480, fZ = 0;
    };

    explicit TestGPU(const HostOptions& options = {});

    /// A flushed copy in the console's memory, aligned for the GPU.
    u8* Place(std::span<const u8> bytes);
    u8* Reserve(size_t uiSize);

    /// Loads a map with clamped texels that are not filtered.
    static void LoadTexture(GXTexMapID map, const void* pTexels, u16 uiWidth, u16 uiHeight,
                            GXTexFmt format);

    static void SetStage(u32 uiStage, const GXColorCombiner& color, const GXAlphaCombiner& alpha);
    /// One stage that shows map 0 at coordinate 0.
    static void ShowTexture();
    static void ShowVertexColor();
    static void Describe(std::initializer_list<GXAttr> attributes, GXAttrType type = GX_DIRECT);

    /// A front face with the normal +z, and coordinate 0 running from 0 to 1.
    static void DrawQuad(const Rect& rect, GXColor color = {255, 255, 255, 255});

    /// Ends a frame: the display copy, which clears to transparent black.
    void CopyToDisplay();
    [[nodiscard]] void* GetDisplayBuffer() const { return mpDisplayBuffer; }

private:
    u8* mpFree;
    void* mpDisplayBuffer;
};
