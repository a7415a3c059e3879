#pragma once

#include "BaseUtils/Containers/BUPool.h"
#include "Engine/Graphics/CMTextureHeaderWii.h"
#include "Engine/Graphics/GRRenderTypes.h"
#include "Platform/GX/GXTypes.h"

class BUStream;
class LDChunk;

/// The bits of GRTextureImp::muiFlags.
enum GRTextureFlags_e : u32 {
    kGRTextureFlag_Ready = 0x1,
    kGRTextureFlag_Changed = 0x2, ///< Since it was last bound.
};

class GRTextureBase {
public:
    bool mbIsResolvable = false; ///< The frame buffer can be copied into it.
    float mfBumpScaleFactor = 1.0f;
};

/// Texels, and the objects that describe them to the GPU. Owned by a texture resource, a dynamic
/// texture or a movie. Loaded on a loading thread and bound on the main one.
class GRTextureImp : public GRTextureBase {
public:
    static constexpr u32 kImageCount = 2;
    static constexpr u32 kMaxSize = 1024; ///< Texels along a side.
    static constexpr u32 kTexelAlignment = 32;

    GRTextureImp() = default;
    GRTextureImp(const GRTextureImp&) = delete;
    GRTextureImp& operator=(const GRTextureImp&) = delete;
    ~GRTextureImp() { Unload(); }

    /// Reads the header from the chunk's first child. All loads return false with a reason.
    [[nodiscard]] bool PreLoad(LDChunk& chunk, BUStream& stream);

    /// Reads the texels, which are the chunk's payload, and notes their place relative to `uiBase`.
    [[nodiscard]] bool Load(const LDChunk& chunk, BUStream& stream, u64 uiBase, bool& bLowRes);

    /// Reads them again. The old ones stay if that fails.
    [[nodiscard]] bool LoadTexture(BUStream& stream, u64 uiBase, bool& bLowRes);

    /// Frees the texels and keeps the header. It must not be bound afterwards.
    void Unload();

    // This console has one quality only.
    void LoadHighQualityTexture(BUStream&, u64, u32) {}
    [[nodiscard]] bool IsDownresable() const { return false; }

    /// Takes over a block from BUAlloc, with the repeating and the clamping object of one image.
    void SetNativeTexture(void* pvTextureData, u32 uiSrcDataSize, u32 uiWidth, u32 uiHeight,
                          u32 uiFlags, u32 uiImage, const GXTexObj* pTexObjs);

    /// Describes the main image as a single level of this size, for copies of the frame buffer.
    void SetRenderTargetSize(u32 uiWidth, u32 uiHeight);

    [[nodiscard]] GXTexFmt GetGXTextureFormat() const { return mTexHeader.GetGXFormat(); }

    /// A texture that cannot repeat gives its clamping object.
    [[nodiscard]] const GXTexObj& GetTexObj(u32 uiImage, TextureAdressings_e eAddressing) const
    {
        return mppTexObjs[uiImage][mTexHeader.CanRepeat() ? eAddressing : kTextureAdressing_Clamp];
    }

    void* mpvTextureData = nullptr; ///< Owned. A movie that keeps its block clears this.
    u32 muiSrcDataSize = 0;
    u32 muiFlags = 0xFFFFFFFF;
    u64 muiStreamOffset = 0;
    CMTextureHeaderWii mTexHeader;
    GXTexObj mppTexObjs[kImageCount][kTextureAdressing_Count] = {};

private:
    /// How one image lies in the data, and how it may be sampled.
    struct Image {
        u32 uiOffset;
        GXTexFmt format;
        u8 uiLevelCount; ///< Those that are sampled.
        bool bRepeats;
        bool bMipMapped; ///< What the GPU is told, which may be more than is sampled.
    };

    [[nodiscard]] Image GetMainImage() const;
    [[nodiscard]] bool GetSecondImage(Image& out) const;
    [[nodiscard]] bool CheckDataSize(u32 uiSize) const;
    void InitTexObjs(u32 uiImage, const Image& image);
    void SetSize(u32 uiWidth, u32 uiHeight);
    void PostLoad();
};

class GRTexture final : public GRTextureImp {
public:
    BU_POOLED(GRTexture, 16, 256, 128, kMemoryHeap_Custom);
};
