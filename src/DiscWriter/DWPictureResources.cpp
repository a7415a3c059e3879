/*
 * Builds the resources for textures, motion trails, projected decals and height maps. Each writer
 * lays its description out as a fixed run of fields and returns a DWResource, which does nothing
 * until it is added to a package. Textures and height maps put their bulk data in the second stage
 * and its size in the header; trails and decals have no second stage.
 */
#include "DiscWriter/DWPictureResources.h"

#include "API/APIResourceTypes.h"
#include "DiscWriter/DWMath.h"

namespace {

constexpr size_t kTextureHeaderPadding = 24;
constexpr u16 kDecalVersion = 2;

} // namespace

DWResource DWTextureResource(const std::string& name, const DWTextureHeader& header,
                             std::span<const u8> mainImage, std::span<const u8> secondImage)
{
    constexpr u32 kType = kCMChunkType_Texture;
    DWBytes out;
    // Height goes before width here, whereas DWHeightMap writes width first.
    out.U32(header.uiHeight).U32(header.uiWidth);
    out.U16(0).U8(header.uiAnisotropy).U8(header.uiNumberMipMap);
    // The size is that of the main image alone. With images of 4096 and 1024 bytes it says 4096,
    // although the second stage holds 5120.
    out.U32(header.uiTextureFormat).U32(mainImage.size()).U32(header.uiFlags);
    out.Array(header.uiLightMapHue).U8(header.uiLightMapPower).F32(header.fBumpScaleFactor);
    out.Zeros(kTextureHeaderPadding);
    return {.eLibrary = kCMChunkType_Gen_TextureLibrary,
            .uiType = kCMResourceType_Texture,
            .name = name,
            .data = {DWChunk(kType, {DWChunk(kType, out)})},
            .secondStage = {DWChunk(kType, DWBytes().Bytes(mainImage).Bytes(secondImage))}};
}

DWResource DWMotionTrail(const std::string& name, const DWMotionTrailDesc& desc)
{
    DWBytes out;
    // No texture is written as 0 here, not as the all ones that DWOptionalCRC gives, so the two
    // must not be swapped.
    out.U32(desc.uiFlags).U32(desc.texture.empty() ? 0 : DWNameCRC(desc.texture));
    out.F32(desc.fDuration).U32(desc.uiSamplingFrequency).U32(desc.uiSampleCount).Array(desc.fTime);
    // Sixteen colours, one row of four after another.
    for (const auto& row : desc.colors) {
        for (const BUVector4& vColor : row)
            out << vColor;
    }
    out.F32(desc.fUVRepeatFrequency);
    out.F32(desc.fCullDistance).F32(desc.fFadeDistance).F32(desc.fPauseDistance);
    out.F32(desc.fLengthMinimum).F32(desc.fLengthStartTransparency).F32(desc.fMaxDistance);

    DWResource trail{.eLibrary = kCMChunkType_Gen_MotionTrailLibrary,
                     .uiType = kCMResourceType_MotionTrail,
                     .name = name,
                     .data = {DWChunk(kCMChunkType_MotionTrail, out)}};
    if (!desc.texture.empty())
        trail.references = {{kCMResourceType_Texture, desc.texture}};
    return trail;
}

DWResource DWProjectedDecal(const std::string& name, const DWProjectedDecalDesc& desc,
                            const DWChunk& material)
{
    DWChunk record(kCMChunkType_ProjDecal_Data);
    record.Version(kDecalVersion).Payload().F32(desc.fClipDistance);
    record.Payload().F32(desc.fNormalAttenuationStart).F32(desc.fNormalAttenuationEnd);
    // The record goes before the material, which arrives as a finished chunk and is added
    // unchanged.
    const DWChunk data(kCMChunkType_ProjDecal, {record, material});
    return {kCMChunkType_Gen_DecalLibrary, kCMResourceType_ProjectedDecal, name, {data}};
}

DWResource DWHeightMap(const std::string& name, const DWHeightMapDesc& desc,
                       std::span<const u8> samples)
{
    constexpr u32 kType = kCMChunkType_HeightMap;
    DWBytes out;
    out << desc.vPosition << desc.vDimensions;
    out.U32(desc.uiWidth).U32(desc.uiHeight).U32(desc.uiPixelType).U32(samples.size());
    out.U32(desc.uiSplitWidth).U32(desc.uiSplitHeight);
    // The header sits in a chunk nested in another of the same type, while the samples go alone
    // into the second stage.
    return {.eLibrary = kCMChunkType_Gen_HeightMapLibrary,
            .uiType = kCMResourceType_HeightMap,
            .name = name,
            .data = {DWChunk(kType, {DWChunk(kType, out)})},
            .secondStage = {DWChunk(kType, samples)}};
}
