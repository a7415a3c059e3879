/*
 * Plays one keyframed animation of a material and holds at most one more in waiting. Play sets up
 * the state; Update finds the animation through its handle, moves the channels' cursors and writes
 * the blended keys to mAnimResult, whose uiFlags name the fields written by that update. Once no
 * channel is running, Finish sends the end message, resets the state and starts the waiting
 * animation.
 */
#include "Engine/Animation/ANMaterialAnim.h"

#include "API/APIMessages.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/Graphics/Materials/GRMaterial.h"
#include "Engine/Graphics/Materials/GRMaterialAnimation.h"
#include "Platform/Assert.h"

#include <bit>
#include <cmath>

namespace {

using Key = MaterialKeyFrameData;

/// A moment between two keys.
struct KeyPair {
    [[nodiscard]] float GetFactor(u32 uiHoldFlag) const
    {
        // A held key, or two keys at the same time, give 0 and so the earlier value; this also
        // avoids a division by zero. For keys at 2 and 4 seconds, 3 gives 0.5, while 1 is brought
        // up from -0.5 to 0.
        if ((prev.uiFlags & uiHoldFlag) || next.fTime <= prev.fTime)
            return 0.0f;
        return BUSaturate((fTime - prev.fTime) / (next.fTime - prev.fTime));
    }

    /// Interpolates what `read` makes of a key.
    auto Blend(auto read, u32 uiHoldFlag = kMaterialKey_Hold) const
    {
        return Lerp(read(prev), read(next), GetFactor(uiHoldFlag));
    }

    const Key& prev;
    const Key& next;
    float fTime;
};

BUVector4 ColorOf(const Key& key)
{
    // Moves the top byte to the bottom, to suit ColorFromRGBA: 0x11223344 becomes 0x22334411.
    return ColorFromRGBA(std::rotl(key.uiData, 8));
}

BUVector4 VectorOf(const Key& key)
{
    return key.vData;
}

float FactorOf(const Key& key)
{
    return key.fData;
}

// Rotates about one pivot, then scales about the other, then translates, all in one matrix.
// Without rotation, a scale of 2 about 0.5 gives an offset of -0.5, so that 0.5 stays where it is.
BUMatrix BuildUVTransform(const MaterialAnimChannel& channel, const KeyPair& keys)
{
    const auto translationOf = [](const Key& key) { return key.Transform.vTrans; };
    const auto scaleOf = [](const Key& key) { return key.Transform.vScale; };
    const auto turnsOf = [](const Key& key) { return key.Transform.fRotation * (0.5f / kfPi); };

    const BUVector2 vTrans = keys.Blend(translationOf);
    const BUVector2 vScale = keys.Blend(scaleOf, kMaterialKey_HoldScale);
    const float fTurns = keys.Blend(turnsOf, kMaterialKey_HoldRotation);
    // Whole turns are dropped only after blending, so keys can span several: halfway from 0 to 3
    // turns is 1.5, which becomes half a turn. The floor also brings -0.25 to 0.75.
    const float fAngle = 2.0f * kfPi * (fTurns - std::floor(fTurns));
    const float s = std::sin(fAngle), c = std::cos(fAngle);

    // Pivots are stored with y upwards.
    const BUVector2 r{channel.vRotationPivot.x, 1.0f - channel.vRotationPivot.y};
    const BUVector2 p{channel.vScalePivot.x, 1.0f - channel.vScalePivot.y};
    return {BUVector3{c * vScale.x, s * vScale.y, 0.0f},
            BUVector3{-s * vScale.x, c * vScale.y, 0.0f}, kvAxisZ,
            BUVector3{vTrans.x + (1.0f - vScale.x) * p.x + vScale.x * (r.x - c * r.x + s * r.y),
                      vTrans.y + (1.0f - vScale.y) * p.y + vScale.y * (r.y - s * r.x - c * r.y),
                      0.0f}};
}

void WriteChannel(const MaterialAnimChannel& channel, const KeyPair& keys,
                  ANMaterialAnimResult& out)
{
    const auto write = [&](auto& field, const auto& value, u32 uiFlag) {
        field = value;
        out.uiFlags |= uiFlag;
    };

    const u32 i = channel.uiChannel;
    switch (channel.kType) {
    case kCMMaterialAnimationType_UV:
        return write(out.UVTransform[i], BuildUVTransform(channel, keys), kMatAnimResult_UV0 << i);
    case kCMMaterialAnimationType_Color:
        return write(out.vStageColor[i], keys.Blend(ColorOf), kMatAnimResult_Color0 << i);
    case kCMMaterialAnimationType_AlphaTest:
        return write(out.vStagesAlphaRef, keys.Blend(VectorOf), kMatAnimResult_AlphaRef);
    case kCMMaterialAnimationType_EmissiveFactor:
        return write(out.fEmissiveFactor, keys.Blend(FactorOf), kMatAnimResult_EmissiveFactor);
    case kCMMaterialAnimationType_BumpFactor:
        return write(out.fBumpFactor, keys.Blend(FactorOf), kMatAnimResult_BumpFactor);
    case kCMMaterialAnimationType_BumpFactor2:
        return write(out.fBumpFactor2, keys.Blend(FactorOf), kMatAnimResult_BumpFactor2);
    case kCMMaterialAnimationType_RimLightColor:
        return write(out.vRimLightColor, keys.Blend(VectorOf), kMatAnimResult_RimLightColor);
    case kCMMaterialAnimationType_SpecialMapAlphaTest:
        return write(out.vSpecialMapAlphaRef, keys.Blend(VectorOf),
                     kMatAnimResult_SpecialMapAlphaRef);
    default: return; // This console has no global illumination.
    }
}

/// Brings a time into a loop. One without length stands still.
float Wrap(float fTime, float fLength)
{
    if (!(fLength > 0.0f) || !std::isfinite(fTime))
        return 0.0f;
    const float fRest = std::fmod(fTime, fLength);
    // fmod keeps the sign of the time, so playing backwards needs the length added: -0.5 in a loop
    // of 2 becomes 1.5.
    return fRest < 0.0f ? fRest + fLength : fRest;
}

/// The last key before the time, or else the first. The search begins at `uiKey`.
u32 FindPrevKey(std::span<const Key> keys, float fTime, u32 uiKey)
{
    BUAssert(!keys.empty()); // The caller steps only a channel that has keys.
    uiKey = BUMin(uiKey, static_cast<u32>(keys.size()) - 1);
    while (uiKey > 0 && keys[uiKey].fTime > fTime)
        --uiKey;
    while (uiKey + 1 < keys.size() && keys[uiKey + 1].fTime < fTime)
        ++uiKey;
    return uiKey;
}

} // namespace

void ANMaterialAnim::Play(MaterialAnimHandle hAnim, u32 uiFlags, GameObjHandle hNotify,
                          GetObjParams* pNotifyParams)
{
    const bool bPlaying = muiMaterialAnimId != kMaterialAnimHandleInvalid;
    // This also holds during the end message, when the finished animation's handle is still set.
    if (bPlaying && (uiFlags & kMaterialAnimPlay_NoInterrupt))
        return;

    hNotify = uiFlags & kMaterialAnimPlay_Notify
                  ? GLAPIGetHandle(GLAPIResolveObj(hNotify, pNotifyParams))
                  : kGameObjHandleInvalid;
    const u32 uiState = kFlag_Playing | (uiFlags & kMaterialAnimPlay_Loop ? u32{kFlag_Loop} : 0);

    // While the end message is out, a new animation can only be queued, as Finish still has to
    // reset the state. Taking the loop off the current one lets it reach its end. A later request
    // replaces the one waiting.
    if ((bPlaying && (uiFlags & kMaterialAnimPlay_Chain)) || (muiAnimFlags & kFlag_InEndMessage)) {
        muiAnimFlags &= ~kFlag_Loop;
        mNext = {hAnim, uiState, hNotify};
        return;
    }

    // When nothing is playing the cursors are left alone, so a time set before Play still holds.
    if (bPlaying)
        Stop(false, false);
    muiMaterialAnimId = hAnim;
    mhNotifyObjHandle = hNotify;
    mNext = {};
    // The flags are assigned whole, so a pause does not carry over. The first Update wipes the
    // values left by the animation before.
    muiAnimFlags = uiState | kFlag_ApplyOnce | kFlag_ClearResult;
}

void ANMaterialAnim::Stop(bool bKeepNext, bool bActive)
{
    muiMaterialAnimId = kMaterialAnimHandleInvalid;
    muiAnimFlags = bActive ? u32{kFlag_Playing} : 0;
    mhNotifyObjHandle = kGameObjHandleInvalid;
    if (!bKeepNext)
        mNext = {};
    for (Cursor& cursor : mCursors)
        cursor = {};
}

void ANMaterialAnim::SetPaused(bool bPaused)
{
    muiAnimFlags = bPaused ? muiAnimFlags | kFlag_Paused : muiAnimFlags & ~kFlag_Paused;
}

// The time is taken as it is; the next Update wraps it or ends the channel. kFlag_ApplyOnce makes
// that Update run even while paused, with a step of 0.
void ANMaterialAnim::SetTime(float fTime)
{
    for (Cursor& cursor : mCursors)
        cursor.fTime = fTime;
    muiAnimFlags |= kFlag_ApplyOnce;
}

float ANMaterialAnim::GetTime() const
{
    // The cursors can differ, since each channel loops over its own length; the furthest one
    // counts.
    float fTime = 0.0f;
    for (const Cursor& cursor : mCursors)
        fTime = BUMax(fTime, cursor.fTime);
    return fTime;
}

const GRMaterialAnimation* ANMaterialAnim::GetMaterialAnimation(GRMaterial* const* ppMaterials,
                                                                u32 uiCount) const
{
    const u32 uiMaterial = MaterialAnimHandleGetMaterial(muiMaterialAnimId);
    if (muiMaterialAnimId == kMaterialAnimHandleInvalid || uiMaterial >= uiCount ||
        !ppMaterials[uiMaterial])
        return nullptr;
    const auto& anims = ppMaterials[uiMaterial]->mppMatAnims;
    const u32 uiAnim = MaterialAnimHandleGetIdx(muiMaterialAnimId);
    return uiAnim < anims.GetCount() ? &anims[uiAnim] : nullptr;
}

void ANMaterialAnim::Update(float fDeltaT, GRMaterial* const* ppMaterials, u32 uiCount,
                            GameObjHandle hOwner)
{
    const GRMaterialAnimation* pAnim = GetMaterialAnimation(ppMaterials, uiCount);
    const bool bPaused = muiAnimFlags & kFlag_Paused;
    if (!pAnim || (bPaused && !(muiAnimFlags & kFlag_ApplyOnce)))
        return;

    if (muiAnimFlags & kFlag_ClearResult)
        mAnimResult = {};
    // Values not written this time stay in the result, but without their flag.
    mAnimResult.uiFlags = 0;
    muiAnimFlags &= ~(kFlag_ApplyOnce | kFlag_ClearResult);

    bool bRunning = false;
    // The loop must not stop at the first running channel, since each call also moves a cursor.
    // With channels of 1 and 2 seconds, the end of the shorter one alone does not finish the
    // animation.
    for (const MaterialAnimChannel& channel : pAnim->mpChannels)
        bRunning |= UpdateChannel(channel, bPaused ? 0.0f : fDeltaT * mfSpeedScale);
    if (!bRunning)
        Finish(hOwner);
}

ANMaterialAnim::Cursor* ANMaterialAnim::GetCursor(const MaterialAnimChannel& channel)
{
    if (channel.kType == kCMMaterialAnimationType_UV)
        return channel.uiChannel < kUVCount ? &mCursors[channel.uiChannel] : nullptr;
    if (channel.kType == kCMMaterialAnimationType_Color)
        return channel.uiChannel < kColorCount ? &mCursors[kUVCount + channel.uiChannel] : nullptr;
    // The remaining types share the cursors after the colours. A type numbered below AlphaTest
    // wraps to a huge unsigned value and fails the same check.
    const u32 uiSingle = channel.kType - kCMMaterialAnimationType_AlphaTest;
    return uiSingle < kSingleCount ? &mCursors[kUVCount + kColorCount + uiSingle] : nullptr;
}

bool ANMaterialAnim::UpdateChannel(const MaterialAnimChannel& channel, float fDeltaT)
{
    const std::span<const Key> keys = channel.pKeyFrameData.Span();
    Cursor* pCursor = GetCursor(channel);
    if (keys.empty() || !pCursor)
        return false;

    float fTime = pCursor->fTime + fDeltaT;
    if (fTime < 0.0f || fTime > keys.back().fTime) {
        if (!(muiAnimFlags & kFlag_Loop)) {
            const Key& end = fTime < 0.0f ? keys.front() : keys.back();
            // Passing the same key twice makes the factor 0, which yields exactly that key's
            // value.
            WriteChannel(channel, {end, end, fTime}, mAnimResult);
            return false;
        }
        // Each channel loops at its own last key: with that at 2 seconds, 2.2 goes on from 0.2. A
        // looping channel that has keys and a cursor never reports an end, until Play clears
        // kFlag_Loop to let a queued animation in.
        fTime = Wrap(fTime, keys.back().fTime);
    }

    const u32 uiPrev = FindPrevKey(keys, fTime, pCursor->uiLastPrev);
    *pCursor = {fTime, uiPrev};
    WriteChannel(channel, {keys[uiPrev], keys[BUMin<size_t>(uiPrev + 1, keys.size() - 1)], fTime},
                 mAnimResult);
    return true;
}

void ANMaterialAnim::Finish(GameObjHandle hOwner)
{
    if (static_cast<s32>(mhNotifyObjHandle) > 0) {
        // The material's index goes out as the signed half-word it is in the handle.
        const auto uiMaterial = static_cast<u32>(
            static_cast<s32>(static_cast<s16>(MaterialAnimHandleGetMaterial(muiMaterialAnimId))));
        ANMaterialAnimEnd_MsgData data = {muiMaterialAnimId, uiMaterial, hOwner, mNext.hAnim};
        // Makes Play store a request in mNext instead of starting it, as the Stop below would wipe
        // a fresh start.
        muiAnimFlags |= kFlag_InEndMessage;
        gpGameObjMgrPtr->SendMessage(mhNotifyObjHandle, kMessage_MaterialAnimEnd, &data);
    }

    // Keeps mNext, which the receiver may just have filled. The waiting animation starts on reset
    // cursors at the next Update; time left over from this step is not carried into it.
    Stop(true, true);
    if (mNext.hAnim != kMaterialAnimHandleInvalid) {
        muiMaterialAnimId = mNext.hAnim;
        muiAnimFlags = mNext.uiFlags;
        mhNotifyObjHandle = mNext.hNotify;
        mNext = {};
    }
}
