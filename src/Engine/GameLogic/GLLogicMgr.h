#pragma once

#include "API/LogicModule.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUDefragArray.h"
#include "BaseUtils/Containers/BUHash.h"
#include "Engine/GameLogic/GLPostedMessage.h"

class GLLogicInstance;

/// An active logic instance's place in the manager's array.
struct GLLogicEntry {
    [[nodiscard]] bool IsUsed() const { return pLogicInstance != nullptr; }
    [[nodiscard]] GLLogicEntry* GetNextFree() const { return pNextFree; }
    void SetNextFree(GLLogicEntry* pNext) { pNextFree = pNext; }
    void OnMoved();

    GLLogicInstance* pLogicInstance = nullptr;
    GLLogicEntry* pNextFree = nullptr;
};

/// The portable layer of the logic manager: it publishes the tables and delivers posted messages.
/// Any thread may post; messages arrive on the main thread, first in, first out.
class GLLogicMgrBC {
public:
    /// The top and the bottom of the calling thread's logic stack; null while no logic runs.
    [[nodiscard]] static GLLogicInstance* GetCurrentLogicInstance();
    [[nodiscard]] static GLLogicInstance* GetFirstLogicInstance();

    /// The recipients are chosen now, and each gets a copy of the payload. To a sender,
    /// kGameObjHandleCurrent is its owner. What a loading thread posts waits for the end of its
    /// load and then goes with the delayed messages. The last flag has no effect.
    void PostMessage(GLLogicInstance* pSender, GameObjHandle hRecipient, GetObjParams* pParams,
                     u32 uiMessage, const void* pData, u32 uiSize, EngineStates_e eWhen,
                     bool bSingleThreaded = true);
    void PostDelayedMessage(GLLogicInstance* pSender, GameObjHandle hRecipient,
                            GetObjParams* pParams, u32 uiMessage, const void* pData, u32 uiSize,
                            u32 uiMinFrameCount, MsgTimeDelayTypes_e eDelayType, float fDelay,
                            u32 uiMessageMask);
    /// Takes the message over.
    void PostDelayedMessage(GLPostedDelayedMessage* pMessage);

    /// A message that is posted during a delivery waits for the next one.
    void ProcessPostedMessages(EngineStates_e eState);
    /// Both steps have the time scale in them.
    void ProcessPostedDelayedMessages(float fDeltaT, float fUnclampedDeltaT, float fTimeScale,
                                      u32 uiFrameCount);

    /// The post-logic functions of an instance run in the frames in which it was updated.
    void AddPostLogicUpdate(GLLogicInstance* pInstance, float fDeltaT);
    void ProcessPostLogicUpdates();

    /// The table that all modules of one name share; it lasts as long as the manager. Any thread.
    [[nodiscard]] LogicState* AllocStateArray(size_t uiSize, u32 uiModuleCRC);

protected:
    GLLogicMgrBC();
    ~GLLogicMgrBC();

    BUCriticalSection mClassLock; ///< Guards what is known of classes and modules.

private:
    using MessageList = BUDoubleList<GLPostedMessage>;

    struct GLModuleStateArray;
    struct GLPostLogicUpdateInfo {
        GLLogicInstance* pInstance;
        float fDeltaT;
    };

    template <class IsDue>
    void Deliver(MessageList& messages, IsDue isDue);

    BUCriticalSection mMessageLock;
    MessageList mPostedMessages;
    MessageList mDelayedMessages;
    BUArray<GLPostLogicUpdateInfo> mPostLogicUpdates{512, 512};
    BUList<GLModuleStateArray> mModuleStateArrays;
};

/// The console layer of the logic manager: it finds the module's classes and updates the active
/// instances. The updates are the main thread's; the rest is for any thread.
class GLLogicMgrImp : public GLLogicMgrBC {
public:
    /// Null if the module has no such class, or there is no module.
    [[nodiscard]] GLConstructorFn GetConstructor(const char* pszClassName);

    /// An instance that is registered during an update has its first one in the next frame.
    void Register(GLLogicInstance* pInstance);
    void Unregister(GLLogicInstance* pInstance);
    void NotifyInstanceFinished() { mbHasFinishedInstances = true; }

    void Update(float fDeltaT);
    void ProcessInstanceToRemove();

protected:
    GLLogicMgrImp();
    ~GLLogicMgrImp();

private:
    static constexpr u32 kLargeListSize = 4096;
    static constexpr u32 kSmallListSize = 32;
    static constexpr u32 kConstructorBuckets = 127;

    struct GLLogicConstructor;

    void UpdateLogicEntryArray(float fDeltaT);
    [[nodiscard]] bool AddToUpdateList(GLLogicInstance* pInstance);

    BUCriticalSection mEntryLock;
    BUDefragArray<GLLogicEntry> mLogicEntries{1024, 1024};
    bool mbHasFinishedInstances = false;
    BUArray<GLLogicInstance*> mUpdateList{kLargeListSize, 0};
    BUArray<GLLogicInstance*> mLateUpdateList{kSmallListSize, 0};
    BUArray<GLLogicInstance*> mLastUpdateList{kSmallListSize, 0};
    BUArray<GLLogicInstance*> mUpdateAtOnce{0, 512}; ///< Those that no list or job takes.
    BUHash<GLLogicConstructor> mConstructors;
    bool mbToldOfNoModule = false; ///< A disc without a module is said once, not per object.
};

/// Runs the logic objects and delivers their messages. Owned by the engine root.
class GLLogicMgr final : public GLLogicMgrImp {
public:
    GLLogicMgr();
};

inline GLLogicMgr* gpLogicMgrPtr = nullptr;
