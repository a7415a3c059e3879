// A keyframe stream as an animation's slot reads it: record by record as its time comes, a frame
// at a time, into the key states of four bones and a morph that map onto an object of five bones
// and three morphs, each read followed by the pose's update. The stream may end early or hold
// nonsense; the reader must never read or step past its buffer.

#include "FuzzEngine.h"

#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include <cstring>
#include <vector>

namespace {

constexpr float kFrameTime = 1.0f / 30.0f;
/// Frames read: far more than any seed's length. A record may lie later still; it is never read.
constexpr u32 kMaxFrames = 600;
constexpr u32 kObjectBones = 5;
constexpr u32 kObjectMorphs = 3;

} // namespace

void FuzzKeyframes(std::span<const u8> input)
{
    // The reader takes its buffer as aligned as a key buffer of the disc.
    std::vector<u32> storage((input.size() + 3) / 4);
    if (!input.empty())
        std::memcpy(storage.data(), input.data(), input.size());
    const u8* pKeys = reinterpret_cast<const u8*>(storage.data());

    std::vector<u8> flags((kObjectBones + 7) / 8);
    std::vector<CMTransforms> trs(kObjectBones, CMTransforms::Identity());
    std::vector<float> morphs(kObjectMorphs);
    ANAnimBuffer buffer{};
    buffer.uiBonesCount = kObjectBones;
    buffer.uiMorphsCount = kObjectMorphs;
    buffer.fAdditiveFactor = 1.0f;
    buffer.puiTRSFlags = flags.data();
    buffer.pTRS = trs.data();
    buffer.pfMorphs = morphs.data();
    ANJobsBlend::ResetUpdate(&buffer);

    const u8 bonesMap[4] = {0, 1, 3, 255};
    const u8 morphsMap[1] = {2};
    ANBoneKF bones[4];
    ANMorphKF morphKeys[1];
    ANBSphereKF sphere;
    ANJobReadKF_OUT out;
    out.uiBonesMapCount = 4;
    out.puiBonesMap = bonesMap;
    out.pCurBoneKF = bones;
    out.uiMorphsMapCount = 1;
    out.puiMorphsMap = morphsMap;
    out.pCurMorphKF = morphKeys;
    out.pBSphereKF = &sphere;
    out.pBuffer = &buffer;

    const u32 uiSize = static_cast<u32>(input.size());
    u32 uiOffset = 0;
    for (u32 uiFrame = 0; uiFrame < kMaxFrames; ++uiFrame) {
        const float fTime = static_cast<float>(uiFrame) * kFrameTime;
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = kFrameTime,
                                   .uiAnimResDataSize = uiSize - uiOffset,
                                   .pAnimResData = pKeys + uiOffset,
                                   .uiAnimResDataOffset = uiOffset};
        out.fCurrentTime = fTime;
        out.uiOffsetChange = 0;
        out.uiReadOutFlags = {};
        ANJobsKF::JobReadKF(uiOffset < uiSize ? &in : nullptr, out);
        if (out.uiOffsetChange == ANJobReadKF_OUT::kNoOffsetChange)
            out.uiOffsetChange = 0;
        if (out.uiOffsetChange > uiSize - uiOffset)
            Fuzz::Fault("a keyframe read steps past its buffer");
        uiOffset += out.uiOffsetChange;
        if (uiOffset >= uiSize)
            break;
    }
    // Past the last record, the keys that were read still play out.
    out.fCurrentTime = static_cast<float>(kMaxFrames) * kFrameTime;
    ANJobsKF::JobReadKF(nullptr, out);
}
