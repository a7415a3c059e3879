#pragma once

// How an entry turns a handle and a query into objects. `T` is the class that the entry works on;
// objects of other types do not match.
//
//     const auto* pZone = GLAPIResolveObj<GOZone>(hZone, pParams);
//     GLAPIForEachObj<GOLight>(hLight, pParams, [&](GOLight& light) { ... });

#include "Engine/GameObj/GOGameObjMgr.h"
#include "Engine/GameObj/GOObjLock.h"

using GLAPIObjLock = GOObjLock;

/// The first match, or the one after `pPrevious`. Null if there is none.
template <class T = GOGameObj>
[[nodiscard]] T* GLAPIResolveObj(GameObjHandle hObj, GetObjParams* pParams, T* pPrevious = nullptr)
{
    return static_cast<T*>(gpGameObjMgrPtr->GetObj(hObj, pParams, pPrevious, T::kType));
}

/// The first match for which `Test(T&)` holds, or null.
template <class T = GOGameObj, class TestFn>
T* GLAPIFindFirstObj(GameObjHandle hObj, GetObjParams* pParams, TestFn Test)
{
    T* pObj = GLAPIResolveObj<T>(hObj, pParams);
    while (pObj && !Test(*pObj))
        pObj = GLAPIResolveObj<T>(hObj, pParams, pObj);
    return pObj;
}

template <class T = GOGameObj, class ActionFn>
void GLAPIForEachObj(GameObjHandle hObj, GetObjParams* pParams, ActionFn Action)
{
    for (T* pObj = nullptr; (pObj = GLAPIResolveObj<T>(hObj, pParams, pObj));)
        Action(*pObj);
}

/// Holds each object's lock during the action.
template <class T = GOGameObj, class ActionFn>
void GLAPIForEachLockedObj(GameObjHandle hObj, GetObjParams* pParams, ActionFn Action)
{
    GLAPIForEachObj<T>(hObj, pParams, [&](T& obj) {
        const GLAPIObjLock lock(obj);
        Action(obj);
    });
}

/// Finds all matches before the first action: for actions that add objects or move them about in
/// their hierarchy, and so would disturb the search.
template <class ActionFn>
void GLAPIForEachCollectedObj(GameObjHandle hObj, GetObjParams* pParams, ActionFn Action)
{
    BUArray<GOGameObj*> matches(0, 64);
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { matches.Append(&obj); });
    for (GOGameObj* pObj : matches)
        Action(*pObj);
}

[[nodiscard]] inline GameObjHandle GLAPIGetHandle(const GOGameObj* pObj)
{
    return pObj ? pObj->GetHandle() : kGameObjHandleInvalid;
}

/// For the outputs that the logic may leave out.
template <class T>
void GLAPIStore(T* pOut, const std::type_identity_t<T>& value)
{
    if (pOut)
        *pOut = value;
}

inline void GLAPIStoreRows(const BUMatrix& mat, BUVector3* pRight, BUVector3* pUp, BUVector3* pAt,
                           BUVector3* pTrans)
{
    GLAPIStore(pRight, mat.Right());
    GLAPIStore(pUp, mat.Up());
    GLAPIStore(pAt, mat.At());
    GLAPIStore(pTrans, mat.Trans());
}
