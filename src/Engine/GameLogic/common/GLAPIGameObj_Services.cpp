// Timers, bodies, deactivation by distance and second-stage data.

#include "Engine/GameLogic/common/GLAPIGameObj.h"
#include "Engine/GameLogic/common/GLAPIResolve.h"
#include "Engine/GameObj/GOTimer.h"
#include "Engine/Physic/PSPhysicMgr.h"

namespace {

// Timer handles have a table of their own in the manager, so the calls that take one need neither
// the owning object nor its parameters.
GOTimer* FindTimer(u32 hTimer)
{
    return gpGameObjMgrPtr->mTimerHandles.GetObj(hTimer);
}

// A handle that finds no timer is ignored without any sign to the caller.
void SetTimerFlags(u32 hTimer, u32 uiFlags, bool bSet)
{
    if (GOTimer* pTimer = FindTimer(hTimer))
        pTimer->SetFlags(uiFlags, bSet);
}

/// On the first match that can have one. `SetUp` runs before the object's update can see it.
template <class SetUpFn>
u32 CreateTimer(GameObjHandle hObj, GetObjParams* pParams, u32 uiTag, SetUpFn SetUp)
{
    GOTimer* pTimer = nullptr;
    // The callback's result steers the search. False, from an object that could not make a timer,
    // moves on to the next match, and true ends it, so even a get-all creates one timer at most.
    GLAPIFindFirstObj(hObj, pParams, [&](GOGameObj& obj) {
        // The lock covers both creation and SetUp and is released when the callback returns. Were
        // it dropped between the two, an update could meet a timer with no interval or flags set
        // yet.
        const GLAPIObjLock lock(obj);
        pTimer = obj.CreateTimer(uiTag);
        if (pTimer)
            SetUp(*pTimer);
        return pTimer != nullptr;
    });
    // Zero tells the caller that no timer was made.
    return pTimer ? pTimer->muiHandle : 0;
}

} // namespace

u32 GLAPIGameObj::TimerCreate(GameObjHandle hObj, GetObjParams* pParams, u32 uiTag)
{
    // Nothing is set up here, so the interval and the start are left to TimerSetInterval and
    // TimerStart.
    return CreateTimer(hObj, pParams, uiTag, [](GOTimer&) {});
}

u32 GLAPIGameObj::TimerSingleShot(GameObjHandle hObj, GetObjParams* pParams, u32 uiTag, float fTime,
                                  bool bScaled)
{
    return CreateTimer(hObj, pParams, uiTag, [=](GOTimer& timer) {
        timer.SetInterval(fTime);
        // The flag stores the opposite of the argument: bScaled true clears kFlag_Unscaled.
        // TimerUseScale inverts it in the same way.
        timer.SetFlags(GOTimer::kFlag_Unscaled, !bScaled);
        // Running and Once are set in one call, after the interval, so the timer does not start
        // before it is fully described.
        timer.SetFlags(GOTimer::kFlag_Running | GOTimer::kFlag_Once, true);
    });
}

void GLAPIGameObj::TimerKill(u32 hTimer)
{
    // The timer is marked and not freed in this call, so the handle may still find it for a while.
    SetTimerFlags(hTimer, GOTimer::kFlag_Killed, true);
}

// Stops the timer as well as rewinding it, so it needs TimerStart to run again. The interval is
// not touched.
void GLAPIGameObj::TimerReset(u32 hTimer)
{
    if (GOTimer* pTimer = FindTimer(hTimer)) {
        pTimer->SetFlags(GOTimer::kFlag_Running, false);
        pTimer->mfElapsed = 0.0f;
    }
}

float GLAPIGameObj::TimerGetTime(u32 hTimer)
{
    const GOTimer* pTimer = FindTimer(hTimer);
    // Zero is also the answer for an unknown handle, so it does not prove that the timer exists or
    // was just reset.
    return pTimer ? pTimer->mfElapsed : 0.0f;
}

void GLAPIGameObj::TimerSetInterval(u32 hTimer, float fInterval)
{
    if (GOTimer* pTimer = FindTimer(hTimer))
        pTimer->SetInterval(fInterval);
}

void GLAPIGameObj::TimerStart(u32 hTimer)
{
    SetTimerFlags(hTimer, GOTimer::kFlag_Running, true);
}

void GLAPIGameObj::TimerStop(u32 hTimer)
{
    // Unlike TimerReset, this does not clear the elapsed time.
    SetTimerFlags(hTimer, GOTimer::kFlag_Running, false);
}

void GLAPIGameObj::TimerUseScale(u32 hTimer, bool bScaled)
{
    SetTimerFlags(hTimer, GOTimer::kFlag_Unscaled, !bScaled);
}

bool GLAPIGameObj::HasPhysic(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    return pObj && pObj->GetPhysic();
}

void GLAPIGameObj::AddPhysic(GameObjHandle hObj, GetObjParams* pParams)
{
    // While physics is updating, the request is dropped and not queued, so the caller has to ask
    // again later. Adding a body at that point would change the set being worked on.
    if (!gpPhysicMgrPtr->IsUpdating())
        GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { obj.AddPhysic(); });
}

void GLAPIGameObj::RemovePhysic(GameObjHandle hObj, GetObjParams* pParams)
{
    // The same rule as in AddPhysic: a removal asked for during the physics update does nothing.
    if (!gpPhysicMgrPtr->IsUpdating())
        GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { obj.RemovePhysic(); });
}

void GLAPIGameObj::AutoDeactivationSetReferenceObject(GameObjHandle hObj, GetObjParams* pParams)
{
    // Setting is the same as adding, so earlier reference objects stay. To move the reference,
    // remove the old object as well.
    AutoDeactivationAddReferenceObject(hObj, pParams);
}

void GLAPIGameObj::AutoDeactivationAddReferenceObject(GameObjHandle hObj, GetObjParams* pParams)
{
    // The object is resolved now and its own handle is stored. A relative handle such as the
    // current object would mean something else later.
    if (const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams))
        gpGameObjMgrPtr->mAutoDeactivationMgr.AddReferenceGameObject(pObj->GetHandle());
}

void GLAPIGameObj::AutoDeactivationRemoveReferenceObject(GameObjHandle hObj, GetObjParams* pParams)
{
    if (const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams))
        gpGameObjMgrPtr->mAutoDeactivationMgr.RemoveReferenceGameObject(pObj->GetHandle());
}

void GLAPIGameObj::AutoDeactivationAddDeactivableObjects(GameObjHandle hObj, GetObjParams* pParams,
                                                         const GODeactivableDistances& distances)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) { obj.SetDeactivableDistances(distances); });
}

void GLAPIGameObj::AutoDeactivationRemoveDeactivableObjects(GameObjHandle hObj,
                                                            GetObjParams* pParams)
{
    // Removal is done by putting both distances at the largest float, which puts the limits out of
    // practical reach.
    AutoDeactivationAddDeactivableObjects(hObj, pParams, {kfFloatMax, kfFloatMax});
}

void GLAPIGameObj::GetAutoDeactivationDistances(GameObjHandle hObj, GetObjParams* pParams,
                                                GODeactivableDistances& distances)
{
    // When no object is found, distances keeps what the caller had in it.
    if (const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams))
        pObj->GetDeactivableDistances(distances);
}

void GLAPIGameObj::LoadUsedResourcesDiscardableData(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj(hObj, pParams, [&](GOGameObj& obj) {
        obj.LoadUsedResourcesDiscardableData(false, kResDiscardablePriority_Low, true);
    });
}

void GLAPIGameObj::UnloadUsedResourcesDiscardableData(GameObjHandle hObj, GetObjParams* pParams)
{
    GLAPIForEachObj(hObj, pParams,
                    [&](GOGameObj& obj) { obj.UnloadUsedResourcesDiscardableData(false); });
}

bool GLAPIGameObj::IsUsedResourcesDiscardableDataLoaded(GameObjHandle hObj, GetObjParams* pParams)
{
    const GOGameObj* pObj = GLAPIResolveObj(hObj, pParams);
    // A missing object also gives false, so a loop that waits for true needs another way out if
    // the object can die.
    return pObj && pObj->IsUsedResourcesDiscardableDataLoaded();
}

void GLAPIGameObj::SetGameObjectInitManager(GameObjHandle hObj, GetObjParams* pParams)
{
    // The handle and parameters go on unresolved, so the manager settles which object is meant.
    gpGameObjMgrPtr->SetGameObjectInitMgr(hObj, pParams);
}

void GLAPIGameObj::SetCustomFrequencyDistance(GameObjHandle hObj, GetObjParams* pParams,
                                              float fDistance)
{
    GLAPIForEachObj(hObj, pParams,
                    [&](GOGameObj& obj) { obj.SetCustomFrequencyDistance(fDistance); });
}
