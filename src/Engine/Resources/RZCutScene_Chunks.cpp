// The second stage of a cutscene: its chunks, which come and go as the player asks for them.

#include "BaseUtils/Math/BUMath.h"
#include "Engine/GEEngineMgr.h"
#include "Engine/Loading/CMChunkTypes.h"
#include "Engine/Resources/RZBulkData.h"
#include "Engine/Resources/RZCutScene.h"
#include "Engine/Resources/RZResourceMgr.h"
#include "Engine/Streaming/STIOStream.h"
#include "Platform/OS/OSInterrupt.h"

namespace {

// A version below this has no skip data in the stream. LoadDiscardableData must not look for it
// then, or it would take the first chunk's keys for it.
constexpr u16 kVersion_SkipData = 3;
constexpr size_t kStoredChunkEntrySize = 16;
constexpr u32 kChunkKind_Animation = 1;

/// Reads the chunks that follow one another from `header` on, one for each object.
bool LoadKeys(LDChunk& header, BUStream& stream, std::span<RZCutSceneAnimData> objects)
{
    // The caller has already read the header of the first object's chunk, to learn its type. With
    // three objects, header.Read therefore runs twice, for the second and third, and reuses the
    // same header.
    for (RZCutSceneAnimData& keys : objects) {
        const bool bFirst = &keys == objects.data();
        if (!(bFirst || header.Read(stream)) ||
            !RZReadBulk(header, stream, keys, kMemoryHeap_Custom, kDefaultAlignment))
            return BUFail("a cutscene's chunk lacks the keys of an object");
    }
    return true;
}

} // namespace

bool RZCutScene::LoadDiscardableData(LDChunk& chunk, BUStream& stream, u64 uiDataOffset)
{
    mSoundtrackInfos.uiAudioLanguage = gpEngineMgrPtr->muiActiveLanguage;

    // The main thread gets to see the chunks only when they are complete.
    BUHeapArray<RZCutSceneChunk> chunks;
    LDPayload table = chunk.ReadSubPayload(stream);
    if (!LoadChunkTable(table, chunks))
        return false;
    // This is also the way out for a cutscene without objects, as LoadChunkTable then yields no
    // chunks whatever count is stored. The members keep their values and no preload is flagged.
    if (chunks.IsEmpty())
        return true;

    ComputeHighestFrameTime();
    if (chunk.mChunk.uiVers >= kVersion_SkipData && !LoadObjectsData(chunk, stream, mpSkipData))
        return false;

    // Offsets in the table count from muiWantedPos, but LoadChunk adds them to the data offset it
    // is given. With uiDataOffset 1000, muiWantedPos 1600 and a stored offset of 200, uiOffset
    // becomes 800 and LoadChunk seeks to 1800.
    const u64 uiOrigin = chunk.muiWantedPos - uiDataOffset;
    RZCutSceneChunk& first = chunks[0];
    // The stored offset of the first chunk is dropped, so the loop leaves it at uiOrigin. Its keys
    // are read in place just below; only a reload after it was freed seeks there.
    first.uiOffset = 0;
    for (RZCutSceneChunk& each : chunks)
        each.uiOffset += uiOrigin;
    if (!LoadObjectsData(chunk, stream, first.pCutSceneData))
        return false;
    first.uiCurrentState = RZCutSceneChunk::kState_Loaded;
    // This count belongs to the preload, not to the player. It keeps RefreshData from freeing the
    // chunk until RequestChunk takes the count over or RemoveChunk drops it.
    first.iRefCount = 1;

    muiCutSceneFlags |= kFlag_FirstChunkPreloaded;
    mpCutSceneChunks = std::move(chunks);
    IndexChunks();
    return true;
}

bool RZCutScene::LoadChunkTable(BUByteReader& in, BUHeapArray<RZCutSceneChunk>& chunks)
{
    const u32 uiCount = in.U32();
    if (!in.Expect(uiCount, kStoredChunkEntrySize))
        return BUFail("the cutscene's %u chunks are cut short", uiCount);

    // The count sizes an allocation only after Expect has accepted it: 10 chunks need 160 bytes,
    // four values of four bytes for each.
    chunks.Allocate(mpCutSceneObj.IsEmpty() ? 0 : uiCount);
    for (RZCutSceneChunk& chunk : chunks) {
        chunk.fChunkBeginTime = in.F32();
        chunk.fChunkTimeLimit = in.F32();
        chunk.uiOffset = in.U32();
        if (in.U32() == kChunkKind_Animation)
            chunk.uiFlags = RZCutSceneChunk::kFlag_Animation;
        // Chunks of either kind get one slot for each object. LoadKeys reads as many key blocks as
        // there are slots, and GetAnimData indexes them by object.
        chunk.pCutSceneData.Allocate(mpCutSceneObj.GetCount());
    }
    return true;
}

// Reads one required sub-chunk for each object, in the order of mpCutSceneObj. A failure leaves
// the array partly filled; ReadData then has UnloadDiscardableData clear up.
bool RZCutScene::LoadObjectsData(LDChunk& parent, BUStream& stream,
                                 BUHeapArray<RZCutSceneAnimData>& data) const
{
    data.Allocate(mpCutSceneObj.GetCount());
    for (RZCutSceneAnimData& keys : data) {
        LDChunk sub;
        if (!parent.RequireSub(sub, stream) || !RZReadBulk(sub, stream, keys))
            return false;
    }
    return true;
}

// Builds the list that turns the number of an animation chunk into its place among all chunks. For
// animation, audio, animation it holds 0 and 2, so animation chunk 1 is chunk 2. The first pass
// counts, the second fills without a bounds check, so both must test the same flag.
void RZCutScene::IndexChunks()
{
    u32 uiAnimChunks = 0;
    for (const RZCutSceneChunk& chunk : mpCutSceneChunks) {
        if (chunk.uiFlags & RZCutSceneChunk::kFlag_Animation)
            ++uiAnimChunks;
        else
            mfAudioCutSceneDuration = BUMax(mfAudioCutSceneDuration, chunk.fChunkTimeLimit);
    }

    mpuiAnimChunkOffsets.Allocate(uiAnimChunks);
    u32* puiNext = mpuiAnimChunkOffsets.data();
    for (u32 i = 0; i < mpCutSceneChunks.GetCount(); ++i) {
        if (mpCutSceneChunks[i].uiFlags & RZCutSceneChunk::kFlag_Animation)
            *puiNext++ = i;
    }
}

bool RZCutScene::UnloadDiscardableData()
{
    muiCutSceneFlags &= ~kFlag_FirstChunkPreloaded;
    // The index goes before the chunks it points into. GetAnimData checks its argument against the
    // index alone, so an index that outlived the chunks would lead it past their end.
    mpuiAnimChunkOffsets.Destroy();
    mpCutSceneChunks.Destroy();
    mpSkipData.Destroy();
    FreeAudioData();
    return true;
}

std::span<const u8> RZCutScene::GetAnimData(u32 uiObject, u32 uiAnimChunk) const
{
    if (uiObject >= mpCutSceneObj.GetCount() || uiAnimChunk >= mpuiAnimChunkOffsets.GetCount())
        return {};
    const RZCutSceneChunk& chunk = mpCutSceneChunks[mpuiAnimChunkOffsets[uiAnimChunk]];
    // A chunk in the loading state may have keys for some objects only, so it gives an empty span
    // like an absent one. The span points into the chunk and does not outlast FreeChunk.
    if (chunk.uiCurrentState != RZCutSceneChunk::kState_Loaded)
        return {};
    return chunk.pCutSceneData[uiObject].Span();
}

// The player's requests

void RZCutScene::RequestChunk(u32 uiChunk)
{
    bool bOnlyRequest = false;
    if (const OSInterruptLock lock; uiChunk < mpCutSceneChunks.GetCount()) {
        s32& iRefCount = mpCutSceneChunks[uiChunk].iRefCount;
        // The player takes over the count held by the preload: it stays 1 and the flag goes.
        // Counting up to 2 would leave the chunk loaded after the player's matching RemoveChunk.
        if (uiChunk == 0 && muiCutSceneFlags & kFlag_FirstChunkPreloaded)
            muiCutSceneFlags &= ~kFlag_FirstChunkPreloaded;
        else
            ++iRefCount;
        bOnlyRequest = iRefCount == 1;
    }
    if (bOnlyRequest)
        AskForRefresh();
}

void RZCutScene::RemoveChunk(u32 uiChunk)
{
    bool bUnwanted = false;
    if (const OSInterruptLock lock; uiChunk < mpCutSceneChunks.GetCount()) {
        s32& iRefCount = mpCutSceneChunks[uiChunk].iRefCount;
        // A surplus removal stops at zero. RefreshData frees at exactly 0, so a count of -1 would
        // pass for a wanted chunk and have it loaded.
        iRefCount = BUMax(iRefCount - 1, 0);
        bUnwanted = iRefCount == 0;
        // The flag stands for a count that is now gone. If it stayed, the next RequestChunk(0)
        // would clear it without counting up, and RefreshData would free the chunk just asked for.
        if (bUnwanted && uiChunk == 0)
            muiCutSceneFlags &= ~kFlag_FirstChunkPreloaded;
    }
    if (bUnwanted)
        AskForRefresh();
}

void RZCutScene::PreloadFirstChunk()
{
    if (mpCutSceneChunks.IsEmpty() || muiCutSceneFlags & kFlag_FirstChunkPreloaded ||
        mpCutSceneChunks[0].iRefCount > 0)
        return;
    RequestChunk(0);
    // Set after the request, since RequestChunk would otherwise take the flag for an earlier
    // preload, clear it and leave the count at 0.
    muiCutSceneFlags |= kFlag_FirstChunkPreloaded;
}

// No chunk number is passed on. RefreshData compares the count of every chunk with its state, so
// one refresh can serve several requests.
void RZCutScene::AskForRefresh()
{
    gpResourceMgrPtr->AddResToRefresh(this, kResDiscardablePriority_Urgent);
}

// The second-stage thread's answer

void RZCutScene::RefreshData(STIOStream& stream, u64 uiDataOffset, u32 uiPackageId)
{
    // After one failed read no other chunk is tried in this round, but unwanted ones are still
    // freed. The failed chunk goes back to not loaded, so a later refresh can try it again.
    bool bReadable = true;
    for (RZCutSceneChunk& chunk : mpCutSceneChunks) {
        if (chunk.iRefCount == 0) {
            FreeChunk(chunk);
        } else if (bReadable && chunk.uiCurrentState == RZCutSceneChunk::kState_NotLoaded) {
            bReadable = LoadChunk(chunk, stream, uiDataOffset, uiPackageId);
            if (!bReadable)
                FreeChunk(chunk);
        }
    }
}

bool RZCutScene::LoadChunk(RZCutSceneChunk& chunk, BUStream& stream, u64 uiDataOffset,
                           u32 uiPackageId)
{
    chunk.uiCurrentState = RZCutSceneChunk::kState_Loading;
    const u64 uiPosition = uiDataOffset + chunk.uiOffset;
    LDChunk header;
    if (stream.SetPos(uiPosition, BUStream::kFromStart) != uiPosition || !header.Read(stream))
        return BUFail("a chunk of cutscene %08X lies outside its file", muiCRC);

    // The type found in the file decides here, not the flag from the table. Either reader gets the
    // header already read.
    const bool bOk = header.mChunk.uiType == kCMChunkType_HAnim_Resource
                         ? LoadKeys(header, stream, chunk.pCutSceneData)
                         : LoadAudioChunks(header, stream, uiPackageId);
    // On failure the state stays at loading; RefreshData resets it through FreeChunk.
    if (bOk)
        chunk.uiCurrentState = RZCutSceneChunk::kState_Loaded;
    return bOk;
}

void RZCutScene::FreeChunk(RZCutSceneChunk& chunk)
{
    // First, as freeing may let the player run.
    chunk.uiCurrentState = RZCutSceneChunk::kState_NotLoaded;
    // Only the keys go. The array keeps its slot for each object, which LoadKeys needs when the
    // chunk is loaded again.
    for (RZCutSceneAnimData& keys : chunk.pCutSceneData)
        keys.Destroy();
}
