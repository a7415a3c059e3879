#pragma once

#include "API/APIFlags.h"
#include "Engine/Animation/TreeStruct/ANAnimBuffer.h"

class ANAnimCue;
class ANAnimSlot;
class ANBlender;
class ANNode;
class ANTree;
struct ANJobFinalizeUpdate;

enum ANUpdateStates_e : u32 {
    kANUpdateState_updateDelay = 0, ///< The result comes from jobs later.
    kANUpdateState_updateNow = 1,   ///< The result is needed at once.
    kANUpdateState_updateFail = 2,  ///< No result.
};

/// The bits of ANUpdateNode::muiUpdateFlags.
enum ANUpdateFlags_e : u32 {
    kANUpdate_Loop = 0x1,
    kANUpdate_NotifyEnd = 0x2,
    kANUpdate_EndTransition = 0x4,
    kANUpdate_Additive = 0x8,
    kANUpdate_EndAllowed = 0x10,
    kANUpdate_NotSampled = 0x20, ///< Time moves, no pose is made.
    kANUpdate_FirstStep = 0x40,  ///< Cleared for what continues after a loop or a chained cue.
    kANUpdate_Inherited = kANUpdate_EndAllowed | kANUpdate_FirstStep,
};
API_FLAG_OPERATORS(ANUpdateFlags_e)

enum ANJobTypes_e : u32 {
    kANJobType_Anim = 0x10000000,
    kANJobType_Blend = 0x20000000,
    kANJobType_Mask = 0x30000000,
};

/// Job indices: no job yet, and a job that has run.
inline constexpr u32 kANJobIndex_None = 0x1000000;
inline constexpr u32 kANJobIndex_Done = 0x2000000;

/// One node of a tree's evaluation in a pass; the blend and keyframe jobs work from these.
struct ANUpdateNode {
    static constexpr u32 kMaxChildren = 8;

    ANUpdateStates_e muiUpdateState;
    float mfDeltaT; ///< Seconds of this node's step.
    float mfAnimWeight;
    float mfMoveWeight; ///< Of its root motion.
    ANUpdateFlags_e muiUpdateFlags;
    u32 muiJobInfo; ///< Bits 0-27 the job index, 28-29 the job type.
    ANAnimBuffer* mpBuffer;
    ANAnimBuffer* mpLeftBranchBuffer; ///< The pose of the branch to its left.
    ANBlender* mpParentBlender;
    ANJobFinalizeUpdate* mpJobFinalize; ///< The root's only.
    ANTree* mpTreeBlender;
    ANBlender* mpBlender;
    float mfBlendValue;
    u32 muiChildrenCount; ///< Those that made a pose, in update order.
    ANUpdateNode* mppChildren[kMaxChildren];
    ANTree* mpTreeAnimCue;
    ANAnimCue* mpAnimCue;
    float mfCurrentTime;
    float mfPreviousTime;
    float mfDuration;
    float mfRemainingTime;

    void InitNode(const ANUpdateNode& parent, float fAnimWeight, float fMoveWeight,
                  ANAnimBuffer* pLeft, bool bSample);
    void SetJobIndex(u32 uiIndex) { muiJobInfo = (muiJobInfo & 0xF0000000) | uiIndex; }
    void SetJobType(ANJobTypes_e eType) { muiJobInfo = (muiJobInfo & 0xCFFFFFFF) | eType; }
    [[nodiscard]] bool IsAdditive() const { return muiUpdateFlags & kANUpdate_Additive; }
};

/// The scratch poses of one update, handed out in stack order: up to eight carved from the work
/// buffer at UpdateBegin, and as many more from the heap as a deep tree asks for, kept until
/// Terminate.
struct ANBuffersInfo {
    static constexpr u32 kMaxBuffers = 8;

    ANBuffersInfo() = default;
    ANBuffersInfo(const ANBuffersInfo&) = delete;
    ANBuffersInfo& operator=(const ANBuffersInfo&) = delete;
    ~ANBuffersInfo() { ReleaseOverflow(); }

    ANAnimBuffer* mppAvailableBuffers[kMaxBuffers] = {};
    u32 muiAvailableBuffersCount = 0;
    u32 muiCurrentBuffer = 0; ///< The next to hand out, counting the heap's after the work's.
    ANBufferSizes mBufferSizes;
    ANAnimBuffer** mppOverflow = nullptr; ///< Heap buffers past the work buffer's.
    u32 muiOverflowCount = 0;
    u32 muiOverflowCapacity = 0;

    void Init(const ANAnimationHandler& handler);
    /// Null only when the heap has no room either. A buffer that held a pose is cleared first.
    [[nodiscard]] ANAnimBuffer* GetBuffer();
    void PushBuffer(ANAnimBuffer*) {}
    void Terminate();

private:
    [[nodiscard]] ANAnimBuffer* GetOverflowBuffer(u32 uiIndex);
    void ReleaseOverflow();
};

/// A node's claim on a buffer for one step of the pass; gives it back as it ends.
struct ANAutoBuffer {
    ANAutoBuffer() = default;
    ANAutoBuffer(const ANAutoBuffer&) = delete;
    ANAutoBuffer& operator=(const ANAutoBuffer&) = delete;
    ~ANAutoBuffer() { Terminate(); }

    void InitFromBlender(ANBuffersInfo& infos, ANUpdateNode& node, ANBlender* pBlender);
    void InitFromAnimCue(ANAnimationHandler& handler, ANBuffersInfo& infos, ANUpdateNode& node,
                         ANAnimCue* pCue, ANAnimBuffer* pFallback);
    ANAnimBuffer* VerifyBlenderBuffer(ANUpdateNode& node);
    void Terminate();

    bool bReleaseBuffer = false;     ///< The buffer was taken for this node.
    bool bReleaseWorkBuffer = false; ///< It came from the pass's ANBuffersInfo.
    ANAnimBuffer* pBuffer = nullptr;
    ANNode* pNode = nullptr;
    ANBuffersInfo* pBuffersInfo = nullptr;
};

/// One evaluation pass over a tree: its update nodes, taken from the work buffer in stack order.
/// Holds 128 nodes and one more for each node of the tree it evaluates, which covers a tree as
/// deep as it is large; should even that run out, the rest of the pass is left out.
struct ANTreeUpdate {
    static constexpr u32 kMaxNodes = 128;

    ANTreeUpdate(float, ANBuffersInfo* pInfos, u32 uiTreeNodes = 0);
    ~ANTreeUpdate() { Terminate(); }
    ANTreeUpdate(const ANTreeUpdate&) = delete;
    ANTreeUpdate& operator=(const ANTreeUpdate&) = delete;

    /// Null once all nodes are taken.
    [[nodiscard]] ANUpdateNode* GetNextNode();
    /// Pops the nodes from the top down to this one, which it pops too.
    void ReleaseUpdateNode(ANUpdateNode& node);
    void Terminate();

    u32 uiNodesCount = 0;
    u32 uiCapacity = 0; ///< What the work buffer lent.
    u32 uiCurrentNode = 0;
    u32 uiActiveAnimationCount = 0; ///< Cue nodes in use.
    ANUpdateNode* pNodesUpdate = nullptr;
    ANBuffersInfo* pBuffersInfo = nullptr;
};

/// The buffer bookkeeping of a cue.
struct ANBufferAnimCue {
    enum Flags_e : u16 {
        kFlag_SyncClaimedByOther = 0x1, ///< Another cue claimed the sync buffer this frame.
        kFlag_Lent = 0x2,               ///< mpBuffer is a scratch buffer lent for this pass.
    };

    ANBufferAnimCue() = default;
    ANBufferAnimCue(const ANBufferAnimCue&) = delete;
    ANBufferAnimCue& operator=(const ANBufferAnimCue&) = delete;
    ~ANBufferAnimCue();

    void SetWorkBuffer(ANAnimBuffer* pBuffer);
    void ReleaseWorkBuffer();
    ANAnimBuffer* GetUpdateBuffer(ANAnimationHandler& handler, ANAnimCue& cue);
    ANAnimBuffer* GetSyncSourceBuffer(ANAnimationHandler& handler);
    void ReleaseBuffer();

    ANAnimBuffer* mpBuffer = nullptr;
    ANAnimSlot* mpAnimOwner = nullptr; ///< The slot whose own buffer mpBuffer is.
    u16 muiBufferCueFlags = 0;
};
