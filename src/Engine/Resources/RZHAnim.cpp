/*
 * Loads a keyframed animation and answers questions about it. Load fills `mAnimInfo`, whose counts
 * LoadDiscardableData then needs to size the name tables and the chain of key buffers, so it has
 * to run first. The keys are validated as they are read, which lets the players use them
 * unchecked. GetSeekIndex builds its index on demand from those keys, and the index goes when they
 * do.
 */
#include "Engine/Resources/RZHAnim.h"

#include "BaseUtils/Math/BUMathDecode.h"
#include "Engine/Animation/Jobs/ANJobsKF.h"
#include "Engine/Animation/Jobs/ANKFSeekIndex.h"
#include "Engine/GameLogic/GLParamBlockMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZBulkData.h"
#include "Engine/Resources/RZCRCTableDecode.h"
#include "Engine/Resources/RZGeometry.h"
#include "Engine/Resources/RZHierarchy.h"
#include "Engine/Resources/RZResourceMgr.h"

namespace {

// A time, a type and flags. The parameter block is not part of it; it comes from a sub-chunk of
// its own.
constexpr size_t kStoredEventSize = 12;
constexpr size_t kStoredKFInfoSize = 24;

/// Keys name their bone, and maps count their entries, in one byte.
constexpr u32 kMaxCount = 255;
// Leaves room for the one that GetFrameCount adds: the largest result is 0x80000000, which still
// fits 32 bits.
constexpr u32 kMaxFrames = 0x7FFFFFFF;

bool LoadNames(LDChunk& chunk, BUStream& stream, BUCRCTableBase& table, u32 uiCount)
{
    LDPayload in = chunk.ReadPayload(stream);
    return RZReadCRCTable(in, table, uiCount, kRZAnyID) ||
           BUFail("the animation's names are cut short");
}

// NaN fails both comparisons and infinity fails the second. Zero passes, and GetFrameCount deals
// with it.
bool IsTime(float fSeconds)
{
    return fSeconds >= 0.0f && fSeconds <= kfFloatMax;
}

} // namespace

RZHAnim::RZHAnim(u32 uiCRC, bool bRegister) : RZResourceDiscardable(kType, uiCRC, bRegister) {}

RZHAnim::~RZHAnim() = default;

bool RZHAnim::Load(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadSubPayload(stream);
    mAnimInfo.uiCRCHierarchyOfAnim = in.U32();
    mAnimInfo.fDuration = in.F32();
    mAnimInfo.fFrameTime = in.F32();
    in.Skip(2 * sizeof(float)); // When the displacement starts and ends.
    // Bits that the file may not set are masked out: 0x1C3 becomes 0x3.
    mAnimInfo.uiFlags = static_cast<u16>(in.U32() & ~u32{RZAnimInfo::kFlags_NotFromFile});
    mAnimInfo.uiDispBone = in.U32();
    mAnimInfo.dispFinalPos = ReadTransforms(in);
    const u32 uiBuffers = in.U32();
    in.Skip(sizeof(float)); // The blend time.
    const u32 uiBones = in.U32();
    const u32 uiMorphs = in.U32();

    if (!in.Ok())
        return BUFail("the animation's record is cut short");
    if (!IsTime(mAnimInfo.fDuration) || !IsTime(mAnimInfo.fFrameTime))
        return BUFail("the animation's duration or frame time is no time");
    // Has to precede the narrowing below, where 256 buffers would become 0.
    if (uiBuffers > kMaxCount || uiBones > kMaxCount || uiMorphs > kMaxCount)
        return BUFail("animation has %u buffers, %u bones and %u morph targets", uiBuffers, uiBones,
                      uiMorphs);
    mAnimInfo.uiBufferCount = static_cast<u8>(uiBuffers);
    mAnimInfo.uiMaxBoneIndex = static_cast<u16>(uiBones);
    mAnimInfo.uiMaxMorphTargetIndex = static_cast<u16>(uiMorphs);

    mAnimInfo.pHierarchyOfAnim =
        gpResourceMgrPtr->GetResourceByCRC<RZHierarchy>(mAnimInfo.uiCRCHierarchyOfAnim);
    // From here on the pointer stands for the hierarchy. If none was found, the load still
    // succeeds and the name is kept.
    if (mAnimInfo.pHierarchyOfAnim)
        mAnimInfo.uiCRCHierarchyOfAnim = kRZNoCRC;
    return true;
}

void RZHAnim::Unload()
{
    UnloadDiscardableData();
    RZSafeRelease(mAnimInfo.pHierarchyOfAnim);
}

bool RZHAnim::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 /*uiDataOffset*/)
{
    // The data may end after any part, which is no fault.
    LDChunk sub;
    bool bMore = chunk.ReadSub(sub, stream);
    // Captures by reference, so it tests whichever sub-chunk was read last. The parts are optional
    // but their order is fixed: one that is recognised is loaded and the next header read, and one
    // that is not falls through to the next test.
    const auto isAt = [&](u32 uiType) { return bMore && sub.mChunk.uiType == uiType; };

    if (isAt(kCMChunkType_HAnim_Events)) {
        if (!LoadAnimEvent(sub, stream))
            return false;
        bMore = chunk.ReadSub(sub, stream);
    }
    if (isAt(kCMChunkType_HAnim_MorphCRC)) {
        if (!LoadNames(sub, stream, mMorphsCRCTable, mAnimInfo.uiMaxMorphTargetIndex))
            return false;
        bMore = chunk.ReadSub(sub, stream);
    }
    if (isAt(kCMChunkType_HAnim_BoneCRC)) {
        if (!LoadNames(sub, stream, mBonesCRCTable, mAnimInfo.uiMaxBoneIndex))
            return false;
        bMore = chunk.ReadSub(sub, stream);
    }
    // What is left at this point is taken for the first key buffer, whatever its type says.
    if (bMore && !LoadBuffers(chunk, sub, stream))
        return false;
    return bMore && chunk.ReadSub(sub, stream) ? LoadBoneKFInfo(sub, stream) : !stream.Fail();
}

bool RZHAnim::LoadAnimEvent(LDChunk& chunk, BUStream& stream)
{
    FreeAnimEvents();
    LDChunk sub;
    if (!chunk.ReadSub(sub, stream))
        return !stream.Fail();

    LDPayload in = sub.ReadPayload(stream);
    // The size of the payload gives the count: 36 bytes make three events, and a remainder below
    // 12 bytes is ignored.
    mpAnimEvents.Allocate(static_cast<u32>(in.Size() / kStoredEventSize));
    for (RZAnimEvent& event : mpAnimEvents) {
        // A braced list is evaluated from left to right, so the reads follow the order in the
        // file.
        event = {in.F32(), in.U32(), in.U32(), nullptr};
        // The blocks follow in the order of the events. If they run out, the remaining events keep
        // their null.
        if (chunk.ReadSub(sub, stream))
            gpParamBlockMgrPtr->Load(sub, stream, false, event.pParamBlock);
    }
    return in.Ok() && !stream.Fail();
}

/// Further buffers have the size of the first, and follow its chunk without headers of their own.
bool RZHAnim::LoadBuffers(LDChunk& parent, LDChunk& first, BUStream& stream)
{
    mpFirstBuffer.Reset();
    mpSeekIndex.Reset();
    mbSeekIndexTried = false;
    // Points at the link to fill next: first the member, then the `mpNext` of the buffer just
    // read.
    BUOwned<RZAnimBuffer>* ppLink = &mpFirstBuffer;
    for (u32 i = 0; i < mAnimInfo.uiBufferCount; ++i) {
        *ppLink = BUMakeOwned<RZAnimBuffer>();
        if (!RZReadBulk(parent, stream, first.mChunk.uiSize, (*ppLink)->mpAnimData))
            return false;
        // The players trust the keys from here on.
        if (const char* pReason = ANJobsKF::Validate((*ppLink)->mpAnimData.Span()))
            return BUFail("key buffer %u of the animation is malformed: %s", i, pReason);
        // Without a header to go by, the parent has to be told where the next sub-chunk begins.
        parent.muiWantedPos = stream.GetPos();
        ppLink = &(*ppLink)->mpNext;
    }
    return true;
}

bool RZHAnim::LoadBoneKFInfo(LDChunk& chunk, BUStream& stream)
{
    LDPayload in = chunk.ReadPayload(stream);
    const u64 uiFrames = GetFrameCount();
    // The number of bones follows from the size. With 31 frames, 2976 bytes divided by 24 * 31
    // give 4 bones, so 124 entries. GetFrameCount gives at least 1, so the divisor is not zero,
    // and 64 bits hold it even for the largest frame count.
    const u64 uiBones = in.Size() / (kStoredKFInfoSize * uiFrames);
    mpBoneKFInfo.Allocate(static_cast<u32>(uiFrames * uiBones));
    for (RZBoneKFInfo& info : mpBoneKFInfo)
        info = {ReadVector3(in), ReadVector3(in)};
    return in.Ok();
}

bool RZHAnim::UnloadDiscardableData()
{
    FreeAnimEvents();
    mpFirstBuffer.Reset();
    mpBoneKFInfo.Destroy();
    mAnimMaps.Terminate();
    mBonesCRCTable.Clear();
    mpSeekIndex.Reset();
    // Lets GetSeekIndex build a new index for the keys of the next load.
    mbSeekIndexTried = false;
    return true;
}

const ANKFSeekIndex* RZHAnim::GetSeekIndex()
{
    const RZAnimBuffer* pBuffer = mpFirstBuffer.Get();
    if (!mbSeekIndexTried && pBuffer && !pBuffer->mpNext) {
        // Set before the result is known, so keys that no index serves are tried once and not on
        // each call. While no keys are loaded it stays false, and a later call can still build.
        mbSeekIndexTried = true;
        mpSeekIndex = ANKFSeekIndex::Build({pBuffer->GetAnimData(), pBuffer->GetBufferSize()},
                                           mAnimInfo.fFrameTime, mAnimInfo.uiMaxBoneIndex,
                                           mAnimInfo.uiMaxMorphTargetIndex);
    }
    return mpSeekIndex.Get();
}

void RZHAnim::FreeAnimEvents()
{
    for (const RZAnimEvent& event : mpAnimEvents) {
        if (event.pParamBlock)
            event.pParamBlock->Release();
    }
    mpAnimEvents.Destroy();
}

u32 RZHAnim::GetFrameCount() const
{
    if (mAnimInfo.fFrameTime == 0.0f)
        return 1;
    // Adding a half rounds to the nearest step, so a quotient of 59.9999 counts as 60. Two seconds
    // at 1/30 s a frame give 60 steps and thus 61 frames.
    const u32 uiSteps = BUFloatToInt<u32>(0.5f + mAnimInfo.fDuration / mAnimInfo.fFrameTime);
    return BUMin(uiSteps, kMaxFrames) + 1;
}

RZAnimBuffer* RZHAnim::GetBufferFromIndex(u32 uiIndex) const
{
    RZAnimBuffer* pBuffer = mpFirstBuffer.Get();
    for (; pBuffer && uiIndex > 0; --uiIndex)
        pBuffer = pBuffer->mpNext.Get();
    return pBuffer;
}

// Goes by name: the animation's own index gives a CRC, which the hierarchy turns into its index.
// MorphGetGeoIndex does the same with a geometry.
BoneID RZHAnim::BoneGetHierarchyIndex(const RZHierarchy* pHierarchy, u32 uiBone) const
{
    const BUCRCTableEntry* pName = mBonesCRCTable.GetEntry(uiBone);
    return pName ? pHierarchy->FindBoneIndexFromCRC(pName->uiCRC) : kBoneIDNone;
}

u32 RZHAnim::MorphGetGeoIndex(const RZGeometry* pGeometry, u32 uiMorph) const
{
    const BUCRCTableEntry* pName = mMorphsCRCTable.GetEntry(uiMorph);
    return pName ? pGeometry->FindMorphIndexFromCRC(pName->uiCRC) : RZGeometry::kNoIndex;
}

bool RZHAnim::GetMoveBoneFinalPosition(BUVector3* pPosition, BUVector4* pRotation) const
{
    if (mAnimInfo.uiDispBone >= kBoneIDNone)
        return false;
    const CMTransforms& last = mAnimInfo.dispFinalPos;
    if (pPosition)
        *pPosition = last.trans;
    if (pRotation)
        *pRotation = {last.rot.XYZ(), last.rot.w};
    return true;
}
