#pragma once

// Decodes keyframe streams into interpolation states, and evaluates the states into a pose.
// The stream is read in place, big-endian; docs/formats/keyframes.md lays it out.

#include "API/APIFlags.h"
#include "API/APIGameObjTypes.h"
#include "BaseUtils/Containers/BUHash.h"
#include "Engine/Animation/ANBoneKF.h"
#include "Platform/BigEndian.h"

#include <array>
#include <bitset>
#include <span>

class ANAnimationHandler;
class ANAnimationKF;
class ANBlender;
struct ANAnimBuffer;
struct ANJobBlendBuffers;
struct ANJobMoveByAnim;
struct ANMoveByAnim;
struct CMHierarchyNode;
struct CMTransforms;
struct RZFindBoneCRCFromIDEntry;
class BUCRCTableBase;

/// The camera channels of a stream, in the order of ANJobReadKF_OUT::pCameraKF.
enum ANCameraChannel_e : u32 {
    kANCameraChannel_FOV,
    kANCameraChannel_HDRExposure,
    kANCameraChannel_HDRThreshold,
    kANCameraChannel_FocalDistance,
    kANCameraChannel_FocusLength,
    kANCameraChannel_FocusFade,
    kANCameraChannel_CoCRadius,
    kANCameraChannel_Count,
};

/// The bits of ANJobReadKF_OUT::uiReadOutFlags.
enum ANReadOutFlags_e : u32 {
    kANReadOut_FocalDistance = 0x1,
    kANReadOut_FocusLength = 0x2,
    kANReadOut_FocusFade = 0x4,
    kANReadOut_CoCRadius = 0x8,
    kANReadOut_HDRExposure = 0x10, ///< Never set: that channel is passed over.
    kANReadOut_HDRThreshold = 0x20,
    kANReadOut_FOV = 0x40,
    kANReadOut_CameraChannels = 0x7F,
    kANReadOut_NotSampled = 0x100, ///< Copied from the update node.
    kANReadOut_Done = 0x400,
    kANReadOut_ReadOnly = 0x800, ///< The pose is not evaluated: the node weighs nothing.
    kANReadOut_NearBlurOn = 0x1000,
    kANReadOut_NearBlurOff = 0x2000,
    kANReadOut_FarBlurOn = 0x4000,
    kANReadOut_FarBlurOff = 0x8000,
    kANReadOut_BlurSwitches = 0xF000,
    kANReadOut_ScaledHierarchy = 0x10000,
};
API_FLAG_OPERATORS(ANReadOutFlags_e)

/// What to read: the stream from its next record on.
struct ANJobReadKF_IN {
    float fCurrentTime = 0.0f;
    float fFrameTime = 0.0f; ///< The animation's frame duration.
    u32 uiReadInFlags = 0;
    u32 uiAnimResDataSize = 0; ///< Bytes left in the buffer from pAnimResData on.
    const u8* pAnimResData = nullptr;
    ANAnimationKF* pAnimKF = nullptr;
    /// Where pAnimResData lies in its buffer. Fields are aligned on offsets from the buffer's
    /// start, never on addresses.
    u32 uiAnimResDataOffset = 0;
};

/// What a read needs and produces. The states belong to the slot; the job only points at them.
struct ANJobReadKF_OUT {
    using BoneSet = std::bitset<256>;

    static constexpr u32 kNoOffsetChange = 0xFFFFFFFF;

    float fCurrentTime = 0.0f;
    ANReadOutFlags_e uiReadOutFlags{};
    u8 uiBonesMapCount = 0;
    u8 uiMorphsMapCount = 0;
    std::array<ANCameraKFParams, kANCameraChannel_Count> pCameraKF = {};
    ANBSphereKF* pBSphereKF = nullptr;
    ANBoneKF* pCurBoneKF = nullptr;   ///< One for each of the animation's bones.
    ANMorphKF* pCurMorphKF = nullptr; ///< One for each of its morph targets.
    const u8* puiBonesMap = nullptr;  ///< The animation's bone to the object's; 255 for none.
    const u8* puiMorphsMap = nullptr;
    ANAnimBuffer* pBuffer = nullptr;
    u32 uiOffsetChange = kNoOffsetChange; ///< Bytes consumed.
    ANAnimationKF* pAnimKF = nullptr;
    ANJobBlendBuffers* pParentBlendBuffersJob = nullptr;
    ANMoveByAnim* pMoveByAnim = nullptr;
    ANAnimationHandler* pAnimHandler = nullptr;
    ANBlender* pParentBlender = nullptr;

    // Filled only for a hierarchy whose translations scale.
    float fAnimScale = 1.0f;
    const CMHierarchyNode* pHierarchyNodes = nullptr;
    BoneSet mAnimHierarchyNodeBitfield_NoTransScaled;
    BoneSet mAnimHierarchyNodeBitfield_NoTrans;
    const BUHash<RZFindBoneCRCFromIDEntry>* mpObjectHierarchyCRCFromId = nullptr;
    const BUCRCTableBase* mpAnimHierarchyCRCTable = nullptr;
};

/// A bounds-checked position in one buffer of a stream. Offsets count from the buffer's start.
class ANKFStream {
public:
    ANKFStream(const u8* pBufferStart, u32 uiPosition, u32 uiEnd)
        : mpBase(pBufferStart), muiPos(uiPosition), muiEnd(uiEnd)
    {
    }

    [[nodiscard]] bool Has(u32 uiSize) const { return mbOk && uiSize <= muiEnd - muiPos; }
    /// To a power of two. Padding is data too: the stream fails if it is cut short.
    void Align(u32 uiAlignment)
    {
        const u32 uiAligned = (muiPos + uiAlignment - 1) & ~(uiAlignment - 1);
        mbOk = mbOk && uiAligned <= muiEnd;
        muiPos = mbOk ? uiAligned : muiPos;
    }

    /// Zero once the stream has failed; the stream fails for good at the first read past its end.
    template <class T>
    T Read()
    {
        const u8* pBytes = Take(sizeof(T));
        return pBytes ? LoadBigEndian<T>(pBytes) : T{};
    }
    /// The next `uiSize` bytes, which the caller decodes; null, failing the stream, if they are
    /// not all there.
    [[nodiscard]] const u8* Take(u32 uiSize)
    {
        if (!Has(uiSize)) {
            mbOk = false;
            return nullptr;
        }
        muiPos += uiSize;
        return mpBase + muiPos - uiSize;
    }
    void Skip(u32 uiSize)
    {
        mbOk = Has(uiSize);
        muiPos = mbOk ? muiPos + uiSize : muiPos;
    }

    [[nodiscard]] bool Ok() const { return mbOk; }
    [[nodiscard]] const u8* Base() const { return mpBase; }
    [[nodiscard]] u32 Position() const { return muiPos; }
    [[nodiscard]] u32 Remaining() const { return muiEnd - muiPos; }

private:
    const u8* mpBase;
    u32 muiPos;
    u32 muiEnd;
    bool mbOk = true;
};

/// The keyframe jobs. They keep no state; main thread.
class ANJobsKF {
public:
    static constexpr u32 kFrameHeaderSize = 12;
    static constexpr u8 kEndRecord = 255; ///< In a header's morph count.

    /// Reads every record whose time has come, unless `pIn` is null, then evaluates the states
    /// into the pose unless the output says read only.
    static void JobReadKF(const ANJobReadKF_IN* pIn, ANJobReadKF_OUT& out);

    /// Null if the stream reads to its end; else why not. Bytes after the end record are not
    /// looked at, and a buffer may end without one.
    [[nodiscard]] static const char* Validate(std::span<const u8> buffer);

    /// Reads the next record if its time has come, and evaluates nothing: its size, or 0 where
    /// the stream stops (a record not yet due, the end record, the buffer's end, a record cut
    /// short).
    [[nodiscard]] static u32 ReadRecord(const ANJobReadKF_IN& in, ANJobReadKF_OUT& out)
    {
        return ReadRecords(in, out, 1).uiConsumed;
    }

    // The section readers. Each reads at the stream's position and leaves it after its data.
    static void JobReadKFBSphere(ANKFStream& in, float fTime, ANJobReadKF_OUT& out);
    static void JobReadKFCamera(ANKFStream& in, float fTime, ANJobReadKF_OUT& out);
    static void JobReadKFCameraChannel(ANKFStream& in, float fTime, ANCameraKFParams& channel);
    static void JobReadKFBones(ANKFStream& in, u32 uiCount, float fTime, float fFrameTime,
                               ANJobReadKF_OUT& out);
    /// The channel readers take an ANKFStream, or a cursor of the same form that need not check
    /// its reads because the bone's record is known to fit.
    template <class Stream>
    static void JobReadKFBoneScaling(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                     ANBoneKF& bone);
    template <class Stream>
    static void JobReadKFBoneTranslation(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                         ANBoneKF& bone);
    template <class Stream>
    static void JobReadKFBoneRotation(Stream& in, u32 uiWord, float fTime, float fFrameTime,
                                      ANBoneKF& bone);
    static void JobReadKFMorphs(ANKFStream& in, u32 uiCount, float fTime, float fFrameTime,
                                ANJobReadKF_OUT& out);

    static void JobUpdateBuf(ANJobReadKF_OUT& out);

    /// The displacement since the last update, in the bone's orientation at that update and
    /// weighed by the move weight; the state moves on to the current pose. A pose without the
    /// bone counts as a move back to the origin.
    static void JobMoveByAnim(ANJobMoveByAnim& job, const ANAnimBuffer* pBuffer);

    [[nodiscard]] static float LinearInterpolation(float fTime, float fStart, float fLength)
    {
        return (fTime - fStart) / fLength;
    }

    /// The end value once the interval is over or has no length; not clamped before it.
    [[nodiscard]] static float Interpolate(float fTime, float fStart, float fEnd, float fA,
                                           float fB)
    {
        if (fEnd - fStart <= 0.0f || fTime >= fEnd)
            return fB;
        return fA + (fTime - fStart) / (fEnd - fStart) * (fB - fA);
    }

private:
    enum class ReadStop : u8 { Future, End, Short, Exhausted };
    struct ReadResult {
        u32 uiConsumed;
        ReadStop eStop;
    };
    /// At most `uiMaxRecords` records.
    static ReadResult ReadRecords(const ANJobReadKF_IN& in, ANJobReadKF_OUT& out,
                                  u32 uiMaxRecords = ~0u);
};
