#pragma once

#include "API/APIAnimationTypes.h"
#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class ANAnimCue;
class ANAnimSlot;
class ANAnimationHandler;
class ANBlender;
class ANTree;
class GO3dObj;
class GO3dObjBC;
class RZAnimProc;
class RZAnimTree;
struct GetObjParams;

enum ANOperations_e : u32 {
    kANOperation_Invalid = 0,
    kANOperation_TreeInitialize = 1,
    kANOperation_CuePlay = 2,
    kANOperation_CueStop = 3,
    kANOperation_CuePause = 4,
    kANOperation_CueSetAddFactor = 5,
    kANOperation_CueSetTime = 6,
    kANOperation_CueSetSpeed = 7,
    kANOperation_BlenderSetUpdateChildren = 8,
    kANOperation_BlenderSetMoveChildren = 9,
    kANOperation_BlenderSetBlendMode = 10,
    kANOperation_BlenderSetFade = 11,
    kANOperation_CueSetAddFade = 12,
    kANOperation_CueChangeFlag = 13,
    kANOperation_CueUpdateTarget = 14,
    kANOperation_AllCueStop = 15,
    kANOperation_AllCueSetSpeed = 16,
    kANOperationAnim_Count = 17,
    kANOperation_CutPrepare = 18,
    kANOperation_CutPlayPrepared = 19,
    kANOperation_CutPlay = 20,
    kANOperation_CutPause = 21,
    kANOperation_CutStop = 22,
    kANOperation_CutSkip = 23,
    kANOperation_CutSetSpeed = 24,
    kANOperation_CutPauseAll = 25,
    kANOperation_CutStopAll = 26,
    kANOperation_CutExecuteSkipData = 27,
    kANOperationCutscene_Count = 28,
};

enum ANOperationStatus_e : u32 {
    kANOperationStatus_CanBeExecuted = 0,
    kANOperationStatus_NeedToBeQueued = 1,
    kANOperationStatus_Error = 2,
};

struct ANOperation {
    ANOperations_e uiOperation = kANOperation_Invalid;
    u32 uiValue1 = 0; ///< Flags, a pause flag or a resource handle.
    u32 uiValue2 = 0;
    float fValue = 0.0f;    ///< A time, a speed or a factor.
    u8* pData = nullptr;    ///< The copy of the call's record, in the queue's data.
    u8* pAddData = nullptr; ///< The copy of the array that the record points to.
};

struct ANOperationAnim {
    GameObjHandle hObjectHandle = kGameObjHandleInvalid; ///< The target's own handle.
    u32 uiGetStructId = 0xFFFFFFFF; ///< kSId_AnimCueGetParams, kSId_BlenderGetParams or none.
    AnimTreeHandle hGetAnimTree = kAnimTreeHandleInvalid;
    u32 uiGetNodeCRC = 0xFFFFFFFF;
};

struct ANOperationCutscene {
    u32 hCutsceneHandle;
};

/// One queued call.
struct ANOperationNode {
    ANOperation operation;
    union {
        ANOperationAnim anim = {};
        ANOperationCutscene cutscene;
    };
};

/// The calls that the logic makes while the objects are updated, kept in the order of arrival
/// with deep copies of their records, and replayed after the update. Grows past the room it is
/// turned on with rather than lose a call. Main thread; the lock guards the switch and Add.
class ANAPIStack {
public:
    ANAPIStack() = default;
    ANAPIStack(const ANAPIStack&) = delete;
    ANAPIStack& operator=(const ANAPIStack&) = delete;
    ~ANAPIStack();

    void TurnOn(u32 uiMaxOperationCount, u32 uiDataSize);
    /// Queueing stops, then the callback replays each call in order; the room is given back.
    void TurnOff(void (*pfnCallback)(ANOperationNode*));
    [[nodiscard]] bool OperationCheck() const { return mbEnable; }
    /// Copies the node and, when given, the record and the array after it.
    void Add(const ANOperationNode& node, const void* pData, u32 uiDataSize, const void* pAddData,
             u32 uiAddDataSize);

    [[nodiscard]] u32 GetOperationCount() const { return muiOperationCount; }

private:
    [[nodiscard]] u8* CopyData(const void* pData, u32 uiSize);
    void GrowNodes();

    bool mbEnable = false;
    u32 muiMaxOperationCount = 0;
    u32 muiOperationCount = 0;
    ANOperationNode* mpOperationHeaders = nullptr;
    u8* mpOperationData = nullptr;
    u32 muiOperationDataSize = 0;
    u32 muiOperationUsedSize = 0;
    u8** mppOverflowData = nullptr; ///< Blocks of records that did not fit, freed at TurnOff.
    u32 muiOverflowCount = 0;
    u32 muiOverflowCapacity = 0;
    ANOperationNode* mpOriginalHeaders = nullptr; ///< The work block, still owed back.
    u32 muiOriginalCount = 0;
    bool mbNodesOnHeap = false;
    BUCriticalSection mCSOperation;
};

struct ANAnimToStop {
    ANAnimSlot* pAnim;
    ANAnimationHandler* pAnimHandler;
};

/// Animates the 3D objects: the entry point of the logic's animation calls, the owner of the
/// built-in trees, of the shared procedural resources and of the table of tree handles, and the
/// bracket of the animation part of each frame. Made by the engine; main thread only.
class ANAnimationMgr {
public:
    static constexpr u32 kMaxTrees = 8192;
    static constexpr u32 kOperationCount = 256;
    static constexpr u32 kOperationDataSize = 12288;
    static constexpr u32 kStopCount = 256;
    static constexpr u32 kProcResCount = 15;

    enum BuiltInTrees_e : u32 {
        kBuiltInTree_Transition = 0,
        kBuiltInTree_Cutscene = 1,
        kBuiltInTree_Count, ///< Resources that the manager holds from its start.
    };

    ANAnimationMgr() = default;
    ANAnimationMgr(const ANAnimationMgr&) = delete;
    ANAnimationMgr& operator=(const ANAnimationMgr&) = delete;
    ~ANAnimationMgr();

    void Init();

    /// Around the objects' update: calls are queued and stops deferred in between.
    void AnimUpdateStart(float fDeltaT);
    void AnimUpdateEnd();

    /// Stops and deletes the slot now, or after the update while it runs.
    void StopAnim(ANAnimationHandler& handler, ANAnimSlot* pSlot);
    static void StopAnimSafe(ANAnimationHandler& handler, ANAnimSlot* pSlot);

    ANOperationStatus_e OperationCheck(GO3dObjBC* pObj, bool bWarning, const char* zName) const;
    void OperationAdd(GO3dObjBC* pObj, ANOperations_e eOp, const AnimationParams* pGetParams,
                      u32 uiValue, float fValue, const AnimationParams* pParams);

    // What the logic calls, on one object. While the update runs they are queued.

    bool TreeInitializeFromResourceID(GO3dObjBC* pObj, ResourceHandle hTree);
    AnimTreeHandle AnimCuePlay(GO3dObjBC* pObj, const AnimCueGetParams& get,
                               AnimCuePlayParams* pParams);
    AnimTreeHandle AnimCuePlayProc(GO3dObjBC* pObj, const AnimCueGetParams& get,
                                   AnimCuePlayParams* pParams, u32 uiParamsCount);
    bool AnimCueUpdateTarget(GO3dObjBC* pObj, const AnimCueGetParams& get,
                             AnimCuePlayParams* pParams, u32 uiParamsCount);
    bool AnimCueStop(GO3dObjBC* pObj, const AnimCueGetParams& get);
    void AnimCuePause(GO3dObjBC* pObj, const AnimCueGetParams& get, bool bPause);
    void AnimCueSetAddFade(GO3dObjBC* pObj, const AnimCueGetParams& get, const AnimFade* pFade);
    void AnimCueSetAddFactor(GO3dObjBC* pObj, const AnimCueGetParams& get, float fFactor);
    void AnimCueSetTime(GO3dObjBC* pObj, const AnimCueGetParams& get, float fTime);
    void AnimCueSetSpeed(GO3dObjBC* pObj, const AnimCueGetParams& get, float fSpeed);
    void AnimCueChangeFlags(GO3dObjBC* pObj, const AnimCueGetParams& get, u32 uiFlags);
    void AnimCueAllStop(GO3dObjBC* pObj, const AnimCueGetParams& get);
    void AnimCueAllSetSpeed(GO3dObjBC* pObj, const AnimCueGetParams& get, float fSpeed);
    bool BlenderSetUpdateChildren(GO3dObjBC* pObj, const BlenderGetParams& get, u32 uiFlags);
    bool BlenderSetMoveChildren(GO3dObjBC* pObj, const BlenderGetParams& get, u32 uiFlags);
    bool BlenderSetBlendMode(GO3dObjBC* pObj, const BlenderGetParams& get,
                             AnimBlenderFlags_e eFlags);
    bool BlenderSetFade(GO3dObjBC* pObj, const BlenderGetParams& get,
                        const BlenderFadeParams* pParams);

    // Queries; never queued.

    AnimTreeHandle GetAnimTreeHandle(GO3dObjBC* pObj, const AnimCueGetParams& get);
    ANAnimCue* AnimCueGet(GameObjHandle hObj, GetObjParams* pParams, const AnimCueGetParams& get,
                          bool bCheckAnim);
    ANAnimCue* AnimCueGet(GO3dObjBC* pObj, const AnimCueGetParams& get, bool bCheckAnim);
    ANBlender* BlenderGet(GameObjHandle hObj, GetObjParams* pParams, const BlenderGetParams& get);
    ANBlender* BlenderGet(GO3dObjBC* pObj, const BlenderGetParams& get);
    /// Null for an instance, an object that forbids it, or one without a handler (or, with
    /// `bCheckResource`, without a tree resource).
    static ANAnimationHandler* ValidateAnimHandler(GO3dObjBC* pObj, bool bCheckResource, bool);
    /// The shared resource of a procedural type, made at the first call; null for the others.
    RZAnimProc* GetAnimProcRes(AnimationType_e eType);
    [[nodiscard]] RZAnimTree* GetBuiltInTree(BuiltInTrees_e eTree) const
    {
        return mppBlendTrees[eTree];
    }

    // Tree handles.

    static void TreeRegister(ANTree* pTree);
    static void TreeUnregister(ANTree* pTree);
    [[nodiscard]] static ANTree* TreeGetFromHandle(AnimTreeHandle hTree);
    [[nodiscard]] static u32 GetFreeTreeHandleCount() { return sTreeHandles.GetNbFree(); }

    [[nodiscard]] bool IsQueueing() const { return mAPIStack.OperationCheck(); }

private:
    static void APICallbackAnim(ANOperationNode* pNode);
    void GrowStops();

    RZAnimTree* mppBlendTrees[kBuiltInTree_Count] = {};
    ANAnimToStop* mpAnimToStop = nullptr;
    s32 miAnimToStopCount = -1;
    u32 muiAnimToStopCapacity = 0;
    ANAnimToStop* mpOriginalStops = nullptr; ///< The work block, once they outgrew it.
    bool mbStopsOnHeap = false;
    BUCriticalSection mAnimToStopLock;
    ANAPIStack mAPIStack;
    RZAnimProc* mppAnimsProc[kProcResCount] = {};

    static inline BUHandle<ANTree, kMaxTrees> sTreeHandles;
};

inline ANAnimationMgr* gpAnimationMgrPtr = nullptr;
