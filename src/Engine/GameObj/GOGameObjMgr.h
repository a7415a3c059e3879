#pragma once

#include "BaseUtils/Containers/BUHandle.h"
#include "BaseUtils/Containers/BUMTHash.h"
#include "Engine/GameObj/GOAutoDeactivationMgr.h"
#include "Engine/GameObj/GOGameObj.h"
#include "Engine/Loading/LDLoader.h"
#include "Platform/Assert.h"

class GO3dObjBC;
class GOSpline;
struct BSplineDefinition;

/// Loads, finds and updates the game objects, and owns those of the active packages. Owned by the
/// engine root. Main thread only, but for loading, look-ups and requests.
class GOGameObjMgr final : public LDLoader {
public:
    static constexpr u32 kMaxObjs = 8192;
    static constexpr u32 kMaxTimers = 4096;

    GOGameObjMgr();

    /// Deletes the objects that no package has taken with it. The logic must still be there.
    void Free();

    bool LoadChunk(LDChunk& chunk, BUStream& stream, PKPackage* pPackage) override;

    // Look-ups. Each gives null for a stale handle and for an object of another type.

    /// The object that a handle names, even a killed one; kGameObjHandleCurrent is the one whose
    /// logic is running. Null for all other reserved handles.
    [[nodiscard]] GOGameObj* FindObj(GameObjHandle hObj) const
    {
        return hObj == kGameObjHandleCurrent ? GetCurrentGameObj() : mHandles.GetObj(hObj);
    }
    [[nodiscard]] static GOGameObj* GetCurrentGameObj();

    /// The next object after `pPrevious` that a handle and a query select, which the query also
    /// remembers. Searches cover the active packages. The first flag has no effect.
    GOGameObj* GetObj(GameObjHandle hObj, GetObjParams* pParams = nullptr,
                      GOGameObj* pPrevious = nullptr, GameObjectTypes_e type = kGameObjectType_Any,
                      bool = false, bool bCanBeKilled = false) const;
    /// As GetObj, but the current and the last found object are not understood.
    GOGameObj* GetObjEx(GameObjHandle hObj, GetObjParams* pParams = nullptr,
                        GOGameObj* pPrevious = nullptr,
                        GameObjectTypes_e type = kGameObjectType_Any, bool = false,
                        bool bCanBeKilled = false) const;
    /// Checks nothing but the type, and has the query remember the result.
    static GOGameObj* GetObjVerifications(GOGameObj* pObj, GetObjParams* pParams,
                                          GameObjectTypes_e type);

    /// Finds neither copies nor killed objects. The flag has no effect.
    [[nodiscard]] GameObjHandle FindGameObjFromCRC(GameObjectTypes_e type, u32 uiCRC,
                                                   bool = false) const;

    /// The objects of one type in the active packages, whether or not they are active themselves.
    [[nodiscard]] const BUDoubleList<GOGameObj>& GetList(GameObjectTypes_e type) const
    {
        BUAssert(type >= kGameObjectType_Base && type < kGameObjectType_Any);
        return mLists[type - kGameObjectType_Base];
    }

    /// Visits every object there is, in whatever state. Slow: it walks the whole handle table.
    template <class Action>
    void ForEachLiveObj(Action action) const
    {
        for (u32 uiSlot = 0; uiSlot < kMaxObjs; ++uiSlot) {
            if (GOGameObj* pObj = mHandles.GetObjInSlot(uiSlot))
                action(*pObj);
        }
    }

    /// Delivers at once to the object that FindObj gives, if any.
    void SendMessage(GameObjHandle hObj, u32 uiMessage, void* pData) const;

    // For the packages.

    void Register(GOGameObj* pObj);
    /// Hands the package's objects back to it.
    void UnregisterAllPackageObjs(PKPackage* pPackage);
    void PauseAllPackageObjs(u32 uiPackageID, u32 uiMask);
    void SetPackageObjsRenderCamMask(u32 uiPackageID, u32 uiCamMask);

    // Objects made at run time.

    /// Takes over an initialised object, for the package that it names.
    void Adopt(GOGameObj* pObj);
    /// Null if the definition is unusable or no handle is left.
    GOSpline* CreateDynamicGOSpline(const BSplineDefinition& definition, u32 uiPackageID);
    [[nodiscard]] u32 GetNbFreeHandles() const { return mHandles.GetNbFree(); }

    // Requests, which wait for a point of the frame at which no logic runs.

    /// Carries out one of ActivateRequests_e at once.
    static void ApplyActivateRequest(GOGameObj& obj, ActivateRequests_e uiRequest);
    /// Replaces the object's earlier request, if that still waits.
    void PushObjActivateRequest(GOGameObj* pObj, ActivateRequests_e uiRequest);
    void ProcessActivationRequests();
    /// Takes the killed objects out of the world, and with `bDelete` ends them.
    void ProcessKillRequests(bool bDelete);

    // The frame.

    void Update(float fDeltaT);
    void UpdateGameLogicCamera(float fDeltaT);
    void UpdateEmitterBoundingVolumes();
    void ProcessZonePendingRegister();

    // The objects whose animation runs controllers around the physics step, 16 of each kind at
    // most, in the order they came. Add is true when the object is there; Remove closes the gap.

    static constexpr u32 kMaxPhysicAnimObjs = 16;
    bool AddPrePhysicAnim(GO3dObjBC* pObj);
    bool AddPostPhysicAnim(GO3dObjBC* pObj);
    bool RemovePrePhysicAnim(GO3dObjBC* pObj);
    bool RemovePostPhysicAnim(GO3dObjBC* pObj);
    void UpdatePrePhysicAnim(float fDeltaT);
    void UpdatePostPhysicAnim(float fDeltaT);

    // This console draws every object where it is.
    void UpdateRenderPosOverride() {}
    void RestoreRenderPosOverride() {}

    // What the logic installs.

    void SetGameObjectInitMgr(GameObjHandle hObj, GetObjParams* pParams);
    void SetCallbackCopyKill(GOCopyCallback pfnCopy, GOKillCallback pfnKill);
    [[nodiscard]] GOCopyCallback GetCallbackCopy() const { return mpCallbackCopy; }
    [[nodiscard]] GOKillCallback GetCallbackKill() const { return mpCallbackKill; }

    GOAutoDeactivationMgr mAutoDeactivationMgr;
    BUHandle<GOTimer, kMaxTimers> mTimerHandles;

private:
    GO3dObjBC* mpPreAnimatedObj[kMaxPhysicAnimObjs] = {};
    GO3dObjBC* mpPostAnimatedObj[kMaxPhysicAnimObjs] = {};
    BUCriticalSection mCSPreAnimatedObj;
    BUCriticalSection mCSPostAnimatedObj;

    friend class GOGameObj;

    static constexpr u32 kNbTypes = kGameObjectType_Any - kGameObjectType_Base;
    static constexpr u32 kQueueStep = 256;

    bool LoadObj(LDChunk& entry, BUStream& stream, PKPackage& package);
    void Place(GOGameObj* pObj);
    void Unlist(GOGameObj& obj);
    void Delete(GOGameObj* pObj);
    template <class Action>
    void ForEachOfPackage(u32 uiPackageID, Action action);
    template <class T>
    BUArray<T> TakeQueue(BUArray<T>& queue);

    // For the objects.
    void PushKillRequest(const GOGameObj& obj);
    void NotifyInitialised(const GOGameObj& obj) const;
    void Forget(GOGameObj& obj);

    BUHandle<GOGameObj, kMaxObjs> mHandles;
    BUMTHash<u32, GameObjHandle, 4096> mCRCToHandle{109};
    BUDoubleList<GOGameObj> mLists[kNbTypes];
    GOGameObj* mpNextToUpdate = nullptr; ///< Moves on if that object leaves in mid-update.

    BUCriticalSection mQueueLock;
    BUArray<GameObjHandle> mActivateRequests{0, kQueueStep};
    BUArray<GameObjHandle> mKillRequests{0, kQueueStep};
    BUArray<GOGameObj*> mObjsToPlace{0, kQueueStep}; ///< Made on the loading thread.

    GameObjHandle mhInitMgr = kGameObjHandleInvalid;
    GOCopyCallback mpCallbackCopy = nullptr;
    GOKillCallback mpCallbackKill = nullptr;
};

inline GOGameObjMgr* gpGameObjMgrPtr = nullptr;
