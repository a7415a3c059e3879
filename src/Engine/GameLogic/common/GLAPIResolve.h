#pragma once

#include "Engine/GameObj/GOGameObjMgr.h"

// How an entry turns a handle into objects. Only plain handles and kGameObjHandleCurrent select any
// yet: the query record is not read.

[[nodiscard]] inline GOGameObj* GLAPIResolveObj(GameObjHandle hObj, GetObjParams*)
{
    return gpGameObjMgrPtr->FindObj(hObj);
}

template <class Action>
void GLAPIForEachObj(GameObjHandle hObj, GetObjParams* pParams, Action action)
{
    if (GOGameObj* pObj = GLAPIResolveObj(hObj, pParams))
        action(*pObj);
}
