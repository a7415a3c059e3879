#include "Platform/Assert.h"
#include "Platform/Sound/SKKit.h"
#include "Platform/Sound/SKPosition.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr u32 kDecodeFrames = 512;
constexpr float kObstructionDB = 12.0f; ///< Direct sound lost to full obstruction.
constexpr float kOcclusionDB = 18.0f;   ///< Direct and sent sound lost to full occlusion.
constexpr float kObstructedLowPass = 50.0f;

/// The kit's own generator for random containers: the same choices in every run.
u32 NextRandom(SKKit& kit)
{
    kit.uiRandom = kit.uiRandom * 1103515245u + 12345u;
    return kit.uiRandom >> 8;
}

const SKNode* Choose(SKKit& kit, const SKNode& node, const SKGameObject& object)
{
    if (node.eType == kSKNode_Random) {
        u64 uiTotal = 0;
        for (const SKChoice& child : node.children)
            uiTotal += child.uiValue;
        if (uiTotal == 0)
            return node.children[NextRandom(kit) % node.children.size()].pNode;
        u64 uiPick = NextRandom(kit) % uiTotal;
        for (const SKChoice& child : node.children) {
            if (uiPick < child.uiValue)
                return child.pNode;
            uiPick -= child.uiValue;
        }
        return node.children.back().pNode;
    }
    const auto& values = node.bStateGroup ? kit.states : object.switches;
    const auto found = values.find(node.uiGroupID);
    if (found != values.end()) {
        for (const SKChoice& child : node.children) {
            if (child.uiValue == found->second)
                return child.pNode;
        }
    }
    return node.pDefault;
}

/// Finds what a sound plays: loose media first, then a bank's, then a stream.
bool AttachMedia(SKKit& kit, SKVoice& voice, const SKNode& leaf)
{
    SKMediaFile* pFile = nullptr;
    if (auto loose = kit.looseMedia.find(leaf.uiMediaID); loose != kit.looseMedia.end())
        pFile = loose->second.get();
    else if (auto held = kit.embeddedMedia.find(leaf.uiMediaID); held != kit.embeddedMedia.end())
        pFile = held->second.get();
    if (pFile != nullptr) {
        ++pFile->uiUsers;
        voice.pMedia = pFile;
        voice.info = pFile->info;
        voice.bInfoKnown = true;
        voice.memory = std::make_unique<SKMemorySource>(
            pFile->bytes.subspan(pFile->info.uiDataOffset, pFile->info.uiDataSize));
        voice.decoder = SKMakeDecoder(voice.info, *voice.memory);
        return true;
    }
    const auto declared = kit.bankMedia.find(leaf.uiMediaID);
    if (declared == kit.bankMedia.end() || !(declared->second->eFlags & kSKMedia_Streamed))
        return false;
    const u32 uiMaxStreams = kit.device.uIOMemorySize / AK_STREAM_BUFFER_SIZE;
    if (kit.pDevice == nullptr || kit.pResolver == nullptr || kit.uiStreams >= uiMaxStreams)
        return false;
    ++kit.uiStreams;
    const u32 uiGranularity = std::min<u32>(kit.device.uGranularity, AK_STREAM_BUFFER_SIZE / 2);
    voice.stream = std::make_unique<SKStream>(leaf.uiMediaID, uiGranularity, voice.uiPasses != 1);
    return true;
}

void StartLeaf(SKKit& kit, SKPlaying& playing, SKGameObject& object, const SKBank& bank,
               std::vector<const SKNode*> path, const SKNode* pSwitch, const SKNode* pChosen)
{
    const SKNode& leaf = *path.back();
    auto voice = std::make_unique<SKVoice>();
    voice->pPlaying = &playing;
    voice->pObject = &object;
    voice->pBank = &bank;
    voice->pSwitch = pSwitch;
    voice->pChosen = pChosen;
    voice->uiPasses = leaf.uiLoopCount;
    voice->path = std::move(path);
    switch (leaf.eType) {
    case kSKNode_Sound:
        if (!AttachMedia(kit, *voice, leaf))
            return;
        break;
    case kSKNode_Silence:
        voice->uiSilenceFrames =
            static_cast<u64>(std::llround(leaf.fSilenceSeconds * double{AK_SAMPLE_RATE}));
        voice->info.uiSampleRate = AK_SAMPLE_RATE;
        voice->info.uiChannels = 1;
        voice->info.uiFrames = std::max<u64>(voice->uiSilenceFrames, 1);
        voice->bInfoKnown = true;
        break;
    case kSKNode_AudioInput:
        voice->bInput = true;
        voice->uiPasses = 1;
        break;
    default: return;
    }
    ++playing.uiVoices;
    ++object.uiVoices;
    kit.voices.push_back(std::move(voice));
}

void Descend(SKKit& kit, SKPlaying& playing, SKGameObject& object, const SKBank& bank,
             std::vector<const SKNode*> path, const SKNode* pSwitch, const SKNode* pChosen)
{
    const SKNode& node = *path.back();
    if (node.eType != kSKNode_Random && node.eType != kSKNode_Switch) {
        StartLeaf(kit, playing, object, bank, std::move(path), pSwitch, pChosen);
        return;
    }
    const SKNode* pChild = Choose(kit, node, object);
    if (pChild == nullptr)
        return;
    if (node.eType == kSKNode_Switch && node.bContinuous)
        pSwitch = &node, pChosen = pChild;
    path.push_back(pChild);
    Descend(kit, playing, object, bank, std::move(path), pSwitch, pChosen);
}

struct SKVoiceMix {
    float fVolumeDB = 0.0f;
    float fPitchCents = 0.0f;
    float fLowPass = 0.0f;
    bool bPositional = false;
    const SKAttenuation* pAttenuation = nullptr;
    AkUniqueID uiBus = 0;
};

SKVoiceMix Properties(const SKKit& kit, const SKVoice& voice)
{
    SKVoiceMix mix;
    for (const SKNode* pNode : voice.path) {
        mix.fVolumeDB += pNode->fVolumeDB;
        mix.fPitchCents += pNode->fPitchCents;
        mix.fLowPass += pNode->fLowPass;
        mix.bPositional |= (pNode->eFlags & kSKNodeFlag_Positional) != 0;
        if (pNode->pAttenuation != nullptr)
            mix.pAttenuation = pNode->pAttenuation;
        if (pNode->uiBusID != 0)
            mix.uiBus = pNode->uiBusID;
        for (const SKStateVolume& state : pNode->states) {
            const auto current = kit.states.find(state.uiGroupID);
            if (current != kit.states.end() && current->second == state.uiStateID)
                mix.fVolumeDB += state.fVolumeDB;
        }
        for (const SKParameterCurve& parameter : pNode->parameters) {
            const float fValue =
                SKEvaluate(parameter.pCurve->points,
                           SKParameterValue(kit, *voice.pObject, parameter.uiParameterID));
            switch (parameter.eProperty) {
            case kSKProperty_VolumeDB: mix.fVolumeDB += fValue; break;
            case kSKProperty_PitchCents: mix.fPitchCents += fValue; break;
            case kSKProperty_LowPass: mix.fLowPass += fValue; break;
            }
        }
    }
    mix.fPitchCents = std::clamp(mix.fPitchCents, -4800.0f, 4800.0f);
    return mix;
}

float Dot(const AkVector& a, const AkVector& b)
{
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

/// The gains of one voice for each channel, summed over the listeners that hear its object,
/// and the gain of its sends.
///   Pan: p = direction · side (the side is the listener's right), θ = (p + 1)·π/4,
///   left = cos θ, right = sin θ.
///   Level: 10^((volume + attenuation(distance) − 12·obstruction − 18·occlusion) / 20).
struct SKGains {
    float fChannel[2] = {0.0f, 0.0f};
    float fSend = 0.0f;
    float fLowPass = 0.0f;
};

SKGains Gains(const SKKit& kit, const SKVoice& voice, const SKVoiceMix& mix)
{
    SKGains gains;
    const float fBase = SKDecibelsToGain(mix.fVolumeDB) * voice.fInputGain;
    gains.fLowPass = mix.fLowPass;
    if (!mix.bPositional) {
        gains.fChannel[0] = gains.fChannel[1] = gains.fSend = fBase;
        return gains;
    }
    const SKGameObject& object = *voice.pObject;
    for (u32 l = 0; l < AK_NUM_LISTENERS; ++l) {
        if (!(object.uiListenerMask & (1u << l)))
            continue;
        const SKListener& listener = kit.listeners[l];
        const AkVector d{object.position.Position.X - listener.position.Position.X,
                         object.position.Position.Y - listener.position.Position.Y,
                         object.position.Position.Z - listener.position.Position.Z};
        const float fDistance = std::sqrt(Dot(d, d));
        float fDB = 0.0f;
        if (mix.pAttenuation != nullptr) {
            fDB += SKEvaluate(mix.pAttenuation->pVolume->points, fDistance);
            if (mix.pAttenuation->pLowPass != nullptr)
                gains.fLowPass = std::max(
                    gains.fLowPass, SKEvaluate(mix.pAttenuation->pLowPass->points, fDistance));
        }
        const float fObstruction = object.fObstruction[l];
        const float fOcclusion = object.fOcclusion[l];
        gains.fLowPass =
            std::max(gains.fLowPass, std::max(fObstruction, fOcclusion) * kObstructedLowPass);
        const float fSend = fBase * SKDecibelsToGain(fDB - kOcclusionDB * fOcclusion);
        const float fDirect = fBase * SKDecibelsToGain(fDB - kObstructionDB * fObstruction -
                                                       kOcclusionDB * fOcclusion);
        float fLeft = 1.0f;
        float fRight = 1.0f;
        if (listener.bSpatialized) {
            const AkVector& side = listener.position.OrientationSide;
            const float fSideLength = std::sqrt(Dot(side, side));
            float fPan = 0.0f;
            if (fDistance > 1e-6f && fSideLength > 1e-6f)
                fPan = std::clamp(Dot(d, side) / (fDistance * fSideLength), -1.0f, 1.0f);
            const float fTheta = (fPan + 1.0f) * std::numbers::pi_v<float> / 4.0f;
            fLeft = std::cos(fTheta);
            fRight = std::sin(fTheta);
        }
        gains.fChannel[0] += fDirect * fLeft * SKDecibelsToGain(listener.fOffsetDB[0]);
        gains.fChannel[1] += fDirect * fRight * SKDecibelsToGain(listener.fOffsetDB[1]);
        gains.fSend = std::max(gains.fSend, fSend);
    }
    return gains;
}

bool Same(float a, float b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}
bool Same(const AkVector& a, const AkVector& b)
{
    return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z);
}

/// `Gains`, taken from the voice's memo where all that it reads is what it was.
SKGains MemoGains(const SKKit& kit, SKVoice& voice, const SKVoiceMix& mix)
{
    SKVoiceMemo& memo = voice.memo;
    const SKGameObject& object = *voice.pObject;
    const auto heard = [&](u32 l) {
        const SKListener& listener = kit.listeners[l];
        return SKVoiceMemo::Heard{.position = listener.position.Position,
                                  .side = listener.position.OrientationSide,
                                  .bSpatialized = listener.bSpatialized,
                                  .fOffsetDB = {listener.fOffsetDB[0], listener.fOffsetDB[1]},
                                  .fObstruction = object.fObstruction[l],
                                  .fOcclusion = object.fOcclusion[l]};
    };
    bool bSame = memo.bGains && Same(memo.fVolumeDB, mix.fVolumeDB) &&
                 Same(memo.fLowPass, mix.fLowPass) && Same(memo.fInputGain, voice.fInputGain) &&
                 memo.bPositional == mix.bPositional && memo.pAttenuation == mix.pAttenuation;
    if (bSame && mix.bPositional) {
        bSame = Same(memo.position, object.position.Position) &&
                memo.uiListenerMask == object.uiListenerMask;
        for (u32 l = 0; l < AK_NUM_LISTENERS && bSame; ++l) {
            if (!(object.uiListenerMask & (1u << l)))
                continue;
            const SKVoiceMemo::Heard now = heard(l);
            const SKVoiceMemo::Heard& then = memo.heard[l];
            bSame = Same(then.position, now.position) && Same(then.side, now.side) &&
                    then.bSpatialized == now.bSpatialized &&
                    Same(then.fOffsetDB[0], now.fOffsetDB[0]) &&
                    Same(then.fOffsetDB[1], now.fOffsetDB[1]) &&
                    Same(then.fObstruction, now.fObstruction) &&
                    Same(then.fOcclusion, now.fOcclusion);
        }
    }
    SKGains gains;
    if (bSame) {
        gains.fChannel[0] = memo.fChannel[0];
        gains.fChannel[1] = memo.fChannel[1];
        gains.fSend = memo.fSend;
        gains.fLowPass = memo.fGainsLowPass;
        return gains;
    }
    gains = Gains(kit, voice, mix);
    memo.bGains = true;
    memo.fVolumeDB = mix.fVolumeDB;
    memo.fLowPass = mix.fLowPass;
    memo.fInputGain = voice.fInputGain;
    memo.bPositional = mix.bPositional;
    memo.pAttenuation = mix.pAttenuation;
    memo.position = object.position.Position;
    memo.uiListenerMask = object.uiListenerMask;
    for (u32 l = 0; l < AK_NUM_LISTENERS; ++l)
        memo.heard[l] = heard(l);
    memo.fChannel[0] = gains.fChannel[0];
    memo.fChannel[1] = gains.fChannel[1];
    memo.fSend = gains.fSend;
    memo.fGainsLowPass = gains.fLowPass;
    return gains;
}

/// Decodes until the frame after `uiFrame` is there. False if the source ran dry first.
bool FillSource(SKKit& kit, SKVoice& voice, u64 uiFrame)
{
    const u32 uiChannels = voice.info.uiChannels;
    while (voice.uiDecodedEnd <= uiFrame + 1) {
        if (voice.bInput)
            return false;
        float* frames = voice.source.Reserve(size_t{kDecodeFrames} * uiChannels);
        u32 uiGot = 0;
        if (voice.decoder != nullptr) {
            uiGot = voice.decoder->Decode(frames, kDecodeFrames);
            if (uiGot == 0 && voice.decoder->Ended()) {
                // The media reader refuses a file without frames, and silence has at least one.
                BUAssert(voice.info.uiFrames != 0);
                const u64 uiPass = voice.uiDecodedEnd / voice.info.uiFrames;
                if (voice.uiPasses != 0 && uiPass >= voice.uiPasses)
                    return true; // Past the last pass: silence beyond it.
                if (!voice.decoder->Restart())
                    return true;
                continue;
            }
            if (uiGot == 0)
                return false;
        } else {
            // Silence.
            uiGot = kDecodeFrames;
            std::fill(frames, frames + uiGot * uiChannels, 0.0f);
        }
        voice.source.Commit(size_t{uiGot} * uiChannels);
        voice.uiDecodedEnd += uiGot;
    }
    (void)kit;
    return true;
}

void Callback(SKKit& kit, const SKVoice& voice, AkCallbackType eType, SKPendingCallback callback)
{
    const SKPlaying& playing = *voice.pPlaying;
    if (!(playing.uiFlags & eType) || playing.pfnCallback == nullptr)
        return;
    callback.eType = eType;
    callback.pfnCallback = playing.pfnCallback;
    callback.pCookie = playing.pCookie;
    callback.uiObject = playing.uiObject;
    callback.uiPlaying = playing.uiID;
    callback.uiEvent = playing.uiEventID;
    kit.callbacks.push_back(std::move(callback));
}

/// Markers of the frames that the block played, [from, to).
void PassMarkers(SKKit& kit, SKVoice& voice, u64 uiFrom, u64 uiTo)
{
    const auto& markers = voice.info.markers;
    if (markers.empty() || voice.info.uiFrames == 0)
        return;
    const u64 uiLength = voice.info.uiFrames;
    for (;;) {
        if (voice.uiNextMarker >= markers.size()) {
            ++voice.uiMarkerPass;
            voice.uiNextMarker = 0;
        }
        if (voice.uiPasses != 0 && voice.uiMarkerPass >= voice.uiPasses)
            return;
        const SKMarker& marker = markers[voice.uiNextMarker];
        const u64 uiAt = voice.uiMarkerPass * uiLength + marker.uiFrame;
        if (uiAt >= uiTo)
            return;
        ++voice.uiNextMarker;
        if (uiAt < uiFrom)
            continue;
        Callback(kit, voice, AK_Marker,
                 {.uiMarker = marker.uiID,
                  .uiMarkerFrame = marker.uiFrame,
                  .label = marker.label,
                  .bHasLabel = !marker.label.empty()});
    }
}

SKBusState& BusOf(SKKit& kit, AkUniqueID uiID)
{
    const auto found = kit.buses.find(uiID);
    return found != kit.buses.end() ? *found->second : *kit.buses.at(0);
}

/// What one block of one voice needs in its inner loop.
struct SKRun {
    const float* pSource = nullptr;
    u64 uiBase = 0;
    u64 uiEnd = 0;
    u64 uiTotal = 0;
    double dAt = 0.0;
    double dRatio = 1.0;
    float fAlpha = 0.0f;
    float* pLow = nullptr;
    float* pDry = nullptr;
    u32 uiFrames = 0;
    bool bPlain = false; ///< The plain loops alone.
    float fDry0[2] = {};
    float fDry1[2] = {};
    u32 uiSends = 0;
    float* pSend[AK_MAX_AUX_PER_OBJ] = {};
    float fSend0[AK_MAX_AUX_PER_OBJ] = {};
    float fSend1[AK_MAX_AUX_PER_OBJ] = {};
};

/// The source at one output frame: between two source frames, filtered.
template <u32 kChannels, bool bFilter>
inline void ResampleFrame(const SKRun& run, const float* pA, bool bNextThere, float fFrac,
                          float* pLow, float* pLeft, float* pRight)
{
    float s[kChannels];
    for (u32 c = 0; c < kChannels; ++c) {
        const float fNext = bNextThere ? pA[kChannels + c] : 0.0f;
        s[c] = pA[c] + (fNext - pA[c]) * fFrac;
        if constexpr (bFilter) {
            pLow[c] += run.fAlpha * (s[c] - pLow[c]);
            s[c] = pLow[c];
        }
    }
    *pLeft = s[0];
    if constexpr (kChannels == 2)
        *pRight = s[1];
}

#if defined(__SSE2__)
/// Four output frames from their source frames `i0` to `i3`, counted from the first one decoded,
/// and their fractions.
template <u32 kChannels>
inline void ResampleFour(const float* pSource, u64 i0, u64 i1, u64 i2, u64 i3, __m128 fFrac,
                         float* pLeft, float* pRight)
{
    const auto at = [&](u64 i) { return pSource + i * kChannels; };
    if constexpr (kChannels == 1) {
        // Each frame and its successor: one 8-byte load.
        const auto pair = [&](u64 i) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(i)));
        };
        const __m128 q01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i0), pair(i1)));
        const __m128 q23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(i2), pair(i3)));
        const __m128 a = _mm_shuffle_ps(q01, q23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps(q01, q23, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(pLeft, _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fFrac)));
    } else {
        // Each frame and its successor: left, right, next left, next right.
        const __m128 v0 = _mm_loadu_ps(at(i0)), v1 = _mm_loadu_ps(at(i1));
        const __m128 v2 = _mm_loadu_ps(at(i2)), v3 = _mm_loadu_ps(at(i3));
        const __m128 a01 = _mm_movelh_ps(v0, v1), a23 = _mm_movelh_ps(v2, v3);
        const __m128 b01 = _mm_movehl_ps(v1, v0), b23 = _mm_movehl_ps(v3, v2);
        const __m128 aL = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 aR = _mm_shuffle_ps(a01, a23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 bL = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 bR = _mm_shuffle_ps(b01, b23, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(pLeft, _mm_add_ps(aL, _mm_mul_ps(_mm_sub_ps(bL, aL), fFrac)));
        _mm_storeu_ps(pRight, _mm_add_ps(aR, _mm_mul_ps(_mm_sub_ps(bR, aR), fFrac)));
    }
}

/// Groups of four frames whose positions are stepped in units of their last place (see
/// `SKPositionSteps`), while those steps stand for the sums and each group's last frame lies
/// below `uiSafe`; from frame `f`, returning the frame after the last one made. Positions,
/// frames and fractions carry no chain from one group to the next but an integer add.
template <u32 kChannels>
u32 ResampleSteps(const SKRun& run, SKPositionSteps& steps, u64 uiSafe, u32 f, float* pLeft,
                  float* pRight)
{
    constexpr s64 kLimit = SKPositionSteps::kLimit;
    const s64 d = steps.iStep;
    const u32 uiShift = steps.uiShift;
    // The groups that fit: each one's four positions and the next within the range, and its last
    // frame below `uiSafe`, that is its last position below the safe frame's first unit.
    const s64 iSafe =
        uiSafe >= (u64{1} << (53 - uiShift)) ? kLimit : static_cast<s64>(uiSafe << uiShift);
    const s64 iRoom = iSafe - steps.iUnits - 3 * d;
    u64 uiGroups = (run.uiFrames - f) / 4;
    if (iRoom <= 0)
        uiGroups = 0;
    else if (d > 0)
        uiGroups = std::min({uiGroups, static_cast<u64>((kLimit - 1 - steps.iUnits) / (4 * d)),
                             static_cast<u64>((iRoom + 4 * d - 1) / (4 * d))});
    // Units from the first decoded frame on, whose whole frames are then the offsets into the
    // source. The fraction of a frame: the units below the frame's, as a double (exact below
    // 2^52, by the bits of 2^52 + n less 2^52), times one unit, a power of two.
    s64 p = steps.iUnits - (static_cast<s64>(run.uiBase) << uiShift);
    const __m128i mask = _mm_set1_epi64x((s64{1} << uiShift) - 1);
    const __m128i magic = _mm_set1_epi64x(0x4330000000000000);
    const __m128d dMagic = _mm_set1_pd(0x1p52);
    const __m128d unit = _mm_set1_pd(SKPositionSteps::Power(-static_cast<int>(uiShift)));
    const __m128i step4 = _mm_set1_epi64x(4 * d);
    __m128i p01 = _mm_set_epi64x(p + d, p);
    __m128i p23 = _mm_set_epi64x(p + 3 * d, p + 2 * d);
    const auto part = [&](__m128i units) {
        const __m128i bits = _mm_or_si128(_mm_and_si128(units, mask), magic);
        return _mm_mul_pd(_mm_sub_pd(_mm_castsi128_pd(bits), dMagic), unit);
    };
    for (u64 g = 0; g < uiGroups; ++g, f += 4) {
        const u64 i0 = static_cast<u64>(p >> uiShift), i1 = static_cast<u64>((p + d) >> uiShift);
        const u64 i2 = static_cast<u64>((p + 2 * d) >> uiShift);
        const u64 i3 = static_cast<u64>((p + 3 * d) >> uiShift);
        const __m128 fFrac = _mm_movelh_ps(_mm_cvtpd_ps(part(p01)), _mm_cvtpd_ps(part(p23)));
        ResampleFour<kChannels>(run.pSource, i0, i1, i2, i3, fFrac, pLeft + f, pRight + f);
        p += 4 * d;
        p01 = _mm_add_epi64(p01, step4);
        p23 = _mm_add_epi64(p23, step4);
    }
    steps.iUnits += static_cast<s64>(uiGroups) * 4 * d;
    return f;
}

/// The unfiltered part of `Resample` below its safe position, four frames at a time: the
/// same positions as the sums one after the other, and the same interpolation in each lane, so
/// the same bits. Returns the frames made and leaves `dAt` at the next one.
template <u32 kChannels>
u32 ResampleSafe(const SKRun& run, double& dAt, double dSafe, float* pLeft, float* pRight)
{
    const double dRatio = run.dRatio;
    const u64 uiSafe = static_cast<u64>(dSafe);
    u32 f = 0;
    while (f + 4 <= run.uiFrames) {
        SKPositionSteps steps;
        if (steps.Start(dAt, dRatio)) {
            const u32 uiFrom = f;
            f = ResampleSteps<kChannels>(run, steps, uiSafe, f, pLeft, pRight);
            dAt = steps.Position();
            if (f != uiFrom)
                continue;
        }
        // Where the steps cannot stand for the sums (a position below one frame, a ratio halfway
        // between two units, the edge of the range), the sums themselves, for one group.
        const double p0 = dAt, p1 = p0 + dRatio, p2 = p1 + dRatio, p3 = p2 + dRatio;
        if (!(p3 < dSafe))
            break;
        dAt = p3 + dRatio;
        const s64 i0 = static_cast<s64>(p0), i1 = static_cast<s64>(p1);
        const s64 i2 = static_cast<s64>(p2), i3 = static_cast<s64>(p3);
        const __m128d f01 = _mm_sub_pd(
            _mm_setr_pd(p0, p1), _mm_setr_pd(static_cast<double>(i0), static_cast<double>(i1)));
        const __m128d f23 = _mm_sub_pd(
            _mm_setr_pd(p2, p3), _mm_setr_pd(static_cast<double>(i2), static_cast<double>(i3)));
        const __m128 fFrac = _mm_movelh_ps(_mm_cvtpd_ps(f01), _mm_cvtpd_ps(f23));
        const u64 uiBase = run.uiBase;
        ResampleFour<kChannels>(run.pSource, static_cast<u64>(i0) - uiBase,
                                static_cast<u64>(i1) - uiBase, static_cast<u64>(i2) - uiBase,
                                static_cast<u64>(i3) - uiBase, fFrac, pLeft + f, pRight + f);
        f += 4;
    }
    return f;
}
#endif

/// Resamples and filters into `pLeft` and `pRight` until the block ends, the sound ends or its
/// source runs dry (then the voice waits, silent, where it is); returns the frames made. While
/// the position stays below the last frame that has a decoded successor, no frame needs a
/// bound check.
template <u32 kChannels, bool bFilter>
u32 Resample(SKRun& run, float* pLeft, float* pRight)
{
    float fLow[2] = {run.pLow[0], run.pLow[1]};
    double dAt = run.dAt;
    u32 f = 0;
    const u64 uiSafeEnd = std::min(run.uiEnd, run.uiTotal);
    if (uiSafeEnd > run.uiBase + 1) {
        const double dSafe = static_cast<double>(uiSafeEnd - 1);
#if defined(__SSE2__)
        if constexpr (!bFilter) {
            if (!run.bPlain)
                f = ResampleSafe<kChannels>(run, dAt, dSafe, pLeft, pRight);
        }
#endif
        for (; f < run.uiFrames && dAt < dSafe; ++f) {
            const s64 iFrame = static_cast<s64>(dAt);
            const float fFrac = static_cast<float>(dAt - static_cast<double>(iFrame));
            const float* pA = run.pSource + (static_cast<u64>(iFrame) - run.uiBase) * kChannels;
            ResampleFrame<kChannels, bFilter>(run, pA, true, fFrac, fLow, pLeft + f, pRight + f);
            dAt += run.dRatio;
        }
    }
    for (; f < run.uiFrames; ++f) {
        const u64 uiFrame = static_cast<u64>(dAt);
        if (uiFrame >= run.uiTotal)
            break;
        const bool bNextThere = uiFrame + 1 < run.uiEnd;
        if (!bNextThere && uiFrame + 1 < run.uiTotal)
            break;
        const float fFrac = static_cast<float>(dAt - static_cast<double>(uiFrame));
        const float* pA = run.pSource + (uiFrame - run.uiBase) * kChannels;
        ResampleFrame<kChannels, bFilter>(run, pA, bNextThere, fFrac, fLow, pLeft + f, pRight + f);
        dAt += run.dRatio;
    }
    run.dAt = dAt;
    run.pLow[0] = fLow[0];
    run.pLow[1] = fLow[1];
    return f;
}

/// Adds n frames into a stereo mix with gains ramped linearly across the block of `uiFrames`.
void AddRampedPlain(float* __restrict pMix, const float* __restrict pLeft,
                    const float* __restrict pRight, u32 n, u32 uiFrames, const float (&fFrom)[2],
                    const float (&fTo)[2])
{
    const float fStep = 1.0f / static_cast<float>(uiFrames);
    const float fLeft0 = fFrom[0], fLeftD = fTo[0] - fFrom[0];
    const float fRight0 = fFrom[1], fRightD = fTo[1] - fFrom[1];
    if (fLeftD == 0.0f && fRightD == 0.0f) {
        for (size_t f = 0; f < n; ++f) {
            pMix[2 * f] += pLeft[f] * fLeft0;
            pMix[2 * f + 1] += pRight[f] * fRight0;
        }
        return;
    }
    // The frame number converts to a float exactly (blocks are far below 2^24 frames); taken from
    // the counter, not summed in a float, so that the loop has no carried dependency; a 64-bit
    // index cannot wrap, so the compiler may take the interleaved stores as contiguous.
    for (size_t f = 0; f < n; ++f) {
        const float t = static_cast<float>(f) * fStep;
        pMix[2 * f] += pLeft[f] * (fLeft0 + fLeftD * t);
        pMix[2 * f + 1] += pRight[f] * (fRight0 + fRightD * t);
    }
}

#if defined(__SSE2__)
/// `AddRampedPlain`'s loops four frames at a time, each lane the same sums in the same order.
template <bool bRamped, bool bMono>
void AddRampedSse2(float* __restrict pMix, const float* __restrict pLeft,
                   const float* __restrict pRight, size_t n, float fStep, const float (&fFrom)[2],
                   const float (&fDelta)[2])
{
    const __m128 g0 = _mm_setr_ps(fFrom[0], fFrom[1], fFrom[0], fFrom[1]);
    const __m128 gD = _mm_setr_ps(fDelta[0], fDelta[1], fDelta[0], fDelta[1]);
    const __m128 step = _mm_set1_ps(fStep);
    // Frame numbers of the lanes, as floats: exact, as blocks are far below 2^24 frames.
    __m128 t01 = _mm_setr_ps(0.0f, 0.0f, 1.0f, 1.0f);
    __m128 t23 = _mm_setr_ps(2.0f, 2.0f, 3.0f, 3.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    size_t f = 0;
    for (; f + 4 <= n; f += 4) {
        // A mono source is one plane for both sides: loaded once.
        const __m128 l = _mm_loadu_ps(pLeft + f), r = bMono ? l : _mm_loadu_ps(pRight + f);
        __m128 s01 = _mm_unpacklo_ps(l, r), s23 = _mm_unpackhi_ps(l, r);
        if constexpr (bRamped) {
            s01 = _mm_mul_ps(s01, _mm_add_ps(g0, _mm_mul_ps(gD, _mm_mul_ps(t01, step))));
            s23 = _mm_mul_ps(s23, _mm_add_ps(g0, _mm_mul_ps(gD, _mm_mul_ps(t23, step))));
            t01 = _mm_add_ps(t01, four);
            t23 = _mm_add_ps(t23, four);
        } else {
            s01 = _mm_mul_ps(s01, g0);
            s23 = _mm_mul_ps(s23, g0);
        }
        float* pOut = pMix + 2 * f;
        _mm_storeu_ps(pOut, _mm_add_ps(_mm_loadu_ps(pOut), s01));
        _mm_storeu_ps(pOut + 4, _mm_add_ps(_mm_loadu_ps(pOut + 4), s23));
    }
    for (; f < n; ++f) {
        const float t = static_cast<float>(f) * fStep;
        pMix[2 * f] += pLeft[f] * (bRamped ? fFrom[0] + fDelta[0] * t : fFrom[0]);
        pMix[2 * f + 1] += pRight[f] * (bRamped ? fFrom[1] + fDelta[1] * t : fFrom[1]);
    }
}
#endif

void AddRamped([[maybe_unused]] bool bPlain, float* pMix, const float* pLeft, const float* pRight,
               u32 n, u32 uiFrames, const float (&fFrom)[2], const float (&fTo)[2])
{
#if defined(__SSE2__)
    if (!bPlain) {
        const float fStep = 1.0f / static_cast<float>(uiFrames);
        const float fDelta[2] = {fTo[0] - fFrom[0], fTo[1] - fFrom[1]};
        const bool bConstant = fDelta[0] == 0.0f && fDelta[1] == 0.0f;
        if (pLeft == pRight && bConstant)
            AddRampedSse2<false, true>(pMix, pLeft, pRight, n, fStep, fFrom, fDelta);
        else if (pLeft == pRight)
            AddRampedSse2<true, true>(pMix, pLeft, pRight, n, fStep, fFrom, fDelta);
        else if (bConstant)
            AddRampedSse2<false, false>(pMix, pLeft, pRight, n, fStep, fFrom, fDelta);
        else
            AddRampedSse2<true, false>(pMix, pLeft, pRight, n, fStep, fFrom, fDelta);
        return;
    }
#endif
    AddRampedPlain(pMix, pLeft, pRight, n, uiFrames, fFrom, fTo);
}

/// Resamples one block of a voice and mixes it dry and into its sends.
template <u32 kChannels, bool bFilter>
void MixRun(SKRun& run, std::vector<float>& scratch)
{
    scratch.resize(3 * size_t{run.uiFrames});
    float* pLeft = scratch.data();
    // A mono source is the same on both sides: only its left plane is written.
    float* pRight = kChannels == 2 ? pLeft + run.uiFrames : pLeft;
    float* pMono = pLeft + 2 * run.uiFrames;
    const u32 n = Resample<kChannels, bFilter>(run, pLeft, pRight);
    AddRamped(run.bPlain, run.pDry, pLeft, pRight, n, run.uiFrames, run.fDry0, run.fDry1);
    if (run.uiSends == 0)
        return;
    // A send takes the sum of both sides, the same on each side of the bus.
    for (u32 f = 0; f < n; ++f)
        pMono[f] = pLeft[f] + pRight[f];
    for (u32 k = 0; k < run.uiSends; ++k) {
        const float fFrom[2] = {run.fSend0[k], run.fSend0[k]};
        const float fTo[2] = {run.fSend1[k], run.fSend1[k]};
        AddRamped(run.bPlain, run.pSend[k], pMono, pMono, n, run.uiFrames, fFrom, fTo);
    }
}
} // namespace

float SKParameterValue(const SKKit& kit, const SKGameObject& object, AkRtpcID uiID)
{
    const u64 uiNow = kit.uiMixedFrames;
    if (const auto own = object.parameters.find(uiID); own != object.parameters.end())
        return own->second.At(uiNow);
    if (const auto global = kit.globalParameters.find(uiID); global != kit.globalParameters.end())
        return global->second.At(uiNow);
    const auto fallback = kit.parameterDefaults.find(uiID);
    return fallback != kit.parameterDefaults.end() ? fallback->second : 0.0f;
}

void SKStartVoices(SKKit& kit, SKPlaying& playing, SKGameObject& object, const SKNode& node,
                   const SKBank& bank)
{
    Descend(kit, playing, object, bank, {&node}, nullptr, nullptr);
}

void SKMixVoice(SKKit& kit, SKVoice& voice, u32 uiFrames)
{
    if (!voice.bInfoKnown || voice.bEnded)
        return;
    const SKVoiceMix mix = Properties(kit, voice);
    SKVoiceMemo& memo = voice.memo;
    if (kit.bPlainLoops)
        memo = {}; // The plain path works everything out every block.
    if (!memo.bRatio || memo.uiRate != voice.info.uiSampleRate ||
        !Same(memo.fPitchCents, mix.fPitchCents)) {
        memo.bRatio = true;
        memo.uiRate = voice.info.uiSampleRate;
        memo.fPitchCents = mix.fPitchCents;
        memo.dRatio = static_cast<double>(voice.info.uiSampleRate) / AK_SAMPLE_RATE *
                      SKCentsToRatio(mix.fPitchCents);
    }
    const double dRatio = memo.dRatio;
    if (!voice.bStarted) {
        voice.bStarted = true;
        const float fMs = voice.bInput ? 0.0f
                                       : static_cast<float>(voice.info.DurationSeconds() * 1000.0 /
                                                            SKCentsToRatio(mix.fPitchCents));
        Callback(kit, voice, AK_Duration,
                 {.fDuration = fMs, .uiMedia = voice.path.back()->uiMediaID});
        PassMarkers(kit, voice, 0, 1);
    }

    const u64 uiNow = kit.uiMixedFrames;
    const float fFade0 = voice.fade.At(uiNow);
    const float fFade1 = voice.fade.At(uiNow + uiFrames);
    if (voice.bPaused)
        return;
    if (voice.bPausing && fFade1 <= 0.0f && uiNow + uiFrames >= voice.fade.uiEnd) {
        voice.bPaused = true;
        voice.bPausing = false;
    }

    const SKGains gains = MemoGains(kit, voice, mix);
    SKBusState& bus = BusOf(kit, mix.uiBus);
    bus.bActive = true;
    const SKGameObject& object = *voice.pObject;
    SKBusState* sends[AK_MAX_AUX_PER_OBJ] = {};
    float fSendTarget[AK_MAX_AUX_PER_OBJ] = {};
    for (u32 s = 0; s < object.uiSendCount; ++s) {
        const auto found = kit.buses.find(object.sends[s].auxBusID);
        if (found != kit.buses.end() && object.sends[s].fControlValue > 0.0f) {
            sends[s] = found->second.get();
            sends[s]->bActive = true;
            fSendTarget[s] = gains.fSend * object.sends[s].fControlValue;
        }
    }
    for (u32 c = 0; c < 2; ++c) {
        if (voice.fGain[c] < 0.0f)
            voice.fGain[c] = gains.fChannel[c];
    }
    for (u32 s = 0; s < AK_MAX_AUX_PER_OBJ; ++s) {
        if (voice.fSendGain[s] < 0.0f)
            voice.fSendGain[s] = fSendTarget[s];
    }
    if (!memo.bThreshold || !Same(memo.fThresholdDB, kit.fVolumeThresholdDB)) {
        memo.bThreshold = true;
        memo.fThresholdDB = kit.fVolumeThresholdDB;
        memo.fThreshold = SKDecibelsToGain(kit.fVolumeThresholdDB);
    }
    const bool bAudible =
        std::max(gains.fChannel[0], gains.fChannel[1]) * std::max(fFade0, fFade1) >=
            memo.fThreshold ||
        std::max({fSendTarget[0], fSendTarget[1], fSendTarget[2]}) > 0.0f;

    // One-pole low-pass:  y += a · (x − y),  a = 1 − exp(−2π·fc / rate),  fc = 24 kHz · 2^(−v/10).
    const float fLowPass = std::clamp(gains.fLowPass, 0.0f, 100.0f);
    const bool bFilter = fLowPass > 0.01f;
    if (!memo.bFilter || !Same(memo.fFilterLowPass, fLowPass)) {
        memo.bFilter = true;
        memo.fFilterLowPass = fLowPass;
        const float fCutoff = 24000.0f * std::exp2(-fLowPass / 10.0f);
        memo.fAlpha = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * fCutoff / AK_SAMPLE_RATE);
    }
    const float fAlpha = memo.fAlpha;

    u64 uiTotal = voice.uiPasses == 0 ? ~u64{0} : voice.uiPasses * voice.info.uiFrames;
    if (voice.bInput && voice.bInputEnded)
        uiTotal = voice.uiDecodedEnd; // An input ends with the last frame it gave.
    const double dStart = voice.dPosition;
    const u64 uiLast = static_cast<u64>(dStart + dRatio * (uiFrames - 1));
    (void)FillSource(kit, voice, std::min(uiLast, uiTotal - 1));

    SKRun run;
    run.pSource = voice.source.Data();
    run.uiBase = voice.uiSourceBase;
    run.uiEnd = voice.uiDecodedEnd;
    run.uiTotal = uiTotal;
    run.dAt = voice.dPosition;
    run.dRatio = dRatio;
    run.fAlpha = fAlpha;
    run.pLow = voice.fLow;
    run.pDry = bus.mix.data();
    run.uiFrames = uiFrames;
    run.bPlain = kit.bPlainLoops;
    // Fade and gain ramp together: linear across the block from the old values to the new.
    const float fScale = bAudible ? 1.0f : 0.0f;
    run.fDry0[0] = voice.fGain[0] * fFade0 * fScale;
    run.fDry0[1] = voice.fGain[1] * fFade0 * fScale;
    run.fDry1[0] = gains.fChannel[0] * fFade1 * fScale;
    run.fDry1[1] = gains.fChannel[1] * fFade1 * fScale;
    for (u32 k = 0; k < AK_MAX_AUX_PER_OBJ; ++k) {
        if (sends[k] == nullptr || !bAudible)
            continue;
        run.pSend[run.uiSends] = sends[k]->mix.data();
        run.fSend0[run.uiSends] = 0.5f * voice.fSendGain[k] * fFade0;
        run.fSend1[run.uiSends] = 0.5f * fSendTarget[k] * fFade1;
        ++run.uiSends;
    }
    const bool bStereo = voice.info.uiChannels == 2;
    if (bStereo)
        bFilter ? MixRun<2, true>(run, kit.scratch) : MixRun<2, false>(run, kit.scratch);
    else
        bFilter ? MixRun<1, true>(run, kit.scratch) : MixRun<1, false>(run, kit.scratch);
    voice.dPosition = run.dAt;
    voice.fGain[0] = gains.fChannel[0];
    voice.fGain[1] = gains.fChannel[1];
    for (u32 k = 0; k < AK_MAX_AUX_PER_OBJ; ++k)
        voice.fSendGain[k] = fSendTarget[k];

    PassMarkers(kit, voice, static_cast<u64>(dStart), static_cast<u64>(voice.dPosition));

    // Forget decoded frames that the position has left behind, all but the one before it.
    const u64 uiKeep = static_cast<u64>(voice.dPosition);
    if (uiKeep > voice.uiSourceBase + 1) {
        const u64 uiDrop =
            std::min<u64>(uiKeep - voice.uiSourceBase - 1, voice.uiDecodedEnd - voice.uiSourceBase);
        voice.source.DropFront(uiDrop * voice.info.uiChannels);
        voice.uiSourceBase += uiDrop;
    }

    const bool bFaded = voice.bStopping && uiNow + uiFrames >= voice.fade.uiEnd;
    const bool bInputDone = voice.bInput && voice.bInputEnded && voice.uiDecodedEnd <= uiKeep;
    const bool bDecoderFailed = [&] {
        std::string reason;
        return voice.decoder != nullptr && voice.decoder->Failed(reason);
    }();
    if (voice.stream != nullptr && !voice.bDamageSaid) {
        std::string damage = SKStreamDamage(voice);
        voice.bDamageSaid = !damage.empty();
        if (voice.bDamageSaid)
            kit.damage.push_back(std::move(damage));
    }
    if (static_cast<u64>(voice.dPosition) >= uiTotal || bFaded || bInputDone || bDecoderFailed)
        voice.bEnded = true;
}

std::string SKStreamDamage(const SKVoice& voice)
{
    std::string reason;
    const SKStream& stream = *voice.stream;
    if (stream.State() == SKStream::kState_Failed) {
        if (stream.IsDamaged())
            reason = stream.Error();
    } else if (voice.decoder != nullptr && !voice.decoder->Failed(reason)) {
        (void)voice.decoder->Damaged(reason);
    }
    if (reason.empty())
        return reason;
    char text[40];
    std::snprintf(text, sizeof(text), "streamed sound %08x: ", stream.FileID());
    return text + reason;
}

void SKReleaseMedia(SKKit&, SKMediaFile* pMedia)
{
    // Released media whose last voice this was go back to the game after the block.
    if (pMedia != nullptr)
        --pMedia->uiUsers;
}
