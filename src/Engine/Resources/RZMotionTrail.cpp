/*
 * Decodes a trail's settings from a fixed-size record and works out how many frames its ring
 * needs. Load tests the reader before it acquires the texture, so a short record takes no usage.
 * The new ring size is compared with that of the previous load and passed on to the trail manager
 * with this resource's handle.
 */
#include "Engine/Resources/RZMotionTrail.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Graphics/FX/GRMotionTrailMgr.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

namespace {

constexpr u32 kRecordSize = 316;
constexpr float kfDefaultMaxDistance = 100.0f;

void DecodeColors(BUByteReader& in, RZMotionTrailData& out)
{
    for (u32 uiRow = 0; uiRow < RZMotionTrailData::kNbColorRows; ++uiRow) {
        for (BUVector4& vColor : out.mColors[uiRow])
            vColor = ReadVector4(in);
        for (u32 i = 0; i + 1 < RZMotionTrailData::kNbColorKeys; ++i)
            out.mColorsDiff[uiRow][i] = out.mColors[uiRow][i + 1] - out.mColors[uiRow][i];
    }
}

void Decode(BUByteReader& in, RZMotionTrailData& out, u32& uiTextureCRC)
{
    out.muiFlags = in.U32();
    uiTextureCRC = in.U32();
    out.mfDuration = in.F32();
    out.mfSampleFreq = static_cast<float>(in.U32());
    out.muiInterpolationSampleCount = in.U32();

    float fEarliest = 0.0f;
    // Each time is raised to the one before it: 0.5, 0.2, 0.9 becomes 0.5, 0.5, 0.9, and a
    // negative first time becomes 0.
    for (float& fTime : out.mfTime)
        fTime = fEarliest = BUMax(in.F32(), fEarliest);
    DecodeColors(in, out);

    out.mfUVRepeatFrequency = in.F32();
    out.mfCullDistance = in.F32();
    out.mfFadeDistance = in.F32();
    out.mfPauseDistance = in.F32();
    const float fLengthMinimum = BUMax(in.F32(), 0.0f);
    out.mfLengthStartTransparency = in.F32();
    // Keeps the minimum length from exceeding the length at which transparency starts.
    out.mfLengthMinimum = BUMin(fLengthMinimum, out.mfLengthStartTransparency);
    out.mfMaxDistance = in.F32();
}

/// The frames that a trail would need, before the limit.
u32 CountFrames(const RZMotionTrailData& data)
{
    float fExtent = data.mfDuration;
    if (data.muiFlags & RZMotionTrailData::kFlag_SizedByDistance)
        fExtent = data.mfMaxDistance != 0.0f ? data.mfMaxDistance : kfDefaultMaxDistance;

    // Each factor is cut just above the limit, so that the product cannot wrap to below it.
    const u32 uiSampled = BUFloatToInt<u32>(fExtent * data.mfSampleFreq);
    // Two seconds at 30 samples with 3 interpolated between them give 61 * 4 = 244 frames. The
    // largest product, 1025 * 1025, fits easily in 32 bits.
    return (BUMin(uiSampled, RZMotionTrailData::kMaxFrames) + 1) *
           (BUMin(data.muiInterpolationSampleCount, RZMotionTrailData::kMaxFrames) + 1);
}

} // namespace

bool RZMotionTrail::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream, kRecordSize);
    u32 uiTextureCRC;
    Decode(in, mMTData, uiTextureCRC);
    if (!in.Ok())
        return false;

    if (uiTextureCRC != 0 && uiTextureCRC != kRZNoCRC)
        mpTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiTextureCRC);

    // Live trails start their rings afresh only when the ring that they need has changed.
    const u32 uiFrames = BUMin(CountFrames(mMTData), RZMotionTrailData::kMaxFrames);
    // True at the first load, since the old size is 0 and the new one is at least 1.
    const bool bChanged = uiFrames != mMTData.muiNbMaxFrames;
    mMTData.muiNbMaxFrames = uiFrames;
    GRMotionTrailMgr::InitMotionTrails(GetHandle(), mMTData.muiNbMaxFrames, bChanged);
    return true;
}

void RZMotionTrail::Unload()
{
    RZSafeRelease(mpTexture);
}
