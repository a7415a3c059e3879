/*
 * Helpers that load and unload the second-stage data of resources, either straight from chunks
 * built in memory or through a running engine.
 */
#pragma once

#include "BaseUtils/BUCRC.h"
#include "DiscWriter/DWMath.h"
#include "ResourceFixtures.h"
#include "Support/MathMatchers.h"

// Stands for an absent index or name in the tests, and for a count too large to be met.
inline constexpr u32 kNone = 0xFFFFFFFF;

/// Hands second-stage chunks to a resource that no package holds. The reason, if it refuses them.
inline std::string LoadSecondStage(RZResourceDiscardable& resource,
                                   const std::vector<DWChunk>& parts, u16 uiVersion = 1)
{
    DWChunk data(kCMChunkType_Gen_PostLoadData);
    for (const DWChunk& part : parts)
        data.Add(part);
    const DWBytes bytes = data.Version(uiVersion).Bytes();
    BUMemStream stream(bytes.Span());
    LDChunk chunk;
    if (chunk.Read(stream) && resource.LoadDiscardableData(chunk, stream, 0) && !stream.Fail())
        return {};
    // Drops whatever was read before the refusal, so that a test can load the same resource again.
    resource.UnloadDiscardableData();
    return std::string("refused: ") + BUTakeFailure();
}

[[nodiscard]] inline bool AcquireAndWait(TestEngine& engine, RZResource* pRez)
{
    Acquire(pRez);
    return engine.RunUntil([pRez] { return pRez->IsResLoaded(true); });
}

[[nodiscard]] inline bool ReleaseAndWait(TestEngine& engine, RZResource* pRez)
{
    Release(pRez);
    // Release does not wait for the data to go, so frames are run until the flag clears.
    return engine.RunUntil([pRez] { return !pRez->HasResFlag(kRZFlag_DataPresent); });
}
