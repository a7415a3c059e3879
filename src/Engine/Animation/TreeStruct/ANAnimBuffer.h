#pragma once

#include "BaseUtils/Math/BUTransform.h"

/// The bits of ANAnimBuffer::uiBufferFlags that the blend jobs keep.
enum ANBufferFlags_e : u16 {
    kANBufferFlag_Additive = 0x1,   ///< The pose is a layer to add over another.
    kANBufferFlag_HasContent = 0x2, ///< Something was written since the last reset.
};

/// A morph weight that no pose has set.
inline constexpr float kfMorphNotSet = -1000.0f;

/// One pose of a skeleton: a transform and a presence bit for each bone, and morph weights. Its
/// arrays belong to whoever laid the buffer out; the record only points at them.
struct ANAnimBuffer {
    u32 uiFirstAnimBone = 0; ///< The hierarchy's first bone that it holds.
    u32 uiBonesCount = 0;
    u32 uiMorphsCount = 0;
    u32 uiFirstUsedBone = 0; ///< The range, both ends included, in which bones may be present.
    u32 uiLastUsedBone = 0;
    u16 uiBufferFlags = 0; ///< ANBufferFlags_e and the tree's own bits
    u16 uiMemoryFlags = 0;
    float fAdditiveFactor = 1.0f;
    u8* puiTRSFlags = nullptr; ///< Bone i in bit i & 7 of byte i >> 3.
    CMTransforms* pTRS = nullptr;
    float* pfMorphs = nullptr;

    [[nodiscard]] bool HasBone(u32 uiBone) const
    {
        return (puiTRSFlags[uiBone >> 3] >> (uiBone & 7)) & 1;
    }
    void SetBone(u32 uiBone) { puiTRSFlags[uiBone >> 3] |= static_cast<u8>(1 << (uiBone & 7)); }
    void ClearBone(u32 uiBone)
    {
        puiTRSFlags[uiBone >> 3] &= static_cast<u8>(~(1 << (uiBone & 7)));
    }
};
