#pragma once

#include "Engine/Graphics/Clipping/GRClipEntry.h"
#include "Engine/Memory/MMWorkBuffer.h"
#include "Platform/Assert.h"

struct GRClipCamResult;

/// What one walk of the clip tree finds. It lives in the calling thread's work buffer, with room
/// for all that the tree holds.
struct GRClipCamWorkData {
    struct PartiallyVisibleNodeEntry {
        const GRClipTreeNode* pNode;
        u32 uiFustrumMask;  ///< The planes that still cut the node.
        u32 uiOccluderMask; ///< The occluders that still overlap it.
    };

    struct ObjWorkResult {
        const GRClipEntry* pEntry;
        float fDistance;
    };

    template <class T>
    class List : MMAutoWorkBuffer<T> {
    public:
        explicit List(u32 uiCapacity) : MMAutoWorkBuffer<T>(uiCapacity) {}

        /// The room is that of everything the tree holds, counted when the walk began.
        void Append(const T& item)
        {
            BUAssert(muiUsed < MMAutoWorkBuffer<T>::GetCount());
            this->data()[muiUsed++] = item;
        }
        /// Forgets the items from that count on.
        void Truncate(u32 uiCount)
        {
            BUAssert(uiCount <= muiUsed);
            muiUsed = uiCount;
        }
        const T* begin() const { return this->data(); }
        const T* end() const { return this->data() + muiUsed; }
        [[nodiscard]] u32 GetCount() const { return muiUsed; }

    private:
        u32 muiUsed = 0;
    };

    explicit GRClipCamWorkData(u32 uiNodes, u32 uiObjs = 0, u32 uiEnvPieces = 0)
        : mVisibleNodes(uiNodes), mFustrumCulledNodes(uiNodes), mOccludedNodes(uiNodes),
          mPartiallyVisibleNodes(uiNodes), mWorkEntryObjResults(uiObjs),
          mWorkEnvResults(uiEnvPieces)
    {
    }

    /// Sorts the entries found by kind, each kind in the order of finding.
    void WriteResults(GRClipCamResult& result) const;

    List<const GRClipTreeNode*> mVisibleNodes;
    List<const GRClipTreeNode*> mFustrumCulledNodes;
    List<const GRClipTreeNode*> mOccludedNodes;
    List<PartiallyVisibleNodeEntry> mPartiallyVisibleNodes;
    List<ObjWorkResult> mWorkEntryObjResults;
    List<const GRClipEntry*> mWorkEnvResults;
};
