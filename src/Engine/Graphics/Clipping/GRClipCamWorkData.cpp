#include "Engine/Graphics/Clipping/GRClipCamWorkData.h"

#include "Engine/Graphics/Clipping/GRClipCam.h"
#include "Engine/Graphics/Clipping/GRClippable.h"

namespace {

/// Keeps an eighth to spare, so that a view that changes little allocates nothing, and gives back
/// what a busier view took once the need falls below eight ninths of it.
template <class T>
void FitBuffer(BUHeapArray<T>& buffer, u32 uiNeeded)
{
    constexpr u32 kMinCount = 256;
    const u32 uiRoomy = BUMax(kMinCount, uiNeeded + uiNeeded / 8);
    if (uiNeeded > buffer.GetCount() || uiRoomy < buffer.GetCount() || buffer.IsEmpty())
        buffer.Allocate(uiRoomy, kMemoryHeap_Main);
}

/// A counting sort: divides the buffer among the lists, and fills each.
template <class T, size_t kTypeCount>
void SortByType(const auto& found, BUHeapArray<T>& buffer, std::span<T> (&lists)[kTypeCount],
                auto getType, auto makeResult)
{
    FitBuffer(buffer, found.GetCount());

    u32 uiCounts[kTypeCount] = {};
    for (const auto& item : found)
        ++uiCounts[getType(item)];

    T* pCursors[kTypeCount];
    T* pNext = buffer.data();
    for (size_t i = 0; i < kTypeCount; pNext += uiCounts[i++]) {
        lists[i] = {pNext, uiCounts[i]};
        pCursors[i] = pNext;
    }

    for (const auto& item : found)
        *pCursors[getType(item)]++ = makeResult(item);
}

} // namespace

void GRClipCamWorkData::WriteResults(GRClipCamResult& result) const
{
    SortByType(
        mWorkEntryObjResults, result.mObjBuffer, result.mVisibleObjs,
        [](const ObjWorkResult& obj) { return obj.pEntry->uiType; },
        [](const ObjWorkResult& obj) {
            return GRObjClipResult{obj.pEntry->pOwner, obj.fDistance};
        });
    SortByType(
        mWorkEnvResults, result.mEnvBuffer, result.mVisibleEnv,
        [](const GRClipEntry* pEntry) { return pEntry->uiType; },
        [](const GRClipEntry* pEntry) { return static_cast<GRClippableEnv*>(pEntry->pOwner); });
}
