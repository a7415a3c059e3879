/*
 * Reads a material's animation from nested chunks: a header, then a sub-chunk for each channel
 * with an info record and a block of keys. Load sizes the channel array, LoadChannel fills one
 * channel, and ReadKeys decodes its keys by the channel's type. Counts from the data are checked
 * before memory is allocated for them. The key budget passes by reference from channel to channel,
 * so they must be read in stored order.
 */
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Animation/ANMaterialAnimResult.h"
#include "Engine/Loading/LDChunk.h"

#include <cmath>

namespace {

using TransformData = MaterialKeyFrameData::TransformData;

constexpr u16 kInfoVersion_AlphaVector = 3;
constexpr u16 kHeaderVersion_KeyTotal = 3;
// A time and a flag word, 4 bytes each: a UV key that changes nothing holds no more. Larger keys
// that run short are caught by the reader's state after ReadKeys.
constexpr u32 kMinKeySize = 8;

// Starts from the previous key's transform and replaces only the flagged parts. If one key moves
// to (0.5, 0) and the next has only a rotation, the second keeps that translation. Scale is stored
// before translation, unlike in the struct.
TransformData ReadTransform(BUByteReader& in, u32 uiKeyFlags, TransformData transform)
{
    if (uiKeyFlags & kMaterialKey_HasRotation)
        transform.fRotation = in.F32();
    if (uiKeyFlags & kMaterialKey_HasScale)
        transform.vScale = ReadVector2(in);
    if (uiKeyFlags & kMaterialKey_HasTranslation)
        transform.vTrans = ReadVector2(in);
    return transform;
}

void ReadKeys(BUByteReader& in, u16 uiInfoVersion, MaterialAnimChannel& channel)
{
    TransformData last = {0.0f, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (MaterialKeyFrameData& key : channel.pKeyFrameData) {
        key.fTime = in.F32();
        key.uiFlags = CMMaterialKeyFlags_e(in.U32());
        // An infinite or NaN time would otherwise reach the animation's duration.
        in.Require(std::isfinite(key.fTime));
        switch (channel.kType) {
        case kCMMaterialAnimationType_UV:
            key.Transform = last = ReadTransform(in, key.uiFlags, last);
            break;
        case kCMMaterialAnimationType_Color: key.uiData = in.U32(); break;
        case kCMMaterialAnimationType_AlphaTest:
            // Older data stores a whole number out of 255, so 51 becomes 0.2.
            key.vData = uiInfoVersion >= kInfoVersion_AlphaVector
                            ? ReadVector4(in)
                            : BUVector4(kvZero, static_cast<float>(in.U32()) / 255.0f);
            break;
        case kCMMaterialAnimationType_EmissiveFactor:
        case kCMMaterialAnimationType_BumpFactor:
        case kCMMaterialAnimationType_BumpFactor2: key.fData = in.F32(); break;
        case kCMMaterialAnimationType_RimLightColor:
        case kCMMaterialAnimationType_SpecialMapAlphaTest:
        case kCMMaterialAnimationType_RadiosityAlbedo:
        case kCMMaterialAnimationType_RadiosityEmissive: key.vData = ReadVector4(in); break;
        }
    }
}

/// `uiKeysLeft` is what the animation's total leaves to this channel and those after it.
bool LoadChannel(LDChunk& chunk, BUStream& stream, MaterialAnimChannel& channel, u32& uiKeysLeft)
{
    LDChunk sub;
    if (!chunk.ReadSub(sub, stream))
        return true;
    LDPayload info = sub.ReadPayload(stream);
    channel.kType = info.Read<CMMaterialAnimationTypes_e>();
    channel.uiChannel = info.U32();
    const u32 uiKeyCount = info.U32();

    const bool bUV = channel.kType == kCMMaterialAnimationType_UV;
    // An index out of range falls back to 0 rather than failing, so it stays within the arrays of
    // ANMaterialAnimResult.
    if (channel.uiChannel >=
        (bUV ? ANMaterialAnimResult::kUVCount : ANMaterialAnimResult::kColorCount))
        channel.uiChannel = 0;
    if (bUV) {
        channel.vRotationPivot = ReadVector2(info);
        channel.vScalePivot = ReadVector2(info);
    }
    // A short info record is an error, but an absent key chunk just leaves the channel without
    // keys.
    if (!info.Ok() || !chunk.ReadSub(sub, stream))
        return info.Ok();

    LDPayload keys = sub.ReadPayload(stream);
    // With a total of 10, channels of 6 and 4 keys pass, while 6 and 5 fail because only 4 are
    // left. The test also keeps the subtraction from wrapping.
    if (keys.Require(uiKeyCount <= uiKeysLeft) && keys.Expect(uiKeyCount, kMinKeySize)) {
        uiKeysLeft -= uiKeyCount;
        channel.pKeyFrameData.Allocate(uiKeyCount);
        ReadKeys(keys, info.Version(), channel);
    }
    return keys.Ok();
}

} // namespace

bool GRMaterialAnimation::Load(LDChunk& chunk, BUStream& stream)
{
    LDChunk sub;
    if (!chunk.ReadSub(sub, stream))
        return !stream.Fail();
    LDPayload header = sub.ReadPayload(stream);
    const u32 uiChannelCount = header.U32();
    muiFlags = CMMaterialAnimFlags_e(header.U32());
    // Newer data says how many keys all channels hold together, for keeping them in one block.
    u32 uiKeysLeft = 0xFFFFFFFF;
    if (header.Version() >= kHeaderVersion_KeyTotal) {
        uiKeysLeft = header.U32();
        muiFlags |= kMaterialAnimFlag_KeysInOneBlock;
    }
    // Each channel needs at least a chunk header, which bounds the count before the array is
    // allocated.
    if (!header.Ok() || uiChannelCount > chunk.Remaining(stream) / CMChunkHeader::kStoredSize)
        return BUFail("a material animation counts more channels than it holds");

    mpChannels.Allocate(uiChannelCount);
    for (MaterialAnimChannel& channel : mpChannels) {
        if (chunk.ReadSub(sub, stream) && !LoadChannel(sub, stream, channel, uiKeysLeft))
            return BUFail("a material animation's channel is malformed, or has more keys than "
                          "the animation counts");
        // The longest channel decides: last keys at 1.5 and 2 seconds give 2. This relies on keys
        // being stored in order of time.
        if (!channel.pKeyFrameData.IsEmpty())
            mfDuration = BUMax(mfDuration, channel.pKeyFrameData.GetLast().fTime);
    }
    return !stream.Fail();
}
