#pragma once

#include "BaseUtils/Containers/BUHeapArray.h"

class BUStream;
class GLParamBlock;
class LDChunk;
struct BaseArgs;

/// The parameter blocks that a resource's records name by index. Holds a reference to each.
class RZParamBlockList {
public:
    ~RZParamBlockList() { Unload(); }

    /// Reads the remaining sub-chunks of `container`, of which there may be up to `uiCount`. One
    /// that is no block leaves its place empty.
    [[nodiscard]] bool Load(LDChunk& container, BUStream& stream, u32 uiCount);

    /// Reads the next sub-chunk of `parent`: a container that begins with its own count.
    [[nodiscard]] bool LoadCounted(LDChunk& parent, BUStream& stream);

    void Unload();

    [[nodiscard]] bool Has(u32 uiIndex) const
    {
        return uiIndex < mppBlocks.GetCount() && mppBlocks[uiIndex];
    }

    /// Null if there is no such block.
    [[nodiscard]] BaseArgs* GetData(u32 uiIndex) const;

private:
    BUHeapArray<GLParamBlock*> mppBlocks;
};
