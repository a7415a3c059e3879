/*
 * Reads a particle type from its chunk and prepares it for use. Load takes the fixed record first,
 * because that gives the frame count, then the animation frames, and last settles the flags, the
 * texture and the precalculated data. Stored frames may be sparse and are spread out so that each
 * frame number has its own slot. SetDesc changes part of the same data later and refreshes what
 * was derived from it.
 */
#include "Engine/Resources/RZParticleType.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Loading/LDChunk.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Resources/RZTexture.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr u16 kFirstVersion_OneColorSet = 18;
constexpr u16 kLastVersion_OneColorSet = 19;
constexpr u32 kColorSetCount = 4;

constexpr size_t kStoredColorSetSize = 64;
constexpr size_t kStoredWindAndMapsSize = 44;
constexpr size_t kStoredCollisionSize = 28;
constexpr size_t kStoredFrameSize = 36;

/// Where a file has both of these flags, the first one holds.
constexpr u32 kFlag_Prevailing = 0x40;
constexpr u32 kFlag_Yielding = 0x200000;

constexpr u32 kNoFrame = 0xFFFFFFFF;
constexpr u32 kFrameAlignment = 32;

// Builds two axes that span the plane across the normal. For a normal of (0, 0, 1) the right axis
// is (-1, 0, 0) and the up axis (0, 1, 0). In the vertical case the up axis takes the sign of the
// normal, which is what the cross product of the X axis and the normal would give.
void SetOrientation(GOParticleType& type, const BUVector3& vNormal)
{
    // Straight up or down, the cross product with the vertical gives no direction.
    const bool bVertical = BUAbs(vNormal.y) == 1.0f;
    type.mOrientRight = bVertical ? kvAxisX : Cross(vNormal, kvAxisY);
    type.mOrientUp =
        bVertical ? BUVector3(0.0f, 0.0f, vNormal.y) : Cross(type.mOrientRight, vNormal);
}

/// Moves the stored frames, which lie at the front, to their places, and repeats each up to the
/// next.
void SpreadFrames(std::span<CMParticleAnimFrame> frames, u32 uiStoredCount)
{
    // Goes from the back, so that with ascending positions a frame moves into a slot whose own
    // frame has already left. Stored positions 0, 3 and 6 of 8 first put the last frame in slot 6,
    // then the middle one in slot 3, and mark slots 1 and 2 as empty.
    for (u32 i = uiStoredCount; i-- > 1;) {
        const u32 uiPlace = frames[i].uiFramePos;
        if (uiPlace != i && uiPlace != kNoFrame) {
            frames[uiPlace] = frames[i];
            frames[i].uiFramePos = kNoFrame;
        }
    }
    // Runs forward, so a copy can itself be copied on. The example above ends as frames 0, 0, 0,
    // 3, 3, 3, 6, 6, each numbered by its slot.
    for (u32 i = 1; i < frames.size(); ++i) {
        if (frames[i].uiFramePos == kNoFrame) {
            frames[i] = frames[i - 1];
            frames[i].uiFramePos = i;
        }
    }
}

} // namespace

bool RZParticleType::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    const bool bOneSet =
        in.Version() >= kFirstVersion_OneColorSet && in.Version() <= kLastVersion_OneColorSet;
    u32 uiTextureCRC = 0;
    if (!LoadRecord(in, bOneSet ? 1 : kColorSetCount, uiTextureCRC) || !LoadAnimFrames(in))
        return false;

    GOParticleType& type = mParticleTypeData;
    if (type.muiFlags & kFlag_Prevailing)
        type.muiFlags &= ~kFlag_Yielding;
    // A file need not set this flag itself: one bound other than zero is enough.
    if (type.mfMinAngularVelo != 0.0f || type.mfMaxAngularVelo != 0.0f)
        type.muiFlags2 |= kParticleFlag2_AngularVelocity;

    // An unknown texture does not fail the load. The usage taken here is given back in Unload.
    mpTexture = gpResourceMgrPtr->GetResourceByCRC<RZTexture>(uiTextureCRC);
    UpdatePrecalc();
    return true;
}

bool RZParticleType::LoadRecord(BUByteReader& in, u32 uiColorSets, u32& uiTextureCRC)
{
    GOParticleType& type = mParticleTypeData;
    type.muiFlags = in.U32();
    uiTextureCRC = in.U32();
    type.mfMaxLifetime = in.F32();
    type.mfMinLifetime = in.F32();
    in.Array(type.mfTimes);
    type.mfMaxScale = in.F32();
    type.mfMinScale = in.F32();
    for (BUVector2& vSize : type.mSize)
        vSize = ReadVector2(in);
    for (BUVector4& vColor : type.mColors)
        vColor = ReadVector4(in);
    // Only the first colour set is kept. With four sets this passes over 3 * 64 = 192 bytes, with
    // one set over nothing.
    in.Skip((uiColorSets - 1) * kStoredColorSetSize);
    SetOrientation(type, ReadVector3(in));
    type.muiAnimFrameCount = in.U16();
    muiAlphaTestRef = in.U8();
    // The count and the alpha reference take three bytes, so one byte of padding comes before the
    // next float.
    in.Align(sizeof(float));
    type.mfAnimFramePerSecond = in.F32();
    type.mfAnimCycleCount = in.F32();
    in.Array(type.mfAngle);
    in.Skip(kStoredWindAndMapsSize);
    type.mfSpeedScale = in.F32();
    // The cosine falls as the angle grows, so comparisons against these two values run the other
    // way round from comparisons of angles. An angle of 60 degrees becomes 0.5.
    type.mf3dParticleAngleStartFade = std::cos(in.F32());
    type.mf3dParticleAngleCompletelyFaded = std::cos(in.F32());
    in.Skip(kStoredCollisionSize);
    type.muiFlags2 = ParticleTypeFlags2_e(in.U32());
    type.mfMinAngularVelo = in.F32();
    type.mfMaxAngularVelo = in.F32();
    type.mfEndLifeAngVeloMultiplier = in.F32();
    const auto eAxis = type.muiAngularRotationAxis = in.Read<ParticleDataAxis_e>();
    in.Skip(sizeof(u32));

    // Tested before the axis, so that a record cut short is reported as such and not as a bad
    // axis.
    if (!in.Ok())
        return BUFail("the particle type's record is cut short");
    return eAxis <= kParticleDataAxis_At || eAxis == kParticleDataAxis_Invalid ||
           BUFail("particles cannot spin about axis %u", eAxis);
}

bool RZParticleType::LoadAnimFrames(BUByteReader& in)
{
    const u32 uiCount = mParticleTypeData.muiAnimFrameCount;
    // Without animation not even the stored count is read, and the array stays empty.
    if (uiCount == 0)
        return true;
    // Stored frames beyond the animation's length are left unread: with 10 stored and a length of
    // 8, only 8 are taken.
    const u32 uiStoredCount = BUMin(in.U32(), uiCount);
    if (!in.Expect(uiStoredCount, kStoredFrameSize))
        return BUFail("the particle type's frames are cut short");

    mpAnimFrames.Allocate(uiCount, kMemoryHeap_All, kFrameAlignment);
    // Marks each slot as empty, which is how SpreadFrames recognises the gaps to fill.
    mpAnimFrames.Fill({kNoFrame, {}});
    for (u32 i = 0; i < uiStoredCount; ++i) {
        const CMParticleAnimFrame frame = {
            in.U32(), {ReadVector2(in), ReadVector2(in), ReadVector2(in), ReadVector2(in)}};
        // SpreadFrames uses the position as an index, so one out of range must not get through.
        // Its slot stays empty and later repeats the frame before it.
        if (frame.uiFramePos < uiCount)
            mpAnimFrames[i] = frame;
    }
    SpreadFrames(mpAnimFrames, uiStoredCount);
    return true;
}

void RZParticleType::Unload()
{
    RZSafeRelease(mpTexture);
    mpAnimFrames.Destroy();
    mpParticleCurveSample.Destroy();
}

// Replaces only what the description covers; the orientation, texture, frames and spin keep their
// loaded values. The curve samples derive from the sizes, colours and times, so they are computed
// again, but only if somebody had asked for them before.
void RZParticleType::SetDesc(const ParticleTypeDesc* pDesc)
{
    GOParticleType& type = mParticleTypeData;
    type.muiFlags = pDesc->uiFlags;
    type.mfMinLifetime = pDesc->fMinLifeTime;
    type.mfMaxLifetime = pDesc->fMaxLifeTime;
    type.mfMinScale = pDesc->fMinScale;
    type.mfMaxScale = pDesc->fMaxScale;
    type.mfAnimFramePerSecond = pDesc->fAnimFPS;
    type.mfAnimCycleCount = pDesc->fAnimCycleCount;
    std::ranges::copy(pDesc->pTimes, type.mfTimes);
    std::ranges::copy(pDesc->size, type.mSize);
    std::ranges::copy(pDesc->color, type.mColors);
    std::ranges::copy(pDesc->fAngle, type.mfAngle);

    UpdatePrecalc();
    if (!mpParticleCurveSample.IsEmpty())
        ComputeParticleCurveSample();
}
