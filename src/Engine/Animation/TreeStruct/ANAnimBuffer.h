#pragma once

#include "API/APIFlags.h"
#include "BaseUtils/Math/BUTransform.h"

class ANAnimationHandler;

/// The bits of ANAnimBuffer::uiBufferFlags that the tree reads; the blend jobs own the others.
enum ANBufferFlags_e : u16 {
    kANBufferFlag_Additive = 0x1,   ///< Cleared by a reset to the model's pose.
    kANBufferFlag_HasContent = 0x2, ///< Cleared (ANJobsBlend::ResetUpdate) when handed out.
    kANBufferFlag_Evaluated = 0x10, ///< Cleared when a cue starts to evaluate into it.
};
API_FLAG_OPERATORS(ANBufferFlags_e)

/// Where a buffer's memory came from.
enum ANBufferMemoryFlags_e : u16 {
    kANBufferMemory_Work = 0x1, ///< The calling thread's work buffer, for this pass only.
    kANBufferMemory_Heap = 0x2, ///< A heap block of its own.
    kANBufferMemory_Claimed =
        0x4,                    ///< Flagged at creation; a cue's sync buffer: claimed this frame.
    kANBufferMemory_Sync = 0x8, ///< The synchronisation buffer of a cue.
};
API_FLAG_OPERATORS(ANBufferMemoryFlags_e)

/// A pose: a transform for each bone of a run of the hierarchy, and morph weights. The record is
/// followed in the same block by its bit array of present bones, its transforms and its weights,
/// each at a 16-byte step. Owned by whoever took it (a pass, a tree, a slot); main thread only.
struct ANAnimBuffer {
    u32 uiFirstAnimBone; ///< First bone of the hierarchy that it holds; 0 for a whole pose.
    u32 uiBonesCount;
    u32 uiMorphsCount;
    u32 uiFirstUsedBone; ///< Of what the last evaluation wrote.
    u32 uiLastUsedBone;
    ANBufferFlags_e uiBufferFlags; ///< ANBufferFlags_e and the blend jobs' bits.
    ANBufferMemoryFlags_e uiMemoryFlags;
    float fAdditiveFactor;
    u8* puiTRSFlags;    ///< Bit b of byte b / 8: bone b's transform is valid.
    CMTransforms* pTRS; ///< By bone.
    float* pfMorphs;    ///< By morph target; -1000 marks a weight that is not set.

    [[nodiscard]] bool HasBone(u32 uiBone) const
    {
        return puiTRSFlags[uiBone >> 3] & (1u << (uiBone & 7));
    }
    void SetBone(u32 uiBone) { puiTRSFlags[uiBone >> 3] |= static_cast<u8>(1u << (uiBone & 7)); }
    void ClearBone(u32 uiBone)
    {
        puiTRSFlags[uiBone >> 3] &= static_cast<u8>(~(1u << (uiBone & 7)));
    }
};

/// A morph weight that no animation sets.
inline constexpr float kfMorphNotSet = -1000.0f;

/// The sizes of a pose of one object, in bytes unless they say otherwise.
struct ANBufferSizes {
    u32 uiBonesCount = 0;  ///< Nodes of the object's hierarchy.
    u32 uiMorphsCount = 0; ///< Of the first geometry that has any.
    u32 uiHeaderSize = 0;
    u32 uiFlagsAllocSize = 0;
    u32 uiAlignExtra = 0;
    u32 uiBonesAllocSize = 0;
    u32 uiMorphsAllocSize = 0;
    u32 uiTotalSize = 0; ///< A multiple of 16.
};

/// Makes, lays out and gives back pose buffers for a handler's object.
struct Buffer {
    static void GetBufferSizes(const ANAnimationHandler& handler, ANBufferSizes& sizes);
    static ANBufferSizes GetBufferSizes(u32 uiBonesCount, u32 uiMorphsCount);
    [[nodiscard]] static u32 GetBufferSize(const ANAnimBuffer* pBuffer);

    /// Lays a buffer out in `pMemory`, which holds uiTotalSize bytes at a 16-byte boundary.
    static ANAnimBuffer* InitFromData(const ANBufferSizes& sizes, u8* pMemory);

    /// Null if the work buffer has no room and may not fall back on the heap.
    [[nodiscard]] static ANAnimBuffer* GetBufferFromWork(const ANBufferSizes& sizes);
    [[nodiscard]] static ANAnimBuffer* GetBufferFromMemory(const ANAnimationHandler& handler,
                                                           bool bClaimed);
    [[nodiscard]] static ANAnimBuffer* GetBufferFromMemory(bool bClaimed,
                                                           const ANBufferSizes& sizes);
    [[nodiscard]] static ANAnimBuffer* GetBufferRoot(const ANAnimationHandler& handler);
    /// From the work buffer while it has room, else from the heap.
    [[nodiscard]] static ANAnimBuffer* GetBuffer(const ANAnimationHandler& handler);

    /// Carves `uiCount` buffers out of one work block; false, taking nothing, if it has no room.
    static bool GetBuffersFromWork(const ANBufferSizes& sizes, ANAnimBuffer** ppOut, u32 uiCount);
    /// Gives back the block of GetBuffersFromWork and clears the pointers.
    static void ReleaseBuffersFromWork(const ANBufferSizes& sizes, ANAnimBuffer** ppBuffers,
                                       u32 uiCount);
    /// Does nothing for a buffer that came from neither the work buffer nor the heap.
    static void ReleaseBuffer(ANAnimBuffer* pBuffer);

    static void Copy(ANAnimBuffer& dst, const ANAnimBuffer& src);
    /// The hierarchy's rest pose into every bone of the buffer.
    static void ResetToModel(const ANAnimationHandler& handler, ANAnimBuffer* pBuffer);
};
