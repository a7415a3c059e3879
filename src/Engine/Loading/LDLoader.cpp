/*
 * Keeps the table from top-level chunk types to their loaders, and supplies the default loader,
 * which skips the chunk.
 */
#include "Engine/Loading/LDLoader.h"

#include "Engine/Loading/LDChunk.h"
#include "Platform/Assert.h"

bool LDLoader::LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage*)
{
    return chunk.Skip(stream) != LDChunk::kResult_Failed ||
           BUFail("chunk %u is cut short", chunk.mChunk.uiType);
}

void LDLoader::Register(CMChunkTypes_e type)
{
    BUAssert(type != 0 && type < kNbTopLevelTypes); // Only top-level chunks have loaders.
    spLoaders[type] = this;
}

void LDLoader::UnregisterAll()
{
    // One loader may hold several types, so the whole table is searched; slots that another loader
    // has since taken stay as they are.
    for (LDLoader*& pLoader : spLoaders) {
        if (pLoader == this)
            pLoader = nullptr;
    }
}

LDLoader* LDLoader::GetLoader(CMChunkTypes_e type)
{
    return type != 0 && type < kNbTopLevelTypes ? spLoaders[type] : nullptr;
}
