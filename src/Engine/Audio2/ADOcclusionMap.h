#pragma once

#include "BaseUtils/Containers/BUList.h"
#include "Platform/Types.h"

class BUStream;
class LDChunk;

/// The walls of an environment that muffle sound. Owned by its package. It reads nothing yet.
class ADOcclusionMap : public BUListNode<ADOcclusionMap> {
public:
    [[nodiscard]] bool Load(LDChunk&, BUStream&) { return true; }
    [[nodiscard]] u32 FindAudioOcclusionMatIndexFromCRC(u32, bool) const { return 0xFFFFFFFF; }
};
