#pragma once

#include "Platform/GX/GXHash.h"
#include "Platform/GX/GXMemoryWatch.h"
#include "Platform/GX/GXObjects.h"
#include "Platform/GX/GXTypes.h"

/// What the GPU finds at a texture's address: the last frame-buffer copy made to it, or else the
/// texels there, decoded when they are first drawn with. Owned by the device.
class GXTextureCache {
public:
    explicit GXTextureCache(GXMemoryWatch& watch);

    /// False, and refused, if the object describes nothing that can be read.
    [[nodiscard]] bool Bind(const GXTexObj& texture, u32 uiMap);

    /// The target for a copy that stands for these bytes from now on.
    [[nodiscard]] const GLTarget& TakeCopyTarget(GXBytes destination, u32 uiWidth, u32 uiHeight,
                                                 GLChannels channels);

    /// Changes whenever what the GPU finds at the texture's address may have: for a capture,
    /// which samples nothing.
    [[nodiscard]] u64 GetVersion(const GXTexObj& texture);

    /// Whether the last copy made to that address stands, its memory untouched since.
    [[nodiscard]] bool HoldsCopy(const void* pDestination);

    void EndFrame();

private:
    struct ImageKey {
        const void* pTexels;
        u16 uiWidth;
        u16 uiHeight;
        u16 uiFormat;
        u16 uiLevelCount;
    };

    struct Image {
        GLTexture texture;
        GXMemoryWatch::Lease lease;
        GXAge age;
    };

    struct Copy {
        GLTarget target;
        GXMemoryWatch::Lease lease;
    };

    struct SpareTarget {
        GLTarget target;
        GXAge age;
    };

    /// The storage of an image whose memory changed, kept for the next picture of its size.
    struct SpareImage {
        GLTexture texture;
        u16 uiWidth;
        u16 uiHeight;
        u16 uiLevelCount;
        GXAge age;
    };

    struct SamplerKey {
        u32 uiLodBiasBits;
        GXTexWrapMode wrapS;
        GXTexWrapMode wrapT;
        bool bLinearMin;
        bool bLinearMag;
        bool bMipMap;
        GXAnisotropy anisotropy;
        u16 uiMinLod;
    };

    GLuint FindTexture(const GXTexObj& texture);
    /// Zero for none.
    static u16 LevelCountOf(const GXTexObj& texture);
    GLuint FindImage(const ImageKey& key);
    /// Storage for the key's levels that no draw of the last frames reads, and whether it has
    /// them already.
    std::pair<GLTexture, bool> TakeSpareImage(const ImageKey& key);
    void Upload(Image& image, const ImageKey& key, bool bHasStorage);
    GLuint FindSampler(const GXTexObj& texture);
    GLTarget TakeSpareTarget(u32 uiWidth, u32 uiHeight, GLChannels channels);

    GXMemoryWatch& mWatch;
    GXRecordMap<ImageKey, Image> mImages;
    std::unordered_map<const void*, Copy> mCopies;
    std::vector<SpareTarget> mSpareTargets;
    std::vector<SpareImage> mSpareImages;
    GXRecordMap<SamplerKey, GLSampler> mSamplers;
    std::vector<GXColor> mPixels;
    bool mbAnisotropy;
    u32 muiFrame = 0;
};
