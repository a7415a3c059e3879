#pragma once

#include "DiscWriter/DWDataResources.h"
#include "DiscWriter/DWDisc.h"
#include "Engine/Resources/RZBinaryData.h"
#include "Support/TestEngine.h"
#include "Support/TestResource.h"

#include <gtest/gtest.h>

/// Longer than any delete delay, with room for the threads to pass a request along.
inline constexpr u32 kSettleFrames = 12;

/// Binary data that holds a text: its own name, unless another is given.
inline DWResource Blob(const std::string& name, std::string text = {})
{
    if (text.empty())
        text = name;
    return DWBinaryData(name, {reinterpret_cast<const u8*>(text.data()), text.size()});
}

/// The blob's text; empty while its data is not in memory.
inline std::string TextOf(const RZBinaryData* pBlob)
{
    return pBlob->mData.pData ? std::string(pBlob->mData.pData, pBlob->mData.uiDataSize) : "";
}

inline void Acquire(RZResource* pRez,
                    RZResDiscardablePriority_e ePriority = kResDiscardablePriority_Medium)
{
    gpResourceMgrPtr->AcquireDiscardableData(pRez, ePriority, true);
}

inline void Release(RZResource* pRez)
{
    gpResourceMgrPtr->ReleaseDiscardableData(pRez, true);
}

// For layouts written by hand. Loaders do not test the types of these chunks.

inline DWChunk Fields(const DWBytes& bytes, u16 uiVersion = 1)
{
    return DWChunk(kCMChunkType_UNUSED, bytes).Version(uiVersion);
}

inline DWChunk Words(std::initializer_list<u32> words)
{
    return Fields(DWBytes().Array(words));
}

inline DWChunk Floats(std::initializer_list<float> values)
{
    return Fields(DWBytes().Array(values));
}

inline DWChunk Group(std::initializer_list<DWChunk> children)
{
    return {kCMChunkType_UNUSED, children};
}
