#pragma once

#include "API/APIGameObjRecords.h"
#include "BaseUtils/Containers/BUArray.h"
#include "BaseUtils/Containers/BUDefragArray.h"
#include "BaseUtils/Multithread/BUCriticalSection.h"

class GOGameObj;

struct GODeactivableItem {
    [[nodiscard]] bool IsUsed() const { return pObj != nullptr; }
    [[nodiscard]] GODeactivableItem* GetNextFree() const { return pNextFree; }
    void SetNextFree(GODeactivableItem* pNext) { pNextFree = pNext; }
    void OnMoved();

    GOGameObj* pObj = nullptr;
    GODeactivableItem* pNextFree = nullptr;
    GODeactivableDistances distances;
};

/// Stops objects, or just their bodies, while they are far from every reference object. Without a
/// reference object nothing changes. Part of the game-object manager; any thread but for Update.
class GOAutoDeactivationMgr {
public:
    void Update();

    /// A handle may be there twice, and then has to be removed twice.
    void AddReferenceGameObject(GameObjHandle hObj);
    void RemoveReferenceGameObject(GameObjHandle hObj);

    /// Does nothing for an object that takes part already.
    void Add(GOGameObj& obj, const GODeactivableDistances& distances);
    /// False if it took no part.
    bool Remove(GOGameObj& obj);
    [[nodiscard]] GODeactivableDistances GetDistances(const GOGameObj& obj);

private:
    struct Change {
        GOGameObj* pObj;
        bool bObjFar;
        bool bPhysicFar;
    };

    void FindChanges(BUArray<Change>& changes);

    BUCriticalSection mLock;
    BUArray<GameObjHandle> mReferences{8, 8};
    BUDefragArray<GODeactivableItem> mItems{256, 256};
};
