/*
 * Serialises a material as nested chunks. Record writes the surface with its text rectangle and
 * stages, while Animation, Channel and PutKey write the animated values. DWMaterial::Chunk
 * collects a table of animation names, the record and the animations in one body, hashes it, and
 * stores the hash along with the body. Plain and Lit only fill in a DWMaterial for simple
 * one-colour surfaces.
 */
#include "DiscWriter/DWMaterial.h"

#include "DiscWriter/DWMath.h"
#include "DiscWriter/DWNameTable.h"

#include <bit>

namespace {

constexpr size_t kNameSize = 64;
constexpr size_t kText3DOffsetsSize = 16; ///< Where the rectangle lies in the mesh: found at load.
constexpr u16 kVersion_NoHDROffset = 20;
constexpr u16 kAnimationVersion = 3;

u32 TextureCRC(const std::string& name)
{
    return name.empty() ? 0 : DWNameCRC(name);
}

// The version decides the stage's length: in version 20 each is four bytes shorter. It has to be
// the version that Chunk puts on the record. The default scale of 1 is stored as 0 there, and as 1
// followed by 0 otherwise.
void PutStage(DWBytes& out, const DWMaterialStage& stage, u16 uiVersion)
{
    out.Zeros(kNameSize).U32(TextureCRC(stage.texture)) << stage.vColor;
    // The older layout stores the scale less 1, and no offset.
    if (uiVersion == kVersion_NoHDROffset)
        out.F32(stage.fHDRScale - 1.0f);
    else
        out.F32(stage.fHDRScale).F32(0.0f);
    out.U8(stage.eBlend).U8(stage.bClamp).U8(stage.uiUVSet).U8(0).U32(stage.uiFlags);
    // The mask has no sampling settings of its own, so the stage's clamp and coordinate set are
    // written again for it.
    out.U32(TextureCRC(stage.mask)).U8(stage.bClamp).U8(stage.uiUVSet).U8(stage.cMaskComponent);
    out.U8(0).U32(0xFFFFFFFF).F32(stage.fDistortionIndex);
}

void PutTextRect(DWBytes& out, const DWMaterialText& text)
{
    out.F32(text.vSize.x).F32(text.vSize.y);
    out.F32(text.vRight.x).F32(text.vRight.y).F32(text.vRight.z);
    out.F32(text.vDown.x).F32(text.vDown.y).F32(text.vDown.z);
    out.Zeros(kText3DOffsetsSize).U8(text.uiGlyphUVSet).Zeros(3).U32(text.uiFlags);
    out.F32(text.vScale.x).F32(text.vScale.y);
    out.U32(text.alignment.horizontal).U32(text.alignment.vertical) << text.vColor;
}

DWBytes Record(const DWMaterial& material)
{
    DWBytes out;
    out.U32(material.uiEXFlags).Text(material.name, kNameSize).U32(material.uiFlags);
    // The count is one byte, so a material can have at most 255 stages.
    out.U8(static_cast<u8>(material.stages.size())).U8(material.uiAlphaRef);
    out.U8(material.uiLightMapUVSet).U8(0);
    out.F32(material.fDistortionAlpha).F32(material.fDistortionIndex).F32(0.0f);
    out.U32(material.uiOutlineColor).F32(0.0f).F32(0.0f);
    out.U32(TextureCRC(material.cellShadingRamp)).U32(TextureCRC(material.lightMap));
    const DWEmissive& emissive = material.emissive;
    out.U32(TextureCRC(emissive.map)).U32(TextureCRC(emissive.mask)).F32(emissive.fFactor);
    out.U8(0).U8(emissive.bVertexColor).U8(0).U8(emissive.uiUVSet).U8(0).U8(emissive.uiUVSet);
    out.U8(emissive.cMaskComponent).U8(0);
    out.U32(DWOptionalCRC(material.text)).U32(DWOptionalCRC(material.textStyle));
    // Written even for a material without text, so that the fields after it stay in place.
    PutTextRect(out, material.textRect);
    out.F32(1.0f).U32(emissive.uiColor);
    for (const DWMaterialStage& stage : material.stages)
        PutStage(out, stage, material.uiRecordVersion);
    return out;
}

// The length of a key depends on the channel's type. After the time and the flags come five floats
// for UV, one word for a colour or a factor, and four floats for anything else.
void PutKey(DWBytes& out, CMMaterialAnimationTypes_e eType, const DWMaterialKey& key)
{
    constexpr u32 kWholeTransform =
        kMaterialKey_HasRotation | kMaterialKey_HasScale | kMaterialKey_HasTranslation;

    out.F32(key.fTime);
    // A UV key is always stored with rotation, scale and translation, so all three flags are set
    // whatever the caller gave.
    out.U32(key.uiHoldFlags | (eType == kCMMaterialAnimationType_UV ? kWholeTransform : 0));
    switch (eType) {
    case kCMMaterialAnimationType_UV:
        out.F32(key.fRotation) << key.vScale << key.vTranslation;
        break;
    // Moves alpha from the lowest byte to the highest: 0x11223344 becomes 0x44112233.
    case kCMMaterialAnimationType_Color: out.U32(std::rotr(key.vValue.ToRGBA(), 8)); break;
    case kCMMaterialAnimationType_EmissiveFactor:
    case kCMMaterialAnimationType_BumpFactor:
    case kCMMaterialAnimationType_BumpFactor2: out.F32(key.vValue.x); break;
    default: out << key.vValue;
    }
}

DWChunk Channel(const DWMaterialChannel& channel)
{
    DWBytes info, keys;
    info.U32(channel.eType).U32(channel.uiIndex).U32(static_cast<u32>(channel.keys.size()));
    // Only UV channels carry the pivot, which is written twice. The info chunk of other types ends
    // after the key count.
    if (channel.eType == kCMMaterialAnimationType_UV)
        info << channel.vPivot << channel.vPivot;
    for (const DWMaterialKey& key : channel.keys)
        PutKey(keys, channel.eType, key);
    return {kCMChunkType_MaterialAnim_Channel,
            {DWChunk(kCMChunkType_MaterialAnim_ChannelInfo, info).Version(kAnimationVersion),
             DWChunk(kCMChunkType_MaterialAnim_Data, keys)}};
}

DWChunk Animation(const DWMaterialAnimation& animation)
{
    // The header precedes the channels but holds their keys' total, so that is summed first:
    // channels with 2 and 3 keys give 5.
    u32 uiKeyTotal = 0;
    for (const DWMaterialChannel& channel : animation.channels)
        uiKeyTotal += static_cast<u32>(channel.keys.size());
    DWBytes header;
    header.U32(static_cast<u32>(animation.channels.size())).U32(animation.uiFlags).U32(uiKeyTotal);

    DWChunk chunk(kCMChunkType_MaterialAnim);
    chunk.Add(DWChunk(kCMChunkType_MaterialAnim_Header, header).Version(kAnimationVersion));
    for (const DWMaterialChannel& channel : animation.channels)
        chunk.Add(Channel(channel));
    return chunk;
}

/// FNV-1a.
u64 Hash(std::span<const u8> bytes)
{
    // The product is meant to wrap at 64 bits, which unsigned arithmetic guarantees.
    u64 uiHash = 0xCBF29CE484222325;
    for (const u8 uiByte : bytes)
        uiHash = (uiHash ^ uiByte) * 0x100000001B3;
    return uiHash;
}

} // namespace

DWMaterial DWMaterial::Plain(std::string name, u32 uiColor)
{
    // The constant counts double.
    const BUVector4 vColor = ColorFromRGBA(uiColor);
    // Only an alpha byte of 0xFF counts as opaque. 0xFF000080 blends and does not write depth, and
    // its red is stored as 0.5.
    const bool bOpaque = vColor.w == 1.0f;
    return {.name = std::move(name),
            .stages = {{.uiFlags = kStageFlag_ConstantColor,
                        .vColor = {vColor.XYZ() * 0.5f, vColor.w},
                        .eBlend = bOpaque ? kCMStageBlend_Replace : kCMStageBlend_Lerp}},
            .uiFlags =
                kMaterialFlag_NoLighting | (bOpaque ? kMaterialFlag_ZWrite : CMMaterialFlags_e{})};
}

DWMaterial DWMaterial::Lit(std::string name, u32 uiColor)
{
    DWMaterial material = Plain(std::move(name), uiColor);
    // Only the lighting flag differs from Plain; the blend and the depth write still follow from
    // the alpha.
    material.uiFlags &= ~kMaterialFlag_NoLighting;
    return material;
}

DWChunk DWMaterial::Chunk() const
{
    DWBytes body;
    DWChunk(kCMChunkType_UNUSED, DWBytes()
                                     .U32(static_cast<u32>(animations.size()))
                                     .Bytes(DWNameTable(animations, &DWMaterialAnimation::name)))
        .AppendTo(body);
    // Carries the same version that Record passed to PutStage, since the reader needs it to know
    // the stages' length.
    DWChunk(kCMChunkType_UNUSED, Record(*this)).Version(uiRecordVersion).AppendTo(body);
    for (const DWMaterialAnimation& animation : animations)
        Animation(animation).AppendTo(body);

    // The body must be complete by now. Its hash covers names, record and animations, so materials
    // that are written alike get the same value, and a change to any byte is meant to give
    // another.
    DWChunk chunk(kCMChunkType_UNUSED, {DWChunk(kCMChunkType_UNUSED, DWBytes().U64(Hash(body)))});
    // The body already consists of serialised chunks, so it goes in as raw bytes, the very ones
    // that were hashed.
    chunk.Payload().Bytes(body);
    return chunk;
}
