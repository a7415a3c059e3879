#pragma once

#include "Engine/Animation/Jobs/ANJobsBlend.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

#include <cstring>
#include <vector>

/// A pose buffer with arrays of its own, empty to begin with.
class TestPose {
public:
    explicit TestPose(u32 uiBones, u32 uiMorphs = 0)
        : mFlags((uiBones + 7) / 8), mTRS(uiBones, CMTransforms::Identity()), mMorphs(uiMorphs)
    {
        buffer.uiBonesCount = uiBones;
        buffer.fAdditiveFactor = 1.0f;
        buffer.uiMorphsCount = uiMorphs;
        buffer.puiTRSFlags = mFlags.data();
        buffer.pTRS = mTRS.data();
        buffer.pfMorphs = mMorphs.data();
        ANJobsBlend::ResetUpdate(&buffer);
    }
    TestPose(const TestPose&) = delete;

    /// Makes the bone present with that transform, and the range and content follow.
    TestPose& Set(u32 uiBone, const CMTransforms& trs)
    {
        buffer.pTRS[uiBone] = trs;
        buffer.SetBone(uiBone);
        if (!ANJobsBlend::HasContent(buffer)) {
            buffer.uiFirstUsedBone = uiBone;
            buffer.uiLastUsedBone = uiBone;
        }
        buffer.uiFirstUsedBone = BUMin(buffer.uiFirstUsedBone, uiBone);
        buffer.uiLastUsedBone = BUMax(buffer.uiLastUsedBone, uiBone);
        buffer.uiBufferFlags |= kANBufferFlag_HasContent;
        return *this;
    }
    TestPose& Additive(float fFactor)
    {
        buffer.uiBufferFlags |= kANBufferFlag_Additive;
        buffer.fAdditiveFactor = fFactor;
        return *this;
    }

    ANAnimBuffer* operator->() { return &buffer; }
    operator ANAnimBuffer&() { return buffer; }

    ANAnimBuffer buffer{};

private:
    std::vector<u8> mFlags;
    std::vector<CMTransforms> mTRS;
    std::vector<float> mMorphs;
};

/// Whether two values hold the same bytes: signed zeros and the bits of every number count.
template <class T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
