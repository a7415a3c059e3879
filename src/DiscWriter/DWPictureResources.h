#pragma once

// Writers of textures, and of the small resources that the effects and the terrain use.

#include "BaseUtils/Math/BUVector4.h"
#include "DiscWriter/DWPackage.h"

struct DWTextureHeader {
    u32 uiWidth = 0;
    u32 uiHeight = 0;
    u32 uiTextureFormat = 0; ///< As in docs/formats/picture-resources.md.
    u8 uiNumberMipMap = 1;
    u8 uiAnisotropy = 0;
    u32 uiFlags = 0;
    u8 uiLightMapHue[3] = {};
    u8 uiLightMapPower = 0;
    float fBumpScaleFactor = 1.0f;
};

/// Each image is already tiled for the GPU, with its levels one after another.
DWResource DWTextureResource(const std::string& name, const DWTextureHeader& header,
                             std::span<const u8> mainImage, std::span<const u8> secondImage = {});

struct DWMotionTrailDesc {
    u32 uiFlags = 0;
    std::string texture = {}; ///< Empty for none.
    float fDuration = 1.0f;
    u32 uiSamplingFrequency = 30;
    u32 uiSampleCount = 0;
    float fTime[3] = {};
    BUVector4 colors[4][4] = {};
    float fUVRepeatFrequency = 1.0f;
    float fCullDistance = 0.0f;
    float fFadeDistance = 0.0f;
    float fPauseDistance = 0.0f;
    float fLengthMinimum = 0.0f;
    float fLengthStartTransparency = 0.0f;
    float fMaxDistance = 0.0f;
};

/// Acquiring the trail acquires its texture.
DWResource DWMotionTrail(const std::string& name, const DWMotionTrailDesc& desc);

struct DWProjectedDecalDesc {
    float fClipDistance = 0.0f;
    float fNormalAttenuationStart = -1.0f;
    float fNormalAttenuationEnd = -1.0f;
};

DWResource DWProjectedDecal(const std::string& name, const DWProjectedDecalDesc& desc,
                            const DWChunk& material);

struct DWHeightMapDesc {
    BUVector3 vPosition = {};
    BUVector3 vDimensions = {};
    u32 uiWidth = 0;
    u32 uiHeight = 0;
    u32 uiPixelType = 0;
    u32 uiSplitWidth = 0;
    u32 uiSplitHeight = 0;
};

DWResource DWHeightMap(const std::string& name, const DWHeightMapDesc& desc,
                       std::span<const u8> samples);
