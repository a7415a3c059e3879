#pragma once

#include "Engine/Graphics/GRVertexFormat.h"
#include "Platform/GX/GXEnums.h"

/// The attribute formats that the render-state cache sets up. Screen vertices have x and y only.
inline constexpr GXVtxFmt kGRVtxFmt_Screen = GX_VTXFMT1;
inline constexpr GXVtxFmt kGRVtxFmt_World = GX_VTXFMT2;
inline constexpr GXVtxFmt kGRVtxFmt_WorldShortUV = GX_VTXFMT3;

/// Says where the GPU finds the attributes of indexed vertices.
struct GRVtxBufSetup {
    s32 iVertexFormat = 0;
    const u8* pBuffer = nullptr;
    u32 uiStride = kVtxStrideFromFormat;

    // Arrays that take the place of an attribute. The buffer still has room for its own positions
    // and normals, but none for a replaced set of texture coordinates.
    const u8* pPositions = nullptr;
    u32 uiPosStride = 0;
    const u8* pNormals = nullptr;
    u32 uiNormStride = 0;
    const u8* pCustomUV = nullptr;
    u32 uiCustomUVStride = 0;
    u8 uiCustomUVIdx = 0;
};

/// Declares the attributes and points the GPU at their arrays. Main thread only.
void SetupVertexBuffer(const GRVtxBufSetup& setup);
