#include "Engine/Animation/Jobs/ANKFSeekIndex.h"

#include "BaseUtils/BUAssert.h"
#include "BaseUtils/Math/BUMath.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Animation/Jobs/ANKeyframeFormat.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

/// The most that one index may hold; an animation of many bones gets fewer points.
constexpr size_t kMaxIndexBytes = 128 * 1024;

constexpr u8 kNoTarget = 255;

// Where a record's header holds its flags, its morph count and the offset of the next record.
constexpr u32 kFlagsAt = 6;
constexpr u32 kMorphCountAt = 7;
constexpr u32 kNextRecordAt = 8;

/// Reads a stream record by record into states of its own, every bone and morph mapped.
class RecordReader {
public:
    RecordReader(std::span<const u8> keys, float fFrameTime, u32 uiBones, u32 uiMorphs)
        : mKeys(keys), mfFrameTime(fFrameTime), mBones(uiBones), mMorphs(uiMorphs),
          mBonesMap(BUMin<u32>(uiBones, kNoTarget)), mMorphsMap(BUMin<u32>(uiMorphs, kNoTarget))
    {
        std::iota(mBonesMap.begin(), mBonesMap.end(), u8{0});
        std::iota(mMorphsMap.begin(), mMorphsMap.end(), u8{0});
        mOut.pCurBoneKF = mBones.data();
        mOut.puiBonesMap = mBonesMap.data();
        mOut.uiBonesMapCount = static_cast<u8>(mBonesMap.size());
        mOut.pCurMorphKF = mMorphs.data();
        mOut.puiMorphsMap = mMorphsMap.data();
        mOut.uiMorphsMapCount = static_cast<u8>(mMorphsMap.size());
        mOut.pBSphereKF = &mSphere;
    }

    /// The next record, or false where a read stops for good: at the end record or the buffer's
    /// end, at a record cut short, and at one whose time is no number, which no time reaches.
    bool Next()
    {
        const u32 uiLeft = static_cast<u32>(mKeys.size()) - muiOffset;
        if (uiLeft < ANJobsKF::kFrameHeaderSize)
            return false;
        const u8* pHeader = mKeys.data() + muiOffset;
        const float fTime = LoadBigEndian<float>(pHeader);
        mbCamera = mbCamera || (pHeader[kFlagsAt] & ANKeyframeFormat::kFrame_Camera);
        if (!(fTime <= fTime))
            return false;
        const ANJobReadKF_IN in = {.fCurrentTime = fTime,
                                   .fFrameTime = mfFrameTime,
                                   .uiAnimResDataSize = uiLeft,
                                   .pAnimResData = pHeader,
                                   .uiAnimResDataOffset = muiOffset};
        const u32 uiSize = ANJobsKF::ReadRecord(in, mOut);
        if (uiSize == 0)
            return false;
        muiOffset += uiSize;
        mfLatestTime = BUMax(mfLatestTime, fTime);
        return true;
    }

    std::span<const u8> mKeys;
    float mfFrameTime;
    std::vector<ANBoneKF> mBones;
    std::vector<ANMorphKF> mMorphs;
    ANBSphereKF mSphere;
    std::vector<u8> mBonesMap;
    std::vector<u8> mMorphsMap;
    ANJobReadKF_OUT mOut;
    u32 muiOffset = 0;
    float mfLatestTime = -std::numeric_limits<float>::infinity();
    bool mbCamera = false;
};

/// The records before the end record, counted by the offset of the next record that each header
/// holds, which the reader passes over. The count only spreads the points, so an offset that does
/// not lead on within the buffer ends it there.
u32 CountRecords(std::span<const u8> keys)
{
    u32 uiCount = 0;
    for (size_t uiAt = 0; keys.size() - uiAt >= ANJobsKF::kFrameHeaderSize; ++uiCount) {
        const u8* pHeader = keys.data() + uiAt;
        if (pHeader[kMorphCountAt] == ANJobsKF::kEndRecord)
            break;
        const u32 uiNext = LoadBigEndian<u32>(pHeader + kNextRecordAt);
        if (uiNext <= uiAt || uiNext > keys.size())
            return uiCount + 1;
        uiAt = uiNext;
    }
    return uiCount;
}

} // namespace

BUOwned<ANKFSeekIndex> ANKFSeekIndex::Build(std::span<const u8> keys, float fFrameTime, u32 uiBones,
                                            u32 uiMorphs)
{
    if (keys.size() > std::numeric_limits<u32>::max() / 2)
        return {};

    const u32 uiRecords = CountRecords(keys);
    const size_t uiPointBytes = uiBones * sizeof(ANBoneKF) + uiMorphs * sizeof(ANMorphKF);
    const u32 uiMaxPoints = static_cast<u32>(
        BUMin<size_t>(kMaxPoints, kMaxIndexBytes / BUMax<size_t>(uiPointBytes, 1)));
    if (uiMaxPoints == 0)
        return {};
    const u32 uiApart = BUMax(kMinRecordsApart, (uiRecords + uiMaxPoints - 1) / uiMaxPoints);
    if (uiRecords < uiApart)
        return {};

    BUOwned<ANKFSeekIndex> pIndex(new ANKFSeekIndex);
    ANKFSeekIndex& index = *pIndex;
    index.muiBones = uiBones;
    index.muiMorphs = uiMorphs;
    const u32 uiPoints = BUMin(uiMaxPoints, uiRecords / uiApart);
    index.mPoints.reserve(uiPoints);
    index.mBones.reserve(size_t{uiPoints} * uiBones);
    index.mMorphs.reserve(size_t{uiPoints} * uiMorphs);

    // Camera keys after the last point do no harm: a read from there meets them as ever.
    RecordReader read(keys, fFrameTime, uiBones, uiMorphs);
    for (u32 uiRecord = 1; index.mPoints.size() < uiPoints && read.Next(); ++uiRecord) {
        if (uiRecord % uiApart != 0)
            continue;
        index.mPoints.push_back({read.muiOffset, read.mfLatestTime, read.mSphere});
        index.mBones.insert(index.mBones.end(), read.mBones.begin(), read.mBones.end());
        index.mMorphs.insert(index.mMorphs.end(), read.mMorphs.begin(), read.mMorphs.end());
    }
    if (read.mbCamera || index.mPoints.empty())
        return {};
    return pIndex;
}

u32 ANKFSeekIndex::Seek(float fTime, u32 uiOffset, const ANKFSeekStates& states) const
{
    if (states.uiBonesMapCount > muiBones || states.uiMorphsMapCount > muiMorphs)
        return uiOffset;
    // A read to fTime passes the points whose records before are all due: a run from the first,
    // since their latest times only grow. A time that is no number passes none.
    const auto pEnd = std::partition_point(
        mPoints.begin(), mPoints.end(), [fTime](const Point& p) { return p.fLatestTime <= fTime; });
    const u32 uiPassed = static_cast<u32>(pEnd - mPoints.begin());
    if (uiPassed == 0 || mPoints[uiPassed - 1].uiOffset <= uiOffset)
        return uiOffset;
    const bool bNextPointOnly = uiPassed < 2 || mPoints[uiPassed - 2].uiOffset <= uiOffset;
    if (uiOffset != 0 && bNextPointOnly)
        return uiOffset;
    Restore(uiPassed - 1, states);
    return mPoints[uiPassed - 1].uiOffset;
}

void ANKFSeekIndex::Restore(u32 uiPoint, const ANKFSeekStates& states) const
{
    // Only what a read puts in the slot's states is copied: bones and morphs that the object
    // lacks are read into scratch, and a morph stays as it was until a key names it.
    const ANBoneKF* pBones = mBones.data() + size_t{uiPoint} * muiBones;
    for (u32 i = 0; i < states.uiBonesMapCount; ++i) {
        if (states.puiBonesMap[i] != kNoTarget)
            states.pBones[i] = pBones[i];
    }
    const ANMorphKF* pMorphs = mMorphs.data() + size_t{uiPoint} * muiMorphs;
    for (u32 i = 0; i < states.uiMorphsMapCount; ++i) {
        if (states.puiMorphsMap[i] != kNoTarget && (pMorphs[i].uiMorphFlags & kANMorphKF_HasData))
            states.pMorphs[i] = pMorphs[i];
    }
    if (states.pSphere)
        *states.pSphere = mPoints[uiPoint].sphere;
}
