#pragma once

#include "API/APIFlags.h"
#include "API/APIGraphicsTypes.h"

#include <cstddef>

enum Stereo3DRenderMode_e : u32 {
    kStereo3DMode_Disabled,
    kStereo3DMode_Accurate,
    kStereo3DMode_Fast,
    kStereo3DMode_Anaglyph,
};

enum TargetFramerate_e : u32 {
    kTargetFramerate_Default,
    kTargetFramerate_30,
    kTargetFramerate_60,
};

struct TextureInfo {
    u32 uiWidth;
    u32 uiHeight;
};

struct Resolution {
    u16 uiWidth;
    u16 uiHeight;
    u8 uiNumRate;
    u8 puiRate[11];
};

struct DisplayCaps {
    u32 uiNumMultiSample;
    u32 uiNumResolutions;
    Resolution** ppResolutions;
    u32 uiMaxAnisotropy;
};

// This console has no display settings but brightness and gamma, so the engine gives no bit of
// DisplayParams' three flag words a meaning. It reports the words below and ignores what the logic
// sets in them.

enum DisplayFlags_e : u32 {
    kDisplayFlag_None = 0,
};
API_FLAG_OPERATORS(DisplayFlags_e)

enum DisplayRenderingFlags_e : u32 {
    kDisplayRenderingFlag_None = 0,
};
API_FLAG_OPERATORS(DisplayRenderingFlags_e)

enum DisplayQualityFlags_e : u32 {
    kDisplayQualityFlag_None = 0,
    kDisplayQualityFlags_Reported = 0x88212A41, ///< The word that GetDisplayParameters gives.
};
API_FLAG_OPERATORS(DisplayQualityFlags_e)

/// Of all these, this console lets the logic change the brightness and the gamma, from -1 to 1.
struct DisplayParams {
    struct Dimensions {
        u16 uiWidth;
        u16 uiHeight;
    };

    u32 uiStructId = 0x55AA0001;
    u32 uiSizeof = sizeof(DisplayParams);
    DisplayFlags_e uiFlags = kDisplayFlag_None;
    u16 uiScreenWidth = 0;
    u16 uiScreenHeight = 0;
    u16 uiNbMainCameras = 1;
    Dimensions MainCamDims[4] = {};
    u16 uiNbTextureCameras = 0;
    Dimensions TextureCamDims[4] = {};
    u16 uiNbMovieToTexture = 0;
    Dimensions MovieToTextureDims[4] = {};
    u16 uiMaxShadows = 0;
    u16 uiReserved = 0;
    float fAspectRatio = 0.0f;
    u32 uiMaxAnisotropy = 0;
    u16 uiRefreshRate = 0;
    float fBrightness = 0.0f;
    float fGamma = 0.0f;
    float fContrast = 0.0f;
    DisplayRenderingFlags_e uiRenderingFlags = kDisplayRenderingFlag_None;
    DisplayQualityFlags_e uiQualityFlags = kDisplayQualityFlags_Reported;
    Stereo3DRenderMode_e uiStereo3DMode = kStereo3DMode_Disabled;
    BUVector3 vGlassesTintLeftEye{1.0f, 0.0f, 0.0f};
    BUVector3 vGlassesTintRightEye{0.0f, 0.0f, 1.0f};
};
static_assert(sizeof(DisplayParams) == 136);
static_assert(offsetof(DisplayParams, uiFlags) == 8 &&
              offsetof(DisplayParams, uiScreenWidth) == 12);
static_assert(offsetof(DisplayParams, uiRenderingFlags) == 100);
static_assert(offsetof(DisplayParams, uiQualityFlags) == 104);

// Picture files. This console has no codec and nowhere to put them, so every request fails.

enum GRImageFormat_e : u32 {
    GRImageFormat_RAW,
    GRImageFormat_BMP,
    GRImageFormat_JPEG,
    GRImageFormat_PNG,
    GRImageFormat_DDS,
    GRImageFormat_TGA,
};

enum EncoderQuality_e : u32 {
    kEncoderQuality_Low,
    kEncoderQuality_Medium,
    kEncoderQuality_High,
    kEncoderQuality_Ultra,
};

enum DynamicTextureDevices_e : u32 {
    kDynamicTextureDevice_Default,
    kDynamicTextureDevice_3DS_SDCard,
};

enum ImageCodecResults_e : u32 {
    kImageCodecResult_Pending,
    kImageCodecResult_BadImageFormat,
    kImageCodecResult_FileNotFound,
    kImageCodecResult_DataBufferTooSmall,
    kImageCodecResult_Failure,
    kImageCodecResult_Success,
    kImageCodecResult_NotExistStorage,
    kImageCodecResult_WriteProtect,
    kImageCodecResult_InsufficientStorageSpace,
    kImageCodecResult_OverNumImages,
    kImageCodecResult_NotAvailableStorage,
    kImageCodecResult_PermissionDenied,
    kImageCodecResult_CorruptedFile,
    kImageCodecResult_MemoryCorrupted,
    kImageCodecResult_NotEnoughINodes,
    kImageCodecResult_MaxBlocks,
    kImageCodecResult_MaxFiles,
    kImageCodecResult_NotEnoughSpace,
    kImageCodecResult_FileOperationFailure,
};

struct GRImageData {
    u16 uiWidth;
    u16 uiHeight;
    void* pData;
    u32 uiDataSize;
    GRImageFormat_e eFormat;
};
